// The standard report's lines on hand-made processor records: the speed line
// and its failures, the feature lines and their conditions, the extension
// line with its continuation, the cache lines.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/console.h"
#include "machine.h"
#include "report/report.h"

namespace tavrik {
namespace {

using test::Machine;

constexpr uint32_t kFpu = 1u << 0;
constexpr uint32_t kVme = 1u << 1;
constexpr uint32_t kTsc = 1u << 4;
constexpr uint32_t kMmx = 1u << 23;
constexpr uint32_t kSse = 1u << 25;
constexpr uint32_t kSse2 = 1u << 26;

// The text between the first line that starts with `from` and the first
// following line that starts with `to` (whole lines, CR LF included).
std::string section(const std::string& out, const std::string& from, const std::string& to) {
  const size_t start = out.find("\r\n" + from);
  if (start == std::string::npos) {
    return "<no " + from + ">";
  }
  const size_t end = to.empty() ? out.size() : out.find("\r\n" + to, start + 2);
  return out.substr(start + 2, end == std::string::npos ? std::string::npos : end - start);
}

struct Report {
  std::function<void(ProcessorState&)> set;
  MachineFacts facts = {};
  uint16_t options = 0;
  CpuidDump dump = {};
};

std::string run(const Report& r) {
  Machine m(r.dump, r.facts, r.options);
  r.set(m.state);
  report_standard(m.facts_for(ReportForm::standard), m.out);
  return "\r\n" + m.platform.output();
}

MachineFacts clock(uint64_t khz) {
  MachineFacts f;
  f.clock_khz = khz;
  f.counter_hz = 10000000;
  f.registry_mhz = 2394;
  f.last_error_code = 6;
  return f;
}

TEST(StandardReport, SpeedLine) {
  auto tsc = [](ProcessorState& s) { s.leaf1().edx = kTsc; };
  MachineFacts no_timer = clock(2394600);
  no_timer.frequency_query_fails = true;
  MachineFacts registry_zero = clock(2394600);
  registry_zero.registry_mhz = 0;
  const struct {
    const char* what;
    Report report;
    const char* line;
  } cases[] = {
      {"measured, tenths shown", {tsc, clock(2394600)}, " Internal CPU speed  : 2394.6 MHz\r\n"},
      {"no time-stamp counter",
       {[](ProcessorState&) {}, clock(2394600)},
       " Internal CPU speed  :  Unable to measure; No TSC\r\n"},
      {"registry, no tenths",
       {tsc, clock(2394600), kRegistrySpeed},
       " Internal CPU speed  : 2394 MHz\r\n"},
      {"failure line completes the line",
       {tsc, no_timer},
       " Internal CPU speed  :  Error accessing Timer. Last Error: 6\r\n"},
      // No value and no line from the measurement: the report ends the line.
      {"silent no value", {tsc, clock(900)}, " Internal CPU speed  : \r\n"},
      {"registry value 0", {tsc, registry_zero, kRegistrySpeed}, " Internal CPU speed  : \r\n"},
      {"no speed line with /C", {tsc, clock(2394600), kCpuidOnly}, ""},
  };
  for (const auto& c : cases) {
    const std::string out = run(c.report);
    const size_t after_model = out.find("\r\n", 2) + 2;
    const size_t count = out.find(" System CPU count    : ");
    ASSERT_NE(count, std::string::npos) << c.what;
    EXPECT_EQ(out.substr(after_model, count - after_model), c.line) << c.what;
  }
}

TEST(StandardReport, FeatureLines) {
  const struct {
    const char* what;
    Report report;
    const char* lines;
  } cases[] = {
      {"Cyrix 6x86: the virtual-mode line below 0x6D8",
       {[](ProcessorState& s) {
         s.vendor = VendorId::cyrix;
         s.cpuid_sign = 0x524;
         s.leaf1().edx = kFpu | kTsc;
       }},
       " CPU Features        : Floating-Point Unit on chip  : Yes\r\n"
       "                       Virtual Mode Extensions      : No\r\n"
       "                       Time Stamp Counter           : Yes\r\n"},
      {"Pentium III: the serial number and SpeedStep",
       {[](ProcessorState& s) {
         s.vendor = VendorId::intel;
         s.cpuid_sign = 0x673;
         s.l2_kb = 0x200;
         s.leaf1().edx = kFpu | kVme | kTsc | (1u << 18);
       }},
       " CPU Features        : Floating-Point Unit on chip  : Yes\r\n"
       "                       Virtual Mode Extensions      : Yes\r\n"
       "                       Time Stamp Counter           : Yes\r\n"
       "                       CPU Serial Number Enabled    : Yes\r\n"
       "                       Enhanced SpeedStep Technology: No\r\n"},
      {"a product class of 8 removes the serial number",
       {[](ProcessorState& s) {
         s.vendor = VendorId::intel;
         s.cpuid_sign = 0x80000673;
         s.l2_kb = 0x200;
         s.leaf1().edx = kFpu | (1u << 18);
       }},
       " CPU Features        : Floating-Point Unit on chip  : Yes\r\n"
       "                       Virtual Mode Extensions      : No\r\n"
       "                       Time Stamp Counter           : No\r\n"
       "                       Enhanced SpeedStep Technology: No\r\n"},
      {"AMD: Cool'n'Quiet from leaf 0x80000007, virtualization from 0x80000001",
       {[](ProcessorState& s) {
          s.vendor = VendorId::amd;
          s.cpuid_sign = 0x100F42;
          s.max_ext_leaf = 0x80000007;
          s.leaf1().edx = kFpu | kTsc;
          s.leaf1().ecx = 1u << 5;
          s.ext1().edx = 1u << 29;
          s.ext1().ecx = 1u << 2;
        },
        {},
        0,
        test::make_dump({{0x80000007, 0, {0, 0, 0, 0x80}}})},
       " CPU Features        : Floating-Point Unit on chip  : Yes\r\n"
       "                       Time Stamp Counter           : Yes\r\n"
       "                       Cool'n'Quiet support         : Yes\r\n"
       "                       Hyper-Threading Technology   : No\r\n"
       "                       Execute Disable protection   : No\r\n"
       "                       64-bit support               : Yes\r\n"
       "                       Virtualization Technology    : Yes\r\n"},
      {"Transmeta: no virtualization line",
       {[](ProcessorState& s) {
         s.vendor = VendorId::transmeta;
         s.cpuid_sign = 0xF24;
         s.htt = 1;
         s.leaf1().ecx = 1u << 5;
       }},
       " CPU Features        : Floating-Point Unit on chip  : No\r\n"
       "                       Time Stamp Counter           : No\r\n"
       "                       Hyper-Threading Technology   : Yes\r\n"
       "                       Execute Disable protection   : No\r\n"
       "                       64-bit support               : No\r\n"},
      {"VIA: virtualization from leaf 1",
       {[](ProcessorState& s) {
         s.vendor = VendorId::centaur;
         s.cpuid_sign = 0x6F2;
         s.leaf1().ecx = 1u << 5;
         s.ext1().edx = 1u << 20;
       }},
       " CPU Features        : Floating-Point Unit on chip  : No\r\n"
       "                       Time Stamp Counter           : No\r\n"
       "                       Hyper-Threading Technology   : No\r\n"
       "                       Execute Disable protection   : Yes\r\n"
       "                       64-bit support               : No\r\n"
       "                       Virtualization Technology    : Yes\r\n"},
  };
  for (auto c : cases) {
    c.report.options = kVerbose | kCpuidOnly;
    EXPECT_EQ(section(run(c.report), " CPU Features", " Instr set"), c.lines) << c.what;
  }
}

TEST(StandardReport, ExtensionLine) {
  const std::string more = ",\r\n                      ";
  const struct {
    const char* what;
    VendorId vendor;
    uint32_t edx, ecx, ext_edx, ext_ecx, leaf7_ebx;
    std::string line;
  } cases[] = {
      {"none of MMX, SSE, SSE2", VendorId::unknown, kFpu, 0x1, 0x80000000, 0, 0, "None"},
      {"MMX and 3DNow!", VendorId::unknown, kMmx, 0, 0x80000000, 0, 0, "MMX, 3DNow!"},
      {"SSE without MMX", VendorId::unknown, kSse, 0, 0, 0, 0, ", SSE"},
      {"SSE3 needs SSE2", VendorId::unknown, kMmx | kSse, 0x1, 0, 0, 0, "MMX, SSE"},
      {"SSE2 needs SSE", VendorId::unknown, kMmx | kSse2, 0x1, 0, 0, 0, "MMX"},
      {"Intel does not show SSE4A", VendorId::intel, kMmx | kSse | kSse2, 0x180201, 0, 0x40, 0,
       "MMX, SSE, SSE2, SSE3, SSSE3, SSE4.1, SSE4.2"},
      {"AMD shows SSE4A", VendorId::amd, kMmx | kSse | kSse2, 0x1, 0x80000000, 0x40, 0,
       "MMX, 3DNow!, SSE, SSE2, SSE3, SSE4A"},
      {"all of the second line", VendorId::amd, kMmx | kSse | kSse2, 0x32001001, 0, 0x10800,
       (1u << 5) | (1u << 29),
       "MMX, SSE, SSE2, SSE3" + more + " AES, AVX, AVX2, F16C, FMA3, FMA4, XOP, SHA"},
      {"AVX without AES keeps its separator", VendorId::unknown, kMmx | kSse | kSse2, 0x10000000, 0,
       0, 0, "MMX, SSE, SSE2" + more + ", AVX"},
      {"the second line without SSE", VendorId::unknown, kMmx, 0x02000000, 0, 0, 0,
       "MMX" + more + " AES"},
      {"FMA and SHA alone open no second line", VendorId::unknown, kMmx, 1u << 12, 0, 0x10800,
       1u << 29, "MMX"},
  };
  for (const auto& c : cases) {
    Report r{[&](ProcessorState& s) {
               s.vendor = c.vendor;
               s.cpuid_sign = 0x10;  // below every refinement rule
               s.leaf1().edx = c.edx;
               s.leaf1().ecx = c.ecx;
               s.ext1().edx = c.ext_edx;
               s.ext1().ecx = c.ext_ecx;
               s.leaf7().ebx = c.leaf7_ebx;
             },
             {},
             kVerbose | kCpuidOnly};
    EXPECT_EQ(section(run(r), " Instr set extensions: ", " Size of L1"),
              " Instr set extensions: " + c.line + "\r\n")
        << c.what;
  }
}

TEST(StandardReport, CacheLines) {
  const struct {
    const char* what;
    VendorId vendor;
    uint32_t sign;
    uint8_t cores;
    uint32_t l1, l2, l3;
    const char* lines;
  } cases[] = {
      {"Core 2 Duo: two cores share one L2", VendorId::intel, 0x6F6, 2, 32, 4096, 0,
       " Size of L1 cache    : 2 x 32 KB\r\n"
       " Integrated L2 cache : 1 x 4096 KB\r\n"
       " Integrated L3 cache : None\r\n"},
      {"one core: no count; no L3 line below 0x6E0", VendorId::unknown, 0x6D8, 1, 64, 1024, 8192,
       " Size of L1 cache    : 64 KB\r\n"
       " Integrated L2 cache : 1024 KB\r\n"},
      {"no L2: no L3 line", VendorId::unknown, 0x106A5, 4, 0, 0, 8192,
       " Size of L1 cache    : Unknown\r\n"
       " Integrated L2 cache : None\r\n"},
      {"unknown L2: no L3 line", VendorId::unknown, 0x106A5, 4, 64, 0xFFFF, 8192,
       " Size of L1 cache    : 4 x 64 KB\r\n"
       " Integrated L2 cache : Unknown\r\n"},
      {"L3 without count; unknown L3", VendorId::amd, 0x600F12, 8, 80, 2048, 0xFFFF,
       " Size of L1 cache    : 8 x 80 KB\r\n"
       " Integrated L2 cache : 4 x 2048 KB\r\n"
       " Integrated L3 cache : Unknown\r\n"},
      {"L3 size", VendorId::unknown, 0x306C3, 4, 64, 256, 8192,
       " Size of L1 cache    : 4 x 64 KB\r\n"
       " Integrated L2 cache : 4 x 256 KB\r\n"
       " Integrated L3 cache : 8192 KB\r\n"},
  };
  for (const auto& c : cases) {
    Report r{[&](ProcessorState& s) {
               s.vendor = c.vendor;
               s.cpuid_sign = c.sign;
               s.cores = c.cores;
               s.l1_kb = c.l1;
               s.l2_kb = c.l2;
               s.l3_kb = c.l3;
             },
             {},
             kVerbose | kCpuidOnly};
    EXPECT_EQ(section(run(r), " Size of L1 cache", ""), c.lines) << c.what;
  }
}

TEST(StandardReport, NameLineOnlyWithANameText) {
  Report with_brand{[](ProcessorState& s) {
    s.vendor = VendorId::intel;
    s.cpuid_sign = 0x686;
    s.l2_kb = 0x100;
    s.brand_index = 5;  // an index without a name: the label alone
  }};
  EXPECT_EQ(section(run(with_brand), " CPU-ID Name", " CPU-ID Signature"),
            " CPU-ID Name string  : \r\n");
  Report without{[](ProcessorState& s) {
    s.vendor = VendorId::intel;
    s.cpuid_sign = 0x673;
    s.l2_kb = 0x100;
    s.brand_index = 2;
  }};
  EXPECT_EQ(run(without).find("Name string"), std::string::npos);
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

// A Core i5/i7 (Clarkdale/Arrandale) with turbo: refinement measures the clock
// itself before the report's first line, and the report measures again. Both
// calls draw on one budget of ten attempts.
Report clarkdale(MachineFacts facts) {
  Report r{[](ProcessorState& s) {
             s.vendor = VendorId::intel;
             s.cpuid_sign = 0x20652;
             s.leaf1().edx = kTsc;
             s.cores = 2;
             s.l2_kb = 256;
             s.l3_kb = 0x1000;
           },
           std::move(facts)};
  r.dump = test::make_dump({{6, 0, {0x2, 0, 0, 0}}});  // turbo available
  return r;
}

TEST(StandardReport, ClockSharedWithRefinement) {
  // Refinement needs three attempts (3200 MHz keeps the desktop class); the
  // report's own call spends the seven left and fails.
  MachineFacts busy = clock(3200000);
  busy.overshoot = {201, 201, 0};
  busy.overshoot.resize(10, 201);
  const std::string out = run(clarkdale(busy));
  EXPECT_EQ(section(out, " CPU Vendor", " System CPU count"),
            " CPU Vendor and Model: Intel Core i5 Dual i5-650/660/661/670 C2-step\r\n"
            " Internal CPU speed  : * Measurement unreliable due Task-switching *\r\n");

  // Refinement's measurement fails: its line comes before the report's first
  // line, the class becomes 5, and the report measures again.
  MachineFacts no_first_read = clock(3200000);
  no_first_read.counter_read_fails_at = 1;
  const std::string failed = run(clarkdale(no_first_read));
  EXPECT_EQ(failed.substr(0, failed.find(" System CPU count")),
            "\r\n Error accessing Timer. Last Error: 6\r\n"
            " CPU Vendor and Model: Intel Core i7 Dual M i7-610E/620E/620M/640M C2-step\r\n"
            " Internal CPU speed  : 3200.0 MHz\r\n");
}

// The strings a processor (or a shared dump) gives cannot drive a terminal
// nor forge a report line: in the text forms each control byte is "?".
// Bytes from 0x80 on are the console code page's characters and stay.
TEST(StandardReport, ProcessorStringsShowNoControlBytes) {
  const std::string name = "\x1b]0;owned\a\x1b[2K\r Intel CPU\r\n FOKE : x\x7f\xe9";
  const std::string hypervisor = "Evil\x1b[31mHV!";
  auto word = [](const std::string& text, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
      v |= uint32_t{static_cast<unsigned char>(text[at + i])} << (8 * i);
    }
    return v;
  };
  const CpuidDump dump = test::make_dump({
      {0, 0, test::vendor_leaf(1, "Genu\0neIntel")},
      {1, 0, {0x6F6, 0, 1u << 31, kTsc}},
      {0x40000000, 0, {0x40000001, word(hypervisor, 0), word(hypervisor, 4), word(hypervisor, 8)}},
      {0x80000000, 0, {0x80000004, 0, 0, 0}},
      {0x80000002, 0, test::name_leaf(name, 0)},
      {0x80000003, 0, test::name_leaf(name, 1)},
      {0x80000004, 0, test::name_leaf(name, 2)},
  });
  const std::string shown_name = "?]0;owned??[2K? Intel CPU?? FOKE : x?\xe9";
  for (const char* options : {"/V /C", "/E /C", "/C", "/D", "/S /C"}) {
    const std::string out = test::run_program_on(dump, MachineFacts{}, options);
    for (size_t i = 0; i < out.size(); ++i) {
      const bool line_end =
          out.compare(i, 2, "\r\n") == 0 || (i > 0 && out.compare(i - 1, 2, "\r\n") == 0);
      EXPECT_TRUE(line_end || !is_control_byte(out[i]))
          << options << ": byte " << static_cast<int>(out[i]) << " at " << i;
    }
    if (std::string(options) != "/D" && std::string(options) != "/S /C") {
      EXPECT_EQ(test::line_after(out, " CPU-ID Vendor string: "), "Genu?neIntel") << options;
      EXPECT_EQ(test::line_after(out, " CPU-ID Name string  : "), shown_name) << options;
    }
  }
  EXPECT_EQ(test::line_after(test::run_program_on(dump, MachineFacts{}, "/E /C"),
                             " Hypervisor          : "),
            "Evil?[31mHV!");
  // The documents escape every byte themselves.
  const std::string json = test::run_program_on(dump, MachineFacts{}, "/J /C");
  EXPECT_NE(json.find("\"name\": \"\\u001b]0;owned\\u0007\\u001b[2K\\u000d Intel CPU"),
            std::string::npos);
}

}  // namespace
}  // namespace tavrik
