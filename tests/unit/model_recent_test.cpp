// The added model tables of recent processors. A vendor's own table decides
// first; its added table is asked only where that gives the fallback row, and
// under the same rule, then for the any-stepping row of the key's die. So
// every key that the ten tables name keeps its text, and every key they leave
// unnamed keeps the fallback unless an added row names it or its die.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine.h"
#include "model/model.h"
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr NameForm kLong = NameForm::long_form;
constexpr NameForm kShort = NameForm::short_form;
// The vendors' own tables: ten, and the nine of the later makers.
constexpr size_t kVendorTables = 19;

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

const char* rule_name(NameForm rule) {
  return rule == kLong ? "long" : "short";
}

const char* look_up(VendorId vendor, NameForm rule, uint32_t sign) {
  ProcessorState state;
  state.vendor = vendor;
  state.cpuid_sign = sign;
  return lookup_model_text(state, model_table_for(vendor, rule), rule);
}

const char* fallback_text(VendorId vendor, NameForm rule) {
  return model_table_for(vendor, rule).back().text;
}

// The processors of the last years among the shared dumps: family 6 from
// model 0x55 on, less the models of earlier lines (Broadwell-DE 0x56, the
// phone Atoms 0x5A and 0x5D, Skylake 0x5E), and every later family.
bool intel_from_2017_on(const CpuidDump& dump) {
  if (dump.processors.empty()) {
    return false;
  }
  const auto& leaves = dump.processors[0].leaves;
  const auto leaf0 = leaves.find({0, 0});
  const auto leaf1 = leaves.find({1, 0});
  // "Genu" of "GenuineIntel".
  if (leaf0 == leaves.end() || leaf1 == leaves.end() || leaf0->second.ebx != 0x756E6547) {
    return false;
  }
  const uint32_t eax = leaf1->second.eax;
  const uint32_t family = (eax >> 8) & 0xF;
  const uint32_t extended_family = (eax >> 20) & 0xFF;
  const uint32_t model = ((eax >> 12) & 0xF0) | ((eax >> 4) & 0xF);
  if (family == 0xF) {
    return extended_family > 0;
  }
  return family == 6 && model >= 0x55 && model != 0x56 && model != 0x5A && model != 0x5D &&
         model != 0x5E;
}

std::vector<std::string> recent_intel_dumps() {
  std::vector<std::string> files;
  for (const std::string& file : test::all_dump_files()) {
    if (intel_from_2017_on(test::load_dump(file))) {
      files.push_back(file);
    }
  }
  return files;
}

struct Protected {
  VendorId vendor;
  NameForm rule;
  uint32_t sign;
};

// Keys that the ten tables leave unnamed stay unnamed, with the added tables
// or without them: each under its rule, and under the short rule through
// every stepping-0 row of an added table.
TEST(RecentModels, KeysTheTenTablesLeaveUnnamedKeepTheFallback) {
  const Protected keys[] = {
      {VendorId::intel, kLong, 0x000006F9},   {VendorId::intel, kLong, 0x00000433},
      {VendorId::intel, kLong, 0x00000654},   {VendorId::intel, kLong, 0x80000654},
      {VendorId::intel, kLong, 0x200006F2},   {VendorId::intel, kLong, 0x00001551},
      {VendorId::intel, kShort, 0xC0000F43},  {VendorId::intel, kShort, 0x000206A2},
      {VendorId::intel, kShort, 0x00001632},  {VendorId::amd, kLong, 0x000005DA},
      {VendorId::amd, kLong, 0x000005D8},     {VendorId::amd, kLong, 0x00020F33},
      {VendorId::amd, kLong, 0x20020F32},     {VendorId::amd, kShort, 0x000005DA},
      {VendorId::amd, kShort, 0x000C0F12},    {VendorId::amd, kShort, 0x00610F02},
      {VendorId::centaur, kLong, 0x000006F3},
  };
  for (const Protected& key : keys) {
    EXPECT_STREQ(look_up(key.vendor, key.rule, key.sign), fallback_text(key.vendor, key.rule))
        << "vendor " << static_cast<int>(key.vendor) << ", " << rule_name(key.rule) << " rule, "
        << hex(key.sign);
  }
}

