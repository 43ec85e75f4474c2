// The extended report (/E) and the JSON "isa" member: the x86-64 levels,
// the state the operating system enabled, AVX10, the flags, the wrapping of
// long lines and the replay settings of XCR0 and the microcode revision.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "detect/extended_facts.h"
#include "machine.h"
#include "report/report_pieces.h"

namespace tavrik {
namespace {

MachineFacts facts_of(const CpuidDump& dump, const std::vector<std::string>& settings = {}) {
  return test::replay_facts(dump, settings);
}

// The words of the value of a wrapped line, its continuation lines joined.
std::string unwrapped(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) {
    return "-";
  }
  std::string value;
  size_t start = at + label.size();
  while (true) {
    const size_t end = report.find("\r\n", start);
    value += report.substr(start, end - start);
    if (report.compare(end + 2, 23, std::string(23, ' ')) != 0) {
      return value;
    }
    value += ' ';
    start = end + 2 + 23;
  }
}

bool has_word(const std::string& words, const std::string& word) {
  return (" " + words + " ").find(" " + word + " ") != std::string::npos;
}

// Real processors: both levels, and flags that tell them apart.
TEST(ExtendedReport, LevelsOfRealProcessors) {
  struct Case {
    const char* file;
    const char* level;
    const char* json_levels;  // the two levels as the JSON member writes them
    std::vector<std::string> set;
    std::vector<std::string> clear;
  } cases[] = {
      {"amd/amd-A60F12-raphael.txt",  // Zen 4
       "x86-64-v4",
       R"("level": "x86-64-v4", "processor_level": "x86-64-v4")",
       {"avx512f", "avx512vl", "lm"},
       {}},
      {"intel/intel-0C0662-arrowlake-hx.txt",  // Core Ultra 200: no AVX-512
       "x86-64-v3",
       R"("level": "x86-64-v3", "processor_level": "x86-64-v3")",
       {"avx2", "bmi2", "movbe"},
       {"avx512f"}},
      {"intel/intel-050654-skylake-sp.txt",
       "x86-64-v4",
       R"("level": "x86-64-v4", "processor_level": "x86-64-v4")",
       {"avx512bw", "avx512cd"},
       {}},
      {"intel/intel-0106A4-bloomfield.txt",  // Nehalem
       "x86-64-v2",
       R"("level": "x86-64-v2", "processor_level": "x86-64-v2")",
       {"popcnt", "sse4_2"},
       {"avx", "osxsave"}},
      {"intel/intel-0006F6-conroe.txt",  // Core 2: no SSE4.1
       "x86-64",
       R"("level": "x86-64", "processor_level": "x86-64")",
       {"ssse3", "cx16", "lm"},
       {"sse4_1", "popcnt"}},
      {"intel/intel-0006D8-dothan.txt",  // Pentium M: no long mode
       "None (a 32-bit processor)",
       R"("level": null, "processor_level": null)",
       {"sse2"},
       {"lm"}},
  };
  for (const Case& c : cases) {
    const CpuidDump dump = test::load_dump(c.file);
    const std::string report = test::run_program_on(dump, facts_of(dump), "/E /C");
    EXPECT_EQ(test::line_after(report, " x86-64 level        : "), c.level) << c.file;
    const std::string flags = unwrapped(report, " CPUID flags         : ");
    for (const std::string& flag : c.set) {
      EXPECT_TRUE(has_word(flags, flag)) << c.file << " lacks " << flag << ": " << flags;
    }
    for (const std::string& flag : c.clear) {
      EXPECT_FALSE(has_word(flags, flag)) << c.file << " has " << flag;
    }
    const std::string json = test::run_program_on(dump, facts_of(dump), "/J /C");
    EXPECT_NE(json.find(std::string(R"(  "isa": {)") + c.json_levels), std::string::npos)
        << c.file << "\n"
        << test::line_after(json, "  \"isa\": ");
  }
}

// What the operating system enabled decides the usable level; the
// processor's own level is the remark's.
TEST(ExtendedReport, StateTheOperatingSystemEnabled) {
  const CpuidDump zen4 = test::load_dump("amd/amd-A60F12-raphael.txt");
  // Only x87, SSE and AVX state: v3 usable on a v4 processor.
  std::string report = test::run_program_on(zen4, facts_of(zen4, {"--xcr0=0x7"}), "/E /C");
  EXPECT_EQ(test::line_after(report, " x86-64 level        : "),
            "x86-64-v3 (the processor has v4; OS state off)");
  EXPECT_EQ(test::line_after(report, " OS-enabled state    : "),
            "x87 SSE AVX (XCR0=0x0000000000000007)");
  std::string json = test::run_program_on(zen4, facts_of(zen4, {"--xcr0=7"}), "/J /C");
  EXPECT_NE(json.find(R"("level": "x86-64-v3", "processor_level": "x86-64-v4", )"
                      R"("xcr0": "0x0000000000000007", "os_state": ["x87", "sse", "avx"], )"
                      R"("avx10": null, "flags": ["fpu", )"),
            std::string::npos)
      << json;

  // No state at all (which no setting gives: x87 is always on, but an
  // operating system's XGETBV answers it), and every group there is.
  MachineFacts facts = facts_of(zen4);
  facts.xcr0 = 0;
  report = test::run_program_on(zen4, facts, "/E /C");
  EXPECT_EQ(test::line_after(report, " OS-enabled state    : "), "None (XCR0=0x0000000000000000)");
  EXPECT_EQ(test::line_after(report, " x86-64 level        : "),
            "x86-64-v2 (the processor has v4; OS state off)");
  facts.xcr0 = 0xFFFFFFFFFFFFFFFF;
  report = test::run_program_on(zen4, facts, "/E /C");
  EXPECT_EQ(unwrapped(report, " OS-enabled state    : "),
            "x87 SSE AVX MPX AVX-512 PKRU AMX APX (XCR0=0xFFFFFFFFFFFFFFFF)");

  // Without OSXSAVE there is no XCR0: at most v2.
  CpuidDump no_xsave = zen4;
  for (auto& processor : no_xsave.processors) {
    processor.leaves[{1, 0}].ecx &= ~(1u << 27);
  }
  report = test::run_program_on(no_xsave, facts_of(no_xsave), "/E /C");
  EXPECT_EQ(test::line_after(report, " x86-64 level        : "),
            "x86-64-v2 (the processor has v4; OS state off)");
  EXPECT_EQ(test::line_after(report, " OS-enabled state    : "),
            "None (XSAVE not enabled by the OS)");
  json = test::run_program_on(no_xsave, facts_of(no_xsave), "/J /C");
  EXPECT_NE(json.find(R"("level": "x86-64-v2", "processor_level": "x86-64-v4", "xcr0": null, )"
                      R"("os_state": null, )"),
            std::string::npos);
}

TEST(ExtendedReport, Avx10VersionAndVectorLengths) {
  CpuidDump dump = test::load_dump("intel/intel-0C0662-arrowlake-hx.txt");
  for (auto& processor : dump.processors) {
    processor.leaves[{0, 0}].eax = 0x24;
    processor.leaves[{7, 0}].eax = 1;
    processor.leaves[{7, 1}].edx |= 1u << 19;
    processor.leaves[{0x24, 0}] = {0, 0x00070002, 0, 0};  // AVX10.2, 128/256/512
  }
  const std::string report = test::run_program_on(dump, facts_of(dump), "/E /C");
  // The line after the vector extensions (and their continuation lines).
  size_t next = report.find("\r\n", report.find(" Vector extensions   : ")) + 2;
  while (report.compare(next, 23, std::string(23, ' ')) == 0) {
    next = report.find("\r\n", next) + 2;
  }
  EXPECT_EQ(report.substr(next, 57), " AVX10 version       : AVX10.2, 128/256/512-bit vectors\r\n");
  const std::string json = test::run_program_on(dump, facts_of(dump), "/J /C");
  EXPECT_NE(json.find(R"("avx10": {"version": 2, "vector_bits": [128, 256, 512]}, )"),
            std::string::npos);
  // A processor without AVX10 has no such line.
  const CpuidDump plain = test::load_dump("intel/intel-0C0662-arrowlake-hx.txt");
  EXPECT_EQ(test::line_after(test::run_program_on(plain, facts_of(plain), "/E /C"),
                             " AVX10 version       : "),
            "-");
}

// /E is /V with more lines after it; the forms that come first keep their
// precedence, and /E wins over /V.
TEST(ExtendedReport, VerboseReportFirstAndPrecedence) {
  const CpuidDump dump = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  const MachineFacts facts = facts_of(dump);
  const std::string verbose = test::run_program_on(dump, facts, "/V /C");
  const std::string extended = test::run_program_on(dump, facts, "/E /C");
  ASSERT_EQ(extended.compare(0, verbose.size(), verbose), 0);
  EXPECT_EQ(extended.substr(verbose.size(), 23), " Processors surveyed : ");
  EXPECT_EQ(test::run_program_on(dump, facts, "/E /V /C"), extended);
  for (const char* first : {"/X /C", "/S /C", "/D", "/J /C", "/F"}) {
    EXPECT_EQ(test::run_program_on(dump, facts, std::string(first) + " /E"),
              test::run_program_on(dump, facts, first))
        << first;
  }
  // Every line of the block within 79 columns, CR LF ends.
  size_t start = verbose.size();
  while (start < extended.size()) {
    const size_t end = extended.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 79u) << extended.substr(start, end - start);
    start = end + 2;
  }
}

