// The metrics report (/P): label values as the exposition format wants
// them, LF line ends, the clock and the core kinds only where known, and its
// place among the forms.
#include <gtest/gtest.h>

#include <string>

#include "machine.h"

namespace tavrik::test {
namespace {

// The sample line of a metric (its name and labels up to the value).
std::string sample(const std::string& metrics, const std::string& start) {
  const size_t at = metrics.find("\n" + start);
  if (at == std::string::npos) {
    return "-";
  }
  return metrics.substr(at + 1, metrics.find('\n', at + 1) - at - 1);
}

TEST(PrometheusReport, LabelValuesOfAnyName) {
  // A name string with a quote, a backslash, a line feed, a control
  // character, DEL and a byte above 0x7F.
  const CpuidDump dump = make_dump({
      {0, 0, vendor_leaf(1, "GenuineIntel")},
      {1, 0, {0x000006F6, 0, 0, 0x00000010}},
      {0x80000000, 0, {0x80000004, 0, 0, 0}},
      {0x80000002, 0, name_leaf(std::string("A\"B\\C\nD\x01\x7F\xE9", 10), 0)},
      {0x80000003, 0, {}},
      {0x80000004, 0, {}},
  });
  const std::string metrics = run_program_on(dump, default_facts(dump), "/P /C");
  EXPECT_EQ(metrics.find('\r'), std::string::npos);
  EXPECT_NE(metrics.find(R"(,name="A\"B\\C\nD  )"
                         "\xC3\xA9"
                         R"(",)"),
            std::string::npos)
      << sample(metrics, "tavrik32_info");
  EXPECT_EQ(metrics.back(), '\n');
}

TEST(PrometheusReport, ClockAndKindsOnlyWhereKnown) {
  const CpuidDump dump = load_dump("intel/intel-0A06A4-meteorlake-h.txt");
  MachineFacts facts = default_facts(dump);
  facts.clock_khz = 2995450;
  facts.registry_mhz = 2995;
  const std::string standard = run_program_on(dump, facts, "");
  EXPECT_EQ(line_after(standard, " Internal CPU speed  : "), "2995.4 MHz");
  const std::string metrics = run_program_on(dump, facts, "/P");
  EXPECT_EQ(sample(metrics, "tavrik32_clock_hertz"), "tavrik32_clock_hertz 2995400000");
  EXPECT_EQ(sample(metrics, "tavrik32_kind_cores"), R"(tavrik32_kind_cores{kind="performance"} 4)");
  EXPECT_NE(metrics.find(R"(tavrik32_kind_cores{kind="low-power efficient"} 2)"),
            std::string::npos);
  // Under /R the registry's whole MHz.
  EXPECT_EQ(sample(run_program_on(dump, facts, "/P /R"), "tavrik32_clock_hertz"),
            "tavrik32_clock_hertz 2995000000");
  // No clock under /C; no kinds after an incomplete survey of a hybrid part.
  facts.affinity = 0xFF;
  facts.os_topology = false;
  const std::string partial = run_program_on(dump, facts, "/P /C");
  EXPECT_EQ(partial.find("tavrik32_clock_hertz"), std::string::npos);
  EXPECT_EQ(partial.find("tavrik32_kind_cores"), std::string::npos);
  EXPECT_NE(partial.find("\ntavrik32_threads 18\n"), std::string::npos);
}

// The first of /A, /J, /P, /X, /F, /S and /D wins; /P before /E and /V.
TEST(PrometheusReport, PlaceAmongTheForms) {
  const CpuidDump dump = load_dump("intel/intel-0206A7-sandybridge.txt");
  const MachineFacts facts = default_facts(dump);
  const std::string metrics = run_program_on(dump, facts, "/P /C");
  EXPECT_EQ(metrics.rfind("# HELP tavrik32_info ", 0), 0u);
  for (const char* other : {"/X", "/F", "/S", "/D", "/E", "/V"}) {
    EXPECT_EQ(run_program_on(dump, facts, std::string(other) + " /P /C"), metrics) << other;
  }
  EXPECT_EQ(run_program_on(dump, facts, "/P /J /C"), run_program_on(dump, facts, "/J /C"));
  EXPECT_EQ(run_program_on(dump, facts, "/P /A").rfind("# tavrik32 ", 0), 0u);
}

}  // namespace
}  // namespace tavrik::test