#if TAVRIK32_RECENT_MODELS

// Which vendor and rule each added table serves, in listing order.
// Every row of every added table is reachable: its key finds nothing but the
// fallback row in the vendor's own table, and then finds this row's text in
// the added one (no earlier row, stepping-0 rows included, hides it). No
// added key is a key of the vendor's own table. The any-stepping rows, which
// answer for other keys than their own, have a test of their own below.
TEST(RecentModels, EveryAddedRowIsReachedByItsOwnKeyAndByNoBaseRow) {
  size_t added_tables = 0;
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm rule : {kLong, kShort}) {
      const TableSource& added = tables.added(rule);
      if (added.rows == nullptr) {
        continue;
      }
      ++added_tables;
      const ModelTable base = tables.base(rule).table();
      // A copy of the base rows is a table with no added table behind it.
      const std::vector<ModelEntry> base_alone(base.begin(), base.end());
      for (const ModelEntry& row : added.table()) {
        if (row.any_stepping) {
          continue;
        }
        EXPECT_NE(row.key, kFallbackKey) << added.name;
        for (const ModelEntry& base_row : base) {
          EXPECT_NE(row.key, base_row.key)
              << added.name << " repeats the base key " << hex(row.key);
        }
        ProcessorState state;
        state.vendor = tables.vendor;
        state.cpuid_sign = row.key;
        EXPECT_STREQ(lookup_model_text(state, ModelTable(base_alone), rule), base.back().text)
            << added.name << ": the base table already names " << hex(row.key);
        EXPECT_STREQ(lookup_model_text(state, base, rule), row.text)
            << added.name << ": " << hex(row.key) << " does not reach its row";
      }
    }
  }
  // Intel, AMD and Centaur, long and short; Rise's one table under both rules.
  EXPECT_EQ(added_tables, 8u);
}

struct IntelCase {
  uint32_t sign;
  uint8_t cores;
  const char* name;
  uint8_t product_class;
  const char* long_text;
  const char* short_text;
};