// The core designs the machine has: a die of two kinds whose efficient
// cores are fused off prints its performance cores alone, as one kind.
TEST(ExtendedReport, MicroarchitectureOfTheKindsThereAre) {
  const CpuidDump hybrid = test::load_dump("intel/intel-0906A3-alderlake-p.txt");
  std::string report = test::run_program_on(hybrid, facts_of(hybrid), "/E /C");
  EXPECT_EQ(test::line_after(report, " Microarchitecture   : "),
            "Alder Lake-P: Golden Cove + Gracemont, Intel 7");
  CpuidDump p_cores = hybrid;
  p_cores.processors.resize(12);  // the six P-cores' twelve threads
  report = test::run_program_on(p_cores, facts_of(p_cores), "/E /C");
  EXPECT_EQ(test::line_after(report, " Core kinds          : "),
            "6 cores of one kind (12 threads)");
  EXPECT_EQ(test::line_after(report, " Microarchitecture   : "),
            "Alder Lake-P: Golden Cove, Intel 7");
  const std::string json = test::run_program_on(p_cores, facts_of(p_cores), "/J /C");
  EXPECT_EQ(test::line_after(json, "  \"microarchitecture\": "),
            R"({"codename": "Alder Lake-P", "cores": [{"kind": "uniform", "name": "Golden Cove", )"
            R"("process": "Intel 7"}]},)");
  // An incomplete survey prints the table's kinds.
  MachineFacts some = facts_of(hybrid);
  some.affinity = 0xF;
  EXPECT_EQ(
      test::line_after(test::run_program_on(hybrid, some, "/E /C"), " Microarchitecture   : "),
      "Alder Lake-P: Golden Cove + Gracemont, Intel 7");
  // A processor the table lacks.
  const CpuidDump emulator = test::load_dump("other/other-000F4A-virtual-cpu.txt");
  report = test::run_program_on(emulator, facts_of(emulator), "/E /C");
  EXPECT_EQ(test::line_after(report, " Microarchitecture   : "), "Unknown");
  EXPECT_EQ(test::line_after(test::run_program_on(emulator, facts_of(emulator), "/J /C"),
                             "  \"microarchitecture\": "),
            "null,");
}

