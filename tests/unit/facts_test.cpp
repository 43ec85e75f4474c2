// The facts record without rendering: the values detection settles for the
// forms, and which steps each form's run takes.
#include "facts/facts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"

namespace tavrik::test {
namespace {

Facts facts_of(const CpuidDump& dump, ReportForm form, uint16_t options = 0) {
  Machine m(dump, default_facts(dump), options);
  return gather_facts(m.ctx, form);
}

std::string groups_of(const CacheLine& line) {
  std::string text;
  for (const CacheGroup& g : line.groups) {
    text += (text.empty() ? "" : " + ") + std::to_string(g.count) + " x " + std::to_string(g.kb);
  }
  return text;
}

// An Atom-class part: eight cores in four modules of two, each module one
// 1 MB L2 (the corpus has none such).
TEST(Facts, TheL2CountOfModulesThatShareAnL2) {
  const CpuidDump dump = atom_modules_machine();
  const Facts f = facts_of(dump, ReportForm::standard, kCpuidOnly);
  EXPECT_EQ(f.cores, 8u);
  ASSERT_EQ(f.l2.size, CacheSize::sized);
  EXPECT_TRUE(f.l2.counted);
  EXPECT_EQ(groups_of(f.l2), "4 x 1024");
}

TEST(Facts, TheL3OfTheKh40000) {
  // Four 8 MB L3 caches in the package, of which leaf 4 describes one.
  const Facts f = facts_of(load_dump("centaur/centaur-0507B3-zhaoxin-kh-40000.txt"),
                           ReportForm::json, kCpuidOnly);
  ASSERT_TRUE(f.l3_shown);
  ASSERT_EQ(f.l3.size, CacheSize::sized);
  EXPECT_FALSE(f.l3.counted);
  EXPECT_EQ(groups_of(f.l3), "0 x 32768");
}

TEST(Facts, TheCoreKindsOfThe12900H) {
  const Facts f =
      facts_of(load_dump("intel/intel-0906A3-alderlake-p.txt"), ReportForm::extended, kCpuidOnly);
  ASSERT_EQ(f.core_kinds.size(), 2u);
  EXPECT_EQ(f.core_kinds[0].kind, CoreKind::performance);
  EXPECT_STREQ(f.core_kinds[0].label, "performance");
  EXPECT_EQ(f.core_kinds[0].cores, 6u);
  EXPECT_EQ(f.core_kinds[0].threads, 12u);
  EXPECT_EQ(f.core_kinds[1].kind, CoreKind::efficient);
  EXPECT_EQ(f.core_kinds[1].cores, 8u);
  EXPECT_EQ(f.core_kinds[1].threads, 8u);
  EXPECT_EQ(f.cores, 14u);
  EXPECT_EQ(groups_of(f.l2), "6 x 1280 + 2 x 2048");
}

// The steps each form runs after detection, as the record says: /F does no
// refinement, /D neither refines nor measures, /V /C reads no extended facts,
// the verbose forms read the power leaf on AMD, and /A runs no detection.
TEST(Facts, TheStepsOfEachForm) {
  const CpuidDump amd = load_dump("amd/amd-A60F12-raphael.txt");
  const struct {
    ReportForm form;
    uint16_t options;
    bool refinement, speed, power_leaf, extended, debug;
  } cases[] = {
      {ReportForm::standard, 0, true, true, false, false, false},
      {ReportForm::standard, kVerbose | kCpuidOnly, true, false, true, false, false},
      {ReportForm::extended, kExtended, true, true, true, true, false},
      {ReportForm::short_line, kCpuidOnly, true, false, false, false, false},
      {ReportForm::frequency, kCpuidOnly, false, true, false, false, false},
      {ReportForm::xml, 0, true, true, false, false, false},
      {ReportForm::json, kCpuidOnly, true, false, false, true, false},
      {ReportForm::metrics, 0, true, true, false, true, false},
      {ReportForm::debug, 0, false, false, false, false, true},
      {ReportForm::all_dump, 0, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    const Facts f = facts_of(amd, c.form, c.options);
    EXPECT_EQ(f.ran.refinement, c.refinement);
    EXPECT_EQ(f.ran.speed, c.speed);
    EXPECT_EQ(f.ran.power_leaf, c.power_leaf);
    EXPECT_EQ(f.ran.extended, c.extended);
    EXPECT_EQ(f.ran.debug, c.debug);
    EXPECT_EQ(f.all_dump.dump.processors.empty(), c.form != ReportForm::all_dump);
  }
}

}  // namespace
}  // namespace tavrik::test