// Real signatures and name strings, and the core count of the product: the
// unchanged refinement gives the class, and the key finds its texts.
TEST(RecentModels, IntelProductsOfRecentDies) {
  const IntelCase cases[] = {
      {0x000906EB, 2, "Intel(R) Pentium(R) Gold G5400 CPU @ 3.70GHz", 0xC,
       "Celeron/Pentium Gold G4900-G5620 Dual B0-step", "Celeron/Pentium Gold"},
      {0x000906EB, 4, "Intel(R) Core(TM) i3-9100 CPU @ 3.60GHz", 0xE,
       "Core i3 Quad i3-8100-8350K/9100-9350K B0-step", "Core i3/i5/i7/i9"},
      {0x000906EC, 8, "Intel(R) Core(TM) i9-9900K CPU @ 3.60GHz", 0xE,
       "Core i5/i7/i9 9400-9900K series P0-step", "Core i3/i5/i7/i9"},
      {0x000906ED, 8, "Intel(R) Xeon(R) E-2288G CPU @ 3.70GHz", 6,
       "Xeon E-2200/E-2200M series R0-step", "Xeon E"},
      {0x000A0653, 2, "Intel(R) Celeron(R) G5900 CPU @ 3.40GHz", 0xC,
       "Celeron/Pentium Gold G5900-G6600 Dual G1-step", "Celeron/Pentium Gold"},
      {0x000A0655, 10, "Intel(R) Core(TM) i9-10900K CPU @ 3.70GHz", 0xE,
       "Core i5/i7/i9 10600K-10900K series Q0-step", "Core i3/i5/i7/i9"},
      {0x000A0661, 2, "Intel(R) Core(TM) i3-10110U CPU @ 2.10GHz", 0xC,
       "Core i3/Pentium/Celeron Dual M 10110U/6405U K1-step", "Core i3/Pentium/Celeron"},
      {0x000706E5, 4, "Intel(R) Core(TM) i7-1065G7 CPU @ 1.30GHz", 0xE,
       "Core i5/i7 Quad M 1035G1-1068NG7 series D1-step", "Core i5/i7"},
      {0x000806C1, 4, "11th Gen Intel(R) Core(TM) i7-1165G7 @ 2.80GHz", 0xE,
       "Core i5/i7 Quad M 1135G7-1185G7 series B0/B1-step", "Core i3/i5/i7"},
      {0x000A0671, 8, "11th Gen Intel(R) Core(TM) i9-11900K @ 3.50GHz", 0xE,
       "Core i5/i7/i9 11400-11900K series B0-step", "Core i5/i7/i9"},
      {0x00090675, 2, "Intel(R) Pentium(R) Gold G7400", 0xC,
       "Celeron/Pentium Gold G6900/G7400 series H0-step", "Celeron/Pentium Gold"},
      {0x000906A4, 3, "Intel(R) Pentium(R) Gold 8505", 0xC, "Pentium Gold 8500/8505 series R0-step",
       "Pentium Gold"},
      {0x000906A4, 5, "Intel(R) Celeron(R) 7305", 0xE,
       "Core i3/i5/i7 U/Pentium/Celeron/Atom C1100 R0-step", "Core i3/i5/i7/i9/Pentium/Celeron"},
      {0x000B06E0, 4, "Intel(R) N100", 0xE, "Core i3-N300-N355/Processor N97-N250 A0/N0-step",
       "Core i3/Processor N/Atom"},
      {0x000B06A3, 10, "13th Gen Intel(R) Core(TM) i5-1335U", 0xE,
       "Core i3/i5/i7 13th gen U/Core 3/5/7 100U Q0-step", "Core i3/i5/i7/i9/Core 3/5/7"},
      {0x000B06A3, 3, "Intel(R) Processor U300", 0xC, "Processor U300/U300E series Q0-step",
       "Processor U300"},
      {0x000B0671, 8, "Intel(R) Xeon(R) E-2488", 6, "Xeon E-2400/6300 series B0-step",
       "Xeon E/6300"},
      {0x000A06A4, 16, "Intel(R) Core(TM) Ultra 9 185H", 0xE,
       "Core Ultra 5/7/9 100H/100U series C0-step", "Core Ultra"},
      {0x000B06D1, 8, "Intel(R) Core(TM) Ultra 7 258V", 0xE, "Core Ultra 5/7/9 200V series B0-step",
       "Core Ultra"},
      {0x000C06C3, 16, "Intel(R) Core(TM) Ultra X9 388H", 0xE,
       "Core Ultra 5/7/9/X7/X9 300 series (Panther Lake)", "Core Ultra"},
      {0x000706A8, 2, "Intel(R) Celeron(R) N4020 CPU @ 1.10GHz", 0xC,
       "Celeron Dual N4020/J4025 series R0-step", "Celeron"},
      {0x000506C9, 4, "Intel(R) Pentium(R) CPU N4200 @ 1.10GHz", 0xE,
       "Pentium/Celeron/Atom Quad N4200/J3455 B0/B1/D0-step", "Pentium/Celeron/Atom"},
      {0x000906C0, 4, "Intel(R) Celeron(R) N5105 @ 2.00GHz", 0xE,
       "Pentium Silver/Celeron Quad N6000/N5100 A0/A1-step", "Pentium Silver/Celeron"},
      {0x00090661, 1, "Intel(R) Atom(TM) x6200FE @ 1.00GHz", 0,
       "Atom x6200FE Single-Core series B0/B1-step", "Atom"},
      {0x00050663, 8, "Intel(R) Xeon(R) CPU D-1541 @ 2.10GHz", 6, "Xeon D-1500 series V2/V3-step",
       "Xeon D"},
      {0x00050665, 2, "Intel(R) Xeon(R) CPU D-1602 @ 2.50GHz", 4,
       "Xeon D-1600 Dual-Core series A1-step", "Xeon D"},
      {0x000606C1, 2, "Intel(R) Xeon(R) D-1702 CPU @ 1.60GHz", 4,
       "Xeon D-1700 Dual-Core series B0-step", "Xeon D"},
      {0x00050657, 28, "Intel(R) Xeon(R) Platinum 8280 CPU @ 2.70GHz", 6,
       "Xeon Scalable 2nd Gen/W-2200/W-3200 B1-step", "Xeon"},
      {0x00050657, 18, "Intel(R) Core(TM) i9-10980XE CPU @ 3.00GHz", 0xE,
       "Core i9 10900X-10980XE/Jintide C series B1-step", "Core i9/Jintide"},
      // A Xeon die sold under another name: no "Xeon" in it, so the core class.
      {0x00050657, 24, "Montage(R) Jintide(R) C2460", 0xE,
       "Core i9 10900X-10980XE/Jintide C series B1-step", "Core i9/Jintide"},
      {0x000806F8, 56, "Intel(R) Xeon(R) Platinum 8480+", 6,
       "Xeon Scalable 4th Gen/Max/W-2400-3500 E5/S3/B3-step", "Xeon"},
      {0x000C06F2, 32, "INTEL(R) XEON(R) PLATINUM 8570", 0xE,
       "Xeon Scalable 5th Gen series A1-step", "Xeon"},
      {0x000A06F3, 144, "Intel(R) Xeon(R) 6780E", 6, "Xeon 6 6700E/6900E series C0-step", "Xeon 6"},
      {0x00050671, 68, "Intel(R) Xeon Phi(TM) CPU 7250 @ 1.40GHz", 6,
       "Xeon Phi 7210-7290 (Knights Landing) B0-step", "Xeon Phi"},
  };
  for (const IntelCase& c : cases) {
    test::Machine m(test::make_dump({{5, 0, {}}, {6, 0, {}}}));
    ProcessorState& s = m.state;
    s.vendor = VendorId::intel;
    s.cpuid_sign = c.sign;
    s.cores = c.cores;
    s.l2_kb = 0x500;
    s.l3_kb = 0x3000;
    std::memcpy(s.cpu_name.data(), c.name, std::min(std::strlen(c.name), s.cpu_name.size()));
    refine_product_class(m.ctx);
    EXPECT_EQ(s.cpuid_sign >> 28, c.product_class) << c.name;
    EXPECT_STREQ(lookup_model_text(s, model_table_for(VendorId::intel, kLong), kLong), c.long_text)
        << c.name << " " << hex(s.cpuid_sign);
    EXPECT_STREQ(lookup_model_text(s, model_table_for(VendorId::intel, kShort), kShort),
                 c.short_text)
        << c.name << " " << hex(s.cpuid_sign);
  }
}