TEST(ExtendedReport, WrappedLines) {
  const std::string label = " Core kinds          : ";
  const std::string indent(23, ' ');
  struct Case {
    std::string value;
    BreakAt at;
    std::string text;
  } cases[] = {
      // At the last blank that keeps the line within 79 columns.
      {std::string(50, 'a') + " " + std::string(5, 'b') + " " + std::string(10, 'c'),
       BreakAt::blank,
       label + std::string(50, 'a') + " " + std::string(5, 'b') + "\r\n" + indent +
           std::string(10, 'c') + "\r\n"},
      // Exactly 79 columns stay on one line.
      {std::string(56, 'a'), BreakAt::blank, label + std::string(56, 'a') + "\r\n"},
      // A parenthesised item is never split.
      {std::string(45, 'a') + " (XCR0=0x0000000000000207)", BreakAt::blank,
       label + std::string(45, 'a') + "\r\n" + indent + "(XCR0=0x0000000000000207)\r\n"},
      // After the last "+" that fits, which stays on the line.
      {"4 performance (8 threads) + 8 efficient (8 threads) + 2 low-power efficient (2 threads)",
       BreakAt::plus,
       label + "4 performance (8 threads) + 8 efficient (8 threads) +\r\n" + indent +
           "2 low-power efficient (2 threads)\r\n"},
      // An item that would fit only without its "+" goes to the next line.
      {std::string(30, 'a') + " + " + std::string(23, 'b') + " + c", BreakAt::plus,
       label + std::string(30, 'a') + " +\r\n" + indent + std::string(23, 'b') + " + c\r\n"},
  };
  for (const Case& c : cases) {
    test::Machine m(test::make_dump({{0, 0, {}}}));
    write_wrapped_line(m.out, "Core kinds", c.value, c.at);
    EXPECT_EQ(m.platform.output(), c.text) << c.value;
  }
}

