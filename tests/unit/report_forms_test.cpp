// The short, frequency-only and XML forms on hand-made processor records.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "machine.h"
#include "report/report.h"

namespace tavrik {
namespace {

using test::Machine;

constexpr uint32_t kTsc = 1u << 4;

MachineFacts clock(uint64_t khz) {
  MachineFacts f;
  f.clock_khz = khz;
  f.counter_hz = 10000000;
  f.last_error_code = 5;
  f.registry_mhz = static_cast<uint32_t>(khz / 1000);
  return f;
}

MachineFacts no_timer() {
  MachineFacts f = clock(2394600);
  f.frequency_query_fails = true;
  return f;
}

struct OneLineCase {
  const char* what;
  uint32_t leaf1_edx;
  MachineFacts facts;
  uint16_t options;
  const char* short_form;
  const char* frequency_form;
};

TEST(OneLineForms, SpeedPart) {
  const OneLineCase cases[] = {
      {"2394.5 rounds up", kTsc, clock(2394500), 0, "Unknown 2395MHz", "2395"},
      {"2394.4 rounds down", kTsc, clock(2394400), 0, "Unknown 2394MHz", "2394"},
      {"/C: no speed and no space; /F still measures", kTsc, clock(2394400), kCpuidOnly, "Unknown",
       "2394"},
      {"no time-stamp counter", 0, clock(2394400), 0, "Unknown No TSC", "No TSC"},
      {"failure line after the space", kTsc, no_timer(), 0,
       "Unknown  Error accessing Timer. Last Error: 5\r\n",
       " Error accessing Timer. Last Error: 5\r\n"},
      {"no value, no line", kTsc, clock(900), 0, "Unknown ", ""},
      {"registry value", kTsc, clock(2394600), kRegistrySpeed, "Unknown 2394MHz", "2394"},
  };
  for (const OneLineCase& c : cases) {
    Machine s(CpuidDump{}, c.facts, c.options);
    s.state.leaf1().edx = c.leaf1_edx;
    report_short(s.facts_for(ReportForm::short_line), s.out);
    EXPECT_EQ(s.platform.output(), c.short_form) << c.what;

    Machine f(CpuidDump{}, c.facts, c.options);
    f.state.leaf1().edx = c.leaf1_edx;
    report_frequency(f.facts_for(ReportForm::frequency), f.out);
    EXPECT_EQ(f.platform.output(), c.frequency_form) << c.what;
  }
}

// /R without a usable "~MHz" value (none, another type, 0, more than the
// speed fields hold) has no clock in any form, as a measurement that gives
// none: a blank speed line, nothing after the short form's blank, an empty
// /F, 0 in XML, null in JSON, no clock series in the metrics.
TEST(OneLineForms, RegistryWithoutValueInEveryForm) {
  const CpuidDump dump = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  for (const char* setting : {"--registry-mhz=none", "--registry-mhz=0", "--registry-mhz=65537"}) {
    MachineFacts facts;
    DumpError error;
    ASSERT_TRUE(dump_machine_facts(dump, {setting}, facts, error)) << error.message;
    auto run = [&](const char* options) { return test::run_program_on(dump, facts, options); };
    EXPECT_EQ(test::line_after(run("/R"), " Internal CPU speed  : "), "") << setting;
    EXPECT_EQ(run("/S /R"), "Intel Core i5 Quad ") << setting;
    EXPECT_EQ(run("/F /R"), "") << setting;
    EXPECT_NE(run("/X /R").find("<cpu_speed>0</cpu_speed>"), std::string::npos) << setting;
    EXPECT_NE(run("/J /R").find("\"clock_mhz\": null,"), std::string::npos) << setting;
    EXPECT_EQ(run("/P /R").find("tavrik32_clock_hertz"), std::string::npos) << setting;
  }
}

TEST(OneLineForms, ShortVendorNames) {
  const struct {
    VendorId vendor;
    uint32_t sign;
    const char* prefix;
  } cases[] = {
      {VendorId::cyrix, 0x524, ""},  // the short Cyrix texts name the vendor themselves
      {VendorId::centaur, 0x585, "IDT "}, {VendorId::centaur, 0x6A9, "VIA "},
      {VendorId::rise, 0x504, "Rise "},   {VendorId::transmeta, 0x543, "Transmeta "},
  };
  for (const auto& c : cases) {
    Machine m(CpuidDump{}, {}, kCpuidOnly);
    m.state.vendor = c.vendor;
    m.state.cpuid_sign = c.sign;
    report_short(m.facts_for(ReportForm::short_line), m.out);
    EXPECT_EQ(m.platform.output().rfind(c.prefix, 0), 0u) << m.platform.output();
    if (*c.prefix == '\0') {
      EXPECT_NE(m.platform.output().rfind("Cyrix", 0), 0u) << m.platform.output();
    }
  }
}

std::string xml_line(const std::string& out, const std::string& element) {
  const size_t start = out.find("  <" + element + ">");
  if (start == std::string::npos) {
    return "<no " + element + ">";
  }
  return out.substr(start, out.find("\r\n", start) + 2 - start);
}

TEST(XmlReport, SpeedElement) {
  const struct {
    const char* what;
    uint32_t leaf1_edx;
    MachineFacts facts;
    uint16_t options;
    const char* speed;
    uint16_t attempts;
  } cases[] = {
      {"2399.5 rounds up", kTsc, clock(2399500), kXml, "2400", 1},
      {"2399.4 rounds down", kTsc, clock(2399400), kXml, "2399", 1},
      {"65535.5 does not wrap", kTsc, clock(65535500), kXml, "65536", 1},
      {"/C does not measure", kTsc, clock(2399500), kXml | kCpuidOnly, "0", 0},
      {"no time-stamp counter", 0, clock(2399500), kXml, "0", 0},
      {"a failure is silent", kTsc, no_timer(), kXml, "0", 0},
      {"registry", kTsc, clock(2399500), kXml | kRegistrySpeed, "2399", 0},
  };
  for (const auto& c : cases) {
    Machine m(CpuidDump{}, c.facts, c.options);
    m.state.leaf1().edx = c.leaf1_edx;
    report_xml(m.facts_for(ReportForm::xml), m.out);
    EXPECT_EQ(
        xml_line(m.platform.output(), "cpu_speed"),
        std::string("  <cpu_speed>") + c.speed + "</cpu_speed><speed_unit>MHz</speed_unit>\r\n")
        << c.what;
    EXPECT_EQ(m.state.speed_attempts, c.attempts) << c.what;
    EXPECT_EQ(m.platform.output().find("Error"), std::string::npos) << c.what;
  }
}

TEST(XmlReport, UnknownVendorAndNoNameText) {
  Machine m(CpuidDump{}, {}, kXml | kCpuidOnly);
  m.state.cpuid_sign = 0x40000F29;
  report_xml(m.facts_for(ReportForm::xml), m.out);
  const std::string out = m.platform.output();
  EXPECT_EQ(xml_line(out, "cpu_vendor"), "  <cpu_vendor></cpu_vendor>\r\n");
  EXPECT_EQ(xml_line(out, "cpu_model"), "  <cpu_model>Unknown</cpu_model>\r\n");
  EXPECT_EQ(xml_line(out, "cpu_name"), "  <cpu_name></cpu_name>\r\n");
  EXPECT_EQ(xml_line(out, "cpuid_sign"), "  <cpuid_sign>0x000F29</cpuid_sign>\r\n");
  EXPECT_EQ(xml_line(out, "l1"), "  <l1>Unknown</l1>\r\n");
  EXPECT_EQ(xml_line(out, "l2"), "  <l2>None</l2>\r\n");
  EXPECT_EQ(xml_line(out, "l3"), "  <l3>None</l3>\r\n");
  EXPECT_EQ(out.substr(out.size() - 13), "</tavrik32>\r\n");
}

TEST(XmlReport, NameStringIsEscaped) {
  Machine m(CpuidDump{}, {}, kXml | kCpuidOnly);
  m.state.max_ext_leaf = 0x80000004;
  const std::string name = "   R&D <x> \xE9\x01\x7F~ok";
  std::copy(name.begin(), name.end(), m.state.cpu_name.begin());
  report_xml(m.facts_for(ReportForm::xml), m.out);
  EXPECT_EQ(xml_line(m.platform.output(), "cpu_name"),
            "  <cpu_name>R&amp;D &lt;x&gt; ???~ok</cpu_name>\r\n");
}

TEST(XmlReport, FlagsStandOnTheirOwn) {
  // SSE4A for every vendor, SSE2 and later without SSE, no vt for Rise, AVX2
  // without AVX.
  Machine m(CpuidDump{}, {}, kXml | kCpuidOnly);
  m.state.vendor = VendorId::rise;
  m.state.cpuid_sign = 0x580;
  m.state.htt = 1;
  m.state.leaf1().edx = 1u << 26;
  m.state.leaf1().ecx = (1u << 5) | (1u << 20);
  m.state.ext1().ecx = (1u << 6) | (1u << 11);
  m.state.ext1().edx = (1u << 31) | (1u << 20);
  m.state.leaf7().ebx = (1u << 5) | (1u << 29);
  report_xml(m.facts_for(ReportForm::xml), m.out);
  const std::string out = m.platform.output();
  EXPECT_EQ(xml_line(out, "htt"), "  <htt>1</htt><xd>1</xd><_64bit>0</_64bit><vt>0</vt>\r\n");
  EXPECT_EQ(xml_line(out, "mmx"),
            "  <mmx>0</mmx><_3dnow>1</_3dnow><sse>0</sse><sse2>1</sse2><sse3>0</sse3>\r\n");
  EXPECT_EQ(xml_line(out, "ssse3"),
            "  <ssse3>0</ssse3><sse41>0</sse41><sse42>1</sse42><sse4a>1</sse4a>\r\n");
  EXPECT_EQ(xml_line(out, "aes"),
            "  <aes>0</aes><avx>0</avx><avx2>1</avx2><f16c>0</f16c><fma3>0</fma3>\r\n");
  EXPECT_EQ(xml_line(out, "fma4"), "  <fma4>0</fma4><xop>1</xop><sha>1</sha>\r\n");
}

TEST(XmlReport, VirtualizationByVendor) {
  const struct {
    VendorId vendor;
    uint32_t leaf1_ecx;
    uint32_t ext1_ecx;
    const char* vt;
  } cases[] = {
      {VendorId::intel, 1u << 5, 0, "1"},         {VendorId::intel, 0, 1u << 2, "0"},
      {VendorId::amd, 1u << 5, 0, "0"},           {VendorId::amd, 0, 1u << 2, "1"},
      {VendorId::centaur, 1u << 5, 0, "1"},       {VendorId::transmeta, 1u << 5, 1u << 2, "0"},
      {VendorId::unknown, 1u << 5, 1u << 2, "0"},
  };
  for (const auto& c : cases) {
    Machine m(CpuidDump{}, {}, kXml | kCpuidOnly);
    m.state.vendor = c.vendor;
    m.state.cpuid_sign = 0x10;
    m.state.leaf1().ecx = c.leaf1_ecx;
    m.state.ext1().ecx = c.ext1_ecx;
    report_xml(m.facts_for(ReportForm::xml), m.out);
    EXPECT_NE(m.platform.output().find(std::string("<vt>") + c.vt + "</vt>"), std::string::npos)
        << static_cast<int>(c.vendor);
  }
}

}  // namespace
}  // namespace tavrik