// The short rule's stepping wildcard: a stepping that no long row names yet
// still gets its product line in the short report, and the long report the
// any-stepping row of its die.
TEST(RecentModels, ShortRowsAnswerForEveryStepping) {
  EXPECT_STREQ(look_up(VendorId::intel, kShort, 0xE00C0664), "Core Ultra");
  EXPECT_STREQ(look_up(VendorId::intel, kLong, 0xE00C0664), "Core Ultra 5/7/9 200S/200HX series");
  EXPECT_STREQ(look_up(VendorId::intel, kShort, 0x600806F4), "Xeon");
}

struct SteppingCase {
  VendorId vendor;
  NameForm rule;
  uint32_t sign;
  const char* text;
};

// Steppings that no row names, of dies that the added tables name, and the
// rows around them.
TEST(RecentModels, AnySteppingRowsNameTheirDie) {
  const SteppingCase cases[] = {
      // An engineering sample of Alder Lake-P; its own steppings keep their
      // rows, and the dual-processor bit is not part of the key.
      {VendorId::intel, kLong, 0xE00906A5, "Core i3/i5/i7/i9 12th gen H/P/U series"},
      {VendorId::intel, kLong, 0xE00926A5, "Core i3/i5/i7/i9 12th gen H/P/U series"},
      {VendorId::intel, kShort, 0xE00906A5, "Core i3/i5/i7/i9/Pentium/Celeron"},
      {VendorId::intel, kLong, 0xE00906A3, "Core i5/i7/i9 12th gen H/P series L0-step"},
      {VendorId::intel, kLong, 0xE00906A4, "Core i3/i5/i7 U/Pentium/Celeron/Atom C1100 R0-step"},
      // A die whose class the added table does not name keeps the fallback.
      {VendorId::intel, kLong, 0x800906A5, "-Unknown model-"},
      {VendorId::intel, kLong, 0x600806F4, "Xeon Scalable 4th Gen/Max/W-2400-3500 series"},
      // Steppings that the Intel long model table names keep its text.
      {VendorId::intel, kLong, 0x60050654, "Xeon W-2100/3100-8100 series H0/M0/U0-step"},
      {VendorId::intel, kLong, 0x60050655, "Xeon Scalable 1st-3rd Gen/W-2100-W-3200 series"},
      {VendorId::intel, kLong, 0xE00906E9, "Core i7 Quad i7-7700/7800/7900 series B0-step"},
      {VendorId::intel, kLong, 0xE00906EE, "Core i3/i5/i7/i9 7th-9th gen series"},
      // An exact row of stepping 0 and the any-stepping row of its die.
      {VendorId::intel, kLong, 0x60080650, "Xeon Phi 7235/7285/7295 (Knights Mill)"},
      {VendorId::intel, kLong, 0x60080653, "Xeon Phi 7235/7285/7295 (Knights Mill)"},
      {VendorId::amd, kLong, 0x00810F10, "Athlon 200U/PRO 200U Dual-Core APU B0-rev."},
      {VendorId::amd, kLong, 0x00810F11, "Athlon 200U/PRO 200U Dual-Core APU"},
      {VendorId::amd, kLong, 0x00A20F13, "Ryzen 5/7/9 5000 series 6/8/12/16-Core"},
      {VendorId::amd, kShort, 0x00A20F13, "Ryzen 5/7/9"},
      {VendorId::amd, kLong, 0x00B40F42, "Ryzen 5/7/9 9000 series, EPYC 4005 6-16-Core"},
      {VendorId::amd, kLong, 0x10A20F13, "-Unknown model-"},
      // Below 0x650 (Intel) and family 0Fh (AMD) a row of stepping 0 answers
      // for every stepping: the Quark and the Geode LX.
      {VendorId::intel, kLong, 0x00000596, "Quark D2000 (Mint Valley)"},
      {VendorId::intel, kLong, 0x00000590, "Quark X1000 (Clanton)"},
      {VendorId::intel, kLong, 0x00000593, "Quark X1000 (Clanton)"},
      {VendorId::intel, kShort, 0x00000596, "Quark"},
      {VendorId::amd, kLong, 0x000005A2, "Geode LX 600/700/800/900"},
      {VendorId::amd, kLong, 0x000005A1, "Geode LX 600/700/800/900"},
      {VendorId::amd, kShort, 0x000005A2, "Geode LX"},
      // The Centaur rows of stepping 0 answer for every stepping; family 6
      // model 0xF keeps its steppings.
      {VendorId::centaur, kLong, 0x000607B5, "KaiXian KX-7000 series"},
      {VendorId::centaur, kLong, 0x000006FD, "-Unknown model-"},
  };
  for (const SteppingCase& c : cases) {
    EXPECT_STREQ(look_up(c.vendor, c.rule, c.sign), c.text)
        << "vendor " << static_cast<int>(c.vendor) << ", " << rule_name(c.rule) << " rule, "
        << hex(c.sign);
  }
}