TEST(ExtendedReport, XcrAndMicrocodeSettings) {
  const CpuidDump zen4 = test::load_dump("amd/amd-A60F12-raphael.txt");
  MachineFacts facts;
  DumpError error;
  ASSERT_TRUE(dump_machine_facts(zen4, {"--xcr0=0x2e7", "--microcode=0A601206"}, facts, error));
  EXPECT_EQ(facts.xcr0, 0x2E7u);
  EXPECT_EQ(facts.microcode, 0x0A601206u);
  EXPECT_FALSE(dump_machine_facts(zen4, {"--xcr0=1FFFFFFFFFFFFFFFF"}, facts, error));
  EXPECT_NE(error.message.find("at most 16 digits"), std::string::npos) << error.message;
  EXPECT_FALSE(dump_machine_facts(zen4, {"--microcode=100000000"}, facts, error));
  EXPECT_NE(error.message.find("at most 8 digits"), std::string::npos) << error.message;
  // Only a value XSETBV takes, on the states the processor lists: Zen 4
  // lists x87, SSE, AVX, AVX-512 and PKRU (0x2E7).
  struct Xcr0Case {
    const char* setting;
    const char* rule;  // of the refusal; "" for a value taken
  } xcr0_cases[] = {
      {"--xcr0=1", ""},
      {"--xcr0=3", ""},
      {"--xcr0=0x2e7", ""},
      {"--xcr0=0", "bit 0, the x87 state, is always set"},
      {"--xcr0=6", "bit 0, the x87 state, is always set"},
      {"--xcr0=5", "the AVX state (bit 2) needs the SSE state (bit 1)"},
      {"--xcr0=0x67", "the AVX-512 state is bits 5 to 7 together"},
      {"--xcr0=0x87", "the AVX-512 state is bits 5 to 7 together"},
      {"--xcr0=0xE3", "the AVX-512 state (bits 5 to 7) needs the SSE and AVX state"},
      {"--xcr0=0x20007", "the AMX state is bits 17 and 18 together"},
      {"--xcr0=0x60007",
       "bit 17 is no state the processor lists in leaf 0xD subleaf 0 "
       "(EDX:EAX 00000000000002E7)"},
      {"--xcr0=0xF", "bit 3 is no state the processor lists"},
      {"--xcr0=ffffffffffffffff", "bit 3 is no state the processor lists"},
  };
  for (const Xcr0Case& c : xcr0_cases) {
    const bool taken = dump_machine_facts(zen4, {c.setting}, facts, error);
    EXPECT_EQ(taken, *c.rule == '\0') << c.setting << ": " << error.message;
    if (!taken) {
      EXPECT_EQ(error.message.find(std::string("setting refused '") + c.setting +
                                   "': no operating system sets this XCR0: " + c.rule),
                0u)
          << error.message;
    }
  }
  // A processor without OSXSAVE has no XCR0 to set.
  const CpuidDump old = test::load_dump("intel/intel-0006F6-conroe.txt");
  EXPECT_FALSE(dump_machine_facts(old, {"--xcr0=3"}, facts, error));
  EXPECT_NE(error.message.find("leaf 1 ECX bit 27 (OSXSAVE) is clear"), std::string::npos)
      << error.message;
}

TEST(ExtendedReport, MicrocodeHalfOfTheUpdateSignatureRegister) {
  struct Case {
    MicrocodeAnswer answer;
    VendorId vendor;
    bool known;
    uint32_t revision;
  } cases[] = {
      {{MicrocodeForm::revision, 0x1000065}, VendorId::amd, true, 0x1000065},
      {{MicrocodeForm::revision, 0x2F}, VendorId::unknown, true, 0x2F},
      // Windows' "Update Revision": Intel's revision in the high half, AMD's
      // and Hygon's in the low one; another maker's is not known.
      {{MicrocodeForm::update_signature_register, 0x0000001E00000000}, VendorId::intel, true, 0x1E},
      {{MicrocodeForm::update_signature_register, 0x000000000A601206},
       VendorId::amd,
       true,
       0x0A601206},
      {{MicrocodeForm::update_signature_register, 0x0000000009000040},
       VendorId::hygon,
       true,
       0x09000040},
      {{MicrocodeForm::update_signature_register, 0x0000001E00000000}, VendorId::centaur, false, 0},
      {{MicrocodeForm::none, 0}, VendorId::intel, false, 0},
  };
  for (const Case& c : cases) {
    uint32_t revision = 0;
    EXPECT_EQ(microcode_revision_of(c.answer, c.vendor, revision), c.known);
    EXPECT_EQ(revision, c.revision);
  }
}

}  // namespace
}  // namespace tavrik