// The text that stands for "no row" in a table made for a test.
constexpr const char* kNoRow = "(no row)";

// Every any-stepping row answers for the steppings of its die that no other
// row names, and for at least one of them: each stepping finds the text of
// the vendor's own table where that names it, else the text of the added
// row without the mark that matches under the rule, else the die's.
TEST(RecentModels, AnySteppingRowsAnswerForTheSteppingsNoRowNames) {
  size_t any_stepping_rows = 0;
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm rule : {kLong, kShort}) {
      const TableSource& added = tables.added(rule);
      if (added.rows == nullptr) {
        continue;
      }
      const ModelTable base = tables.base(rule).table();
      // Copies are tables with no added table behind them.
      const std::vector<ModelEntry> base_alone(base.begin(), base.end());
      std::vector<ModelEntry> unmarked_alone;
      for (const ModelEntry& row : added.table()) {
        if (!row.any_stepping) {
          unmarked_alone.push_back(row);
        }
      }
      unmarked_alone.push_back({kFallbackKey, kNoRow});
      for (const ModelEntry& row : added.table()) {
        if (!row.any_stepping) {
          continue;
        }
        ++any_stepping_rows;
        size_t answered = 0;
        for (uint32_t stepping = 0; stepping < 0x10; ++stepping) {
          ProcessorState state;
          state.vendor = tables.vendor;
          state.cpuid_sign = row.key | stepping;
          std::string expected = lookup_model_text(state, ModelTable(base_alone), rule);
          if (expected == base.back().text) {
            expected = lookup_model_text(state, ModelTable(unmarked_alone), rule);
          }
          if (expected == kNoRow) {
            expected = row.text;
            ++answered;
          }
          EXPECT_EQ(lookup_model_text(state, base, rule), expected)
              << added.name << ": " << hex(state.cpuid_sign);
        }
        EXPECT_GT(answered, 0u) << added.name << ": " << hex(row.key) << " answers for nothing";
      }
    }
  }
  EXPECT_GT(any_stepping_rows, 0u);
}

// A die that an added table names is named at every stepping under the rule
// of its table, and a die of an added long table under the short rule too: in
// the long tables from 0x650 (Intel) and family 0Fh (AMD) on by its
// any-stepping row; below, and in the short tables, by the rule that lets a
// row of stepping 0 answer for every stepping, so that the short tables, all
// of whose rows have stepping 0, need no any-stepping rows. Centaur family 6
// model 0xF is left out: of its steppings the Centaur long model table names
// one Nano, and the others keep the fallback (see above).
TEST(RecentModels, EverySteppingOfAnAddedDieIsNamed) {
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm table_rule : {kLong, kShort}) {
      const TableSource& added = tables.added(table_rule);
      if (added.rows == nullptr) {
        continue;
      }
      for (const ModelEntry& row : added.table()) {
        const uint32_t die = row.key & ~0xFu;
        if (tables.vendor == VendorId::centaur && die == 0x000006F0) {
          continue;
        }
        for (const NameForm rule : {table_rule, kShort}) {
          const ModelTable base = tables.base(rule).table();
          for (uint32_t stepping = 0; stepping < 0x10; ++stepping) {
            EXPECT_STRNE(look_up(tables.vendor, rule, die | stepping), base.back().text)
                << added.name << " under the " << rule_name(rule)
                << " rule: " << hex(die | stepping);
          }
        }
      }
    }
  }
}

// The whole program on every shared dump of a 2017-or-later Intel processor:
// the standard and the short report name it.
TEST(RecentModels, EveryRecentIntelDumpIsNamed) {
  const std::vector<std::string> files = recent_intel_dumps();
  ASSERT_GE(files.size(), 4u);
  for (const std::string& file : files) {
    const CpuidDump dump = test::load_dump(file);
    const MachineFacts facts = default_facts(dump);
    const std::string standard = test::run_program_on(dump, facts, "/C");
    const std::string short_line = test::run_program_on(dump, facts, "/S /C");
    EXPECT_EQ(standard.find("-Unknown model-"), std::string::npos) << file;
    EXPECT_EQ(short_line.find("-Unknown-"), std::string::npos) << file << ": " << short_line;
  }
}

#else  // TAVRIK32_RECENT_MODELS

// Built without the added tables: no vendor has one, and the recent
// processors keep the fallback texts.
TEST(RecentModels, SwitchedOffNoAddedTables) {
  for (const VendorModelTables& tables : vendor_model_tables()) {
    EXPECT_EQ(tables.long_added.rows, nullptr);
    EXPECT_EQ(tables.short_added.rows, nullptr);
  }
  EXPECT_EQ(all_model_tables().size(), kVendorTables);
  const std::vector<std::string> files = recent_intel_dumps();
  ASSERT_GE(files.size(), 4u);
  const CpuidDump dump = test::load_dump("intel/intel-0906A3-alderlake-p.txt");
  const std::string short_line = test::run_program_on(dump, default_facts(dump), "/S /C");
  EXPECT_EQ(short_line, "Intel -Unknown-");
  for (const NameForm rule : {kLong, kShort}) {
    EXPECT_STREQ(look_up(VendorId::intel, rule, 0xE00906A3), fallback_text(VendorId::intel, rule))
        << rule_name(rule) << " rule, " << hex(0xE00906A3);
  }
}

#endif  // TAVRIK32_RECENT_MODELS

}  // namespace
}  // namespace tavrik
