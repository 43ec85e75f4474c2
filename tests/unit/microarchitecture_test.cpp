// The microarchitecture table: every processor the model tables name has a
// row, the rows of real dumps name the right die and cores, every kind of
// core a real machine reports has its core design in the row, and the
// table's checks refuse the faults they are there for.
#include "model/microarchitecture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "detect/detect.h"
#include "machine.h"
#include "model/model.h"
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

using test::text_or_dash;

const CpuidRegs* leaf(const DumpProcessor& processor, uint32_t number, uint32_t subleaf = 0) {
  const auto found = processor.leaves.find({number, subleaf});
  return found == processor.leaves.end() ? nullptr : &found->second;
}

VendorId vendor_of(const CpuidDump& dump) {
  const CpuidRegs* regs = leaf(dump.processors.at(0), 0);
  if (regs == nullptr) {
    return VendorId::unknown;
  }
  char text[12];
  for (int i = 0; i < 4; ++i) {
    text[i] = static_cast<char>(regs->ebx >> (8 * i));
    text[4 + i] = static_cast<char>(regs->edx >> (8 * i));
    text[8 + i] = static_cast<char>(regs->ecx >> (8 * i));
  }
  return vendor_of_text(text);
}

uint32_t signature_of(const CpuidDump& dump) {
  const CpuidRegs* regs = leaf(dump.processors.at(0), 1);
  return regs == nullptr ? 0 : regs->eax;
}

// The kind of core a processor of the dump is, by the rule the program
// counts kinds by: on an Intel hybrid part leaf 0x1A names Atom cores
// efficient, and low-power efficient where leaf 4 lists no level-3 cache;
// on AMD leaf 0x80000026 names the efficient cores.
CoreKind kind_of(VendorId vendor, const DumpProcessor& processor) {
  const CpuidRegs* leaf7 = leaf(processor, 7);
  const CpuidRegs* leaf1a = leaf(processor, 0x1A);
  const bool hybrid = leaf7 != nullptr && (leaf7->edx & (1u << 15)) != 0;
  if (vendor == VendorId::intel && hybrid && leaf1a != nullptr && (leaf1a->eax >> 24) == 0x20) {
    bool has_l3 = false;
    for (uint32_t sub = 0; const CpuidRegs* entry = leaf(processor, 4, sub); ++sub) {
      has_l3 = has_l3 || ((entry->eax & 0x1F) != 0 && ((entry->eax >> 5) & 7) == 3);
    }
    return has_l3 ? CoreKind::efficient : CoreKind::low_power_efficient;
  }
  const CpuidRegs* leaf26 = leaf(processor, 0x80000026);
  if (vendor == VendorId::amd && leaf26 != nullptr && (leaf26->ebx >> 28) == 1) {
    return CoreKind::efficient;
  }
  return CoreKind::performance;
}

// Every key of every model table, the added tables included, finds a row of
// the table's vendor; a product class in the key is no part of the match.
TEST(Microarchitectures, EveryModelTableKeyHasARow) {
  size_t keys = 0;
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm form : {NameForm::long_form, NameForm::short_form}) {
      for (const TableSource* source :
           {&tables.base(form), &tables.added(form), &tables.words(form)}) {
        for (const ModelEntry& row : source->table()) {
          if (row.key == kFallbackKey) {
            continue;
          }
          ++keys;
          EXPECT_NE(find_microarchitecture(tables.vendor, row.key), nullptr)
              << source->name << " " << hex(row.key) << " " << row.text;
        }
      }
    }
  }
  EXPECT_GT(keys, 1000u);
}

struct DumpCase {
  const char* file;
  const char* codename;
  const char* performance;
  const char* efficient;
  const char* low_power;
};

// The row of a dump, by the vendor of its leaf 0 and the signature of its
// first processor: the hybrid dies, the Zen generations, and one of each
// older line and maker.
TEST(Microarchitectures, DumpsFindTheirDie) {
  const DumpCase cases[] = {
      {"intel/intel-000480-i486.txt", "P24C", "i486", nullptr, nullptr},
      {"intel/intel-000673-katmai.txt", "Katmai", "P6", nullptr, nullptr},
      {"intel/intel-000F29-northwood.txt", "Northwood", "NetBurst", nullptr, nullptr},
      {"intel/intel-000F68-tulsa.txt", "Tulsa", "NetBurst", nullptr, nullptr},
      {"intel/intel-000F66-tulsa-es.txt", "Tulsa", "NetBurst", nullptr, nullptr},
      {"intel/intel-030673-baytrail.txt", "Bay Trail", "Silvermont", nullptr, nullptr},
      {"intel/intel-0006F6-conroe.txt", "Merom", "Core", nullptr, nullptr},
      {"intel/intel-000596-quark-d2000.txt", "Mint Valley", "Lakemont", nullptr, nullptr},
      {"intel/intel-0906A3-alderlake-p.txt", "Alder Lake-P", "Golden Cove", "Gracemont", nullptr},
      {"intel/intel-0B0671-raptorlake.txt", "Raptor Lake-S", "Raptor Cove", "Gracemont", nullptr},
      {"intel/intel-0A06A4-meteorlake-h.txt", "Meteor Lake-H", "Redwood Cove", "Crestmont",
       "Crestmont"},
      {"intel/intel-0B06D1-lunarlake.txt", "Lunar Lake", "Lion Cove", nullptr, "Skymont"},
      {"intel/intel-0C0662-arrowlake-hx.txt", "Arrow Lake-S", "Lion Cove", "Skymont", nullptr},
      {"amd/amd-00058C-k6-2.txt", "Chomper Extended", "K6", nullptr, nullptr},
      {"amd/amd-0005A2-geode-lx.txt", "Geode LX", "5x86", nullptr, nullptr},
      {"amd/amd-020FB1-manchester.txt", "Manchester", "K8", nullptr, nullptr},
      {"amd/amd-800F11-summitridge.txt", "Summit Ridge", "Zen", nullptr, nullptr},
      {"amd/amd-A20F10-vermeer.txt", "Vermeer", "Zen 3", nullptr, nullptr},
      {"amd/amd-A60F12-raphael.txt", "Raphael", "Zen 4", nullptr, nullptr},
      {"amd/amd-B40F40-graniteridge.txt", "Granite Ridge", "Zen 5", nullptr, nullptr},
      {"amd/amd-B20F40-strixpoint.txt", "Strix Point", "Zen 5", "Zen 5c", nullptr},
      {"hygon/hygon-900F02-dhyana.txt", "Dhyana", "Zen", nullptr, nullptr},
      {"cyrix/cyrix-000600-mii.txt", "M2", "6x86MX", nullptr, nullptr},
      {"centaur/centaur-000691-nehemiah.txt", "Nehemiah", "C5XL", nullptr, nullptr},
      {"centaur/centaur-0006F2-isaiah-nano.txt", "Isaiah", "CN", nullptr, nullptr},
      {"centaur/centaur-0307B1-zhaoxin-zx-e.txt", "ZX-E", "LuJiaZui", nullptr, nullptr},
      {"nsc/nsc-000552-geode-gx2.txt", "Geode GX2", "5x86", nullptr, nullptr},
      {"rise/rise-000580-mp6-ii.txt", "mP6 II", "mP6", nullptr, nullptr},
      {"transmeta/transmeta-000F24-efficeon.txt", "Astro", "Efficeon", nullptr, nullptr},
  };
  for (const DumpCase& c : cases) {
    const CpuidDump dump = test::load_dump(c.file);
    const Microarchitecture* row = find_microarchitecture(vendor_of(dump), signature_of(dump));
    ASSERT_NE(row, nullptr) << c.file;
    EXPECT_STREQ(row->codename, c.codename) << c.file;
    EXPECT_EQ(text_or_dash(row->kind(CoreKind::performance).name), text_or_dash(c.performance))
        << c.file;
    EXPECT_EQ(text_or_dash(row->kind(CoreKind::efficient).name), text_or_dash(c.efficient))
        << c.file;
    EXPECT_EQ(text_or_dash(row->kind(CoreKind::low_power_efficient).name),
              text_or_dash(c.low_power))
        << c.file;
  }
}

// Every dump whose maker and model the model tables name has a row, and
// every kind of core its processors report has a core design there.
TEST(Microarchitectures, EveryNamedDumpHasARowWithItsKinds) {
  size_t named = 0;
  for (const std::string& file : test::all_dump_files()) {
    const CpuidDump dump = test::load_dump(file);
    test::Machine m(dump, default_facts(dump));
    detect_processor(m.ctx);
    refine_product_class(m.ctx);
    if (!is_recognised(m.state.vendor) ||
        std::string(model_text(m.state, NameForm::long_form)) ==
            model_table_for(m.state.vendor, NameForm::long_form).back().text) {
      continue;
    }
    ++named;
    const Microarchitecture* row = find_microarchitecture(m.state.vendor, m.state.cpuid_sign);
    ASSERT_NE(row, nullptr) << file << " " << hex(m.state.cpuid_sign);
    std::set<CoreKind> kinds;
    for (const DumpProcessor& processor : dump.processors) {
      kinds.insert(kind_of(m.state.vendor, processor));
    }
    for (const CoreKind kind : kinds) {
      EXPECT_NE(row->kind(kind).name, nullptr)
          << file << ": no core for kind " << static_cast<int>(kind);
    }
  }
  EXPECT_GT(named, 50u);
}

// Every corpus dump of a maker the program recognises has a code name,
// named or not by the model tables (the CNS of Centaur, which no table
// names); an emulator's processor is no die.
TEST(Microarchitectures, EveryDumpOfARecognisedMakerHasACodeName) {
  size_t dumps = 0;
  for (const std::string& file : test::all_dump_files()) {
    const CpuidDump dump = test::load_dump(file);
    const VendorId vendor = vendor_of(dump);
    if (!is_recognised(vendor) || vendor == VendorId::emulator) {
      continue;
    }
    ++dumps;
    EXPECT_NE(find_microarchitecture(vendor, signature_of(dump)), nullptr) << file;
  }
  EXPECT_GT(dumps, 70u);
}

// A name-word row answers for its die where the name string holds its words,
// and for no other die; the die's own row answers otherwise.
TEST(Microarchitectures, NameWordRowsNeedTheirWords) {
  const auto codename = [](uint32_t signature, const char* name) {
    const Microarchitecture* row = find_microarchitecture(VendorId::amd, signature, name);
    return text_or_dash(row == nullptr ? nullptr : row->codename);
  };
  EXPECT_EQ(codename(0x00A40F41, "AMD Ryzen 9 6900HX with Radeon Graphics"), "Rembrandt");
  EXPECT_EQ(codename(0x00A40F41, "AMD Ryzen 7 7735HS with Radeon Graphics"), "Rembrandt-R");
  EXPECT_EQ(codename(0x00A40F41, "AMD Ryzen 7 7736U with Radeon Graphics"), "Rembrandt-R");
  EXPECT_EQ(codename(0x00A70F52, "AMD Ryzen 7 8700G w/ Radeon 780M Graphics"), "Phoenix");
  EXPECT_EQ(codename(0x00A70F52, "AMD Ryzen 7 8840HS w/ Radeon 780M Graphics"), "Hawk Point");
  EXPECT_EQ(codename(0x00A70F52, "AMD Ryzen 7 255 w/ Radeon 780M Graphics"), "Hawk Point");
  EXPECT_EQ(codename(0x00A70F41, "AMD Ryzen 7 8840HS w/ Radeon 780M Graphics"), "Phoenix");
  EXPECT_EQ(codename(0x00B60F00, "AMD Ryzen AI 7 350 w/ Radeon 860M"), "Krackan Point");
  EXPECT_EQ(codename(0x00B60F00, "AMD Ryzen AI 7 450 w/ Radeon 860M"), "Gorgon Point");
  EXPECT_EQ(codename(0x00B60F80, "AMD Ryzen AI 5 430 w/ Radeon 840M"), "Gorgon Point");
  EXPECT_EQ(codename(0x00B60F80, "AMD Ryzen AI 5 330 w/ Radeon 820M"), "Krackan Point 2");
  // Without a name the die's own row answers.
  EXPECT_STREQ(find_microarchitecture(VendorId::amd, 0x00A70F52)->codename, "Phoenix");
  for (const NameWordDie& row : name_word_dies()) {
    const Microarchitecture* own =
        find_microarchitecture(row.die.vendor, row.die.family_model | row.die.first_stepping);
    ASSERT_NE(own, nullptr) << row.die.codename;
    EXPECT_STRNE(own->codename, row.die.codename) << row.words;
  }
}

// The table's checks refuse overlapping steppings, rows out of order, a row
// without a performance core, a core without its process, a stepping
// beyond 15 and a key with stepping or class bits.
TEST(Microarchitectures, ChecksRefuseFaultyRows) {
  constexpr VendorId kIntel = VendorId::intel;
  constexpr CoreDesign kCore{"Core", "65 nm"};
  constexpr Microarchitecture kGood[] = {
      {kIntel, 0x000006F0, 0, 1, "A", {kCore}},
      {kIntel, 0x000006F0, 2, 15, "B", {kCore}},
      {VendorId::amd, 0x00000500, 0, 15, "C", {kCore}},
  };
  static_assert(rows_are_ordered_and_apart(kGood) && rows_are_complete(kGood));
  constexpr Microarchitecture kOverlap[] = {
      {kIntel, 0x000006F0, 0, 2, "A", {kCore}},
      {kIntel, 0x000006F0, 2, 15, "B", {kCore}},
  };
  static_assert(!rows_are_ordered_and_apart(kOverlap));
  constexpr Microarchitecture kVendorsOutOfOrder[] = {
      {VendorId::amd, 0x00000500, 0, 15, "C", {kCore}},
      {kIntel, 0x000006F0, 0, 15, "A", {kCore}},
  };
  static_assert(!rows_are_ordered_and_apart(kVendorsOutOfOrder));
  constexpr Microarchitecture kModelsOutOfOrder[] = {
      {kIntel, 0x000006F0, 0, 15, "A", {kCore}},
      {kIntel, 0x000006E0, 0, 15, "B", {kCore}},
  };
  static_assert(!rows_are_ordered_and_apart(kModelsOutOfOrder));
  constexpr Microarchitecture kNoPerformance[] = {
      {kIntel, 0x000006F0, 0, 15, "A", {CoreDesign{}, kCore}},
  };
  static_assert(!rows_are_complete(kNoPerformance));
  constexpr Microarchitecture kNoProcess[] = {
      {kIntel, 0x000006F0, 0, 15, "A", {kCore, CoreDesign{"Atom", nullptr}}},
  };
  static_assert(!rows_are_complete(kNoProcess));
  constexpr Microarchitecture kSteppingPastRange[] = {
      {kIntel, 0x000006F0, 0, 16, "A", {kCore}},
  };
  static_assert(!rows_are_complete(kSteppingPastRange));
  constexpr Microarchitecture kKeyWithStepping[] = {
      {kIntel, 0x000006F6, 0, 15, "A", {kCore}},
  };
  static_assert(!rows_are_complete(kKeyWithStepping));
  // A range of models stays in its family, runs upward and does not reach
  // the next row.
  constexpr CoreDesign kZen6{"Zen 6", "2 nm"};
  constexpr Microarchitecture kRangeAcrossFamilies[] = {
      {VendorId::amd, 0x00A50F00, 0, 15, "A", {kZen6}, 0x00B50FF0},
  };
  static_assert(!rows_are_complete(kRangeAcrossFamilies));
  constexpr Microarchitecture kRangeDownward[] = {
      {VendorId::amd, 0x00B50F00, 0, 15, "A", {kZen6}, 0x00B40F00},
  };
  static_assert(!rows_are_complete(kRangeDownward));
  constexpr Microarchitecture kRangeOverlapping[] = {
      {VendorId::amd, 0x00B50F00, 0, 15, "A", {kZen6}, 0x00B60FF0},
      {VendorId::amd, 0x00B60F00, 0, 15, "B", {kZen6}},
  };
  static_assert(rows_are_complete(kRangeOverlapping) &&
                !rows_are_ordered_and_apart(kRangeOverlapping));
  constexpr Microarchitecture kNoCodename[] = {
      {kIntel, 0x000006F0, 0, 15, "", {kCore}},
  };
  static_assert(!rows_are_complete(kNoCodename));
}

// The lookup ignores the product class and the processor type, and keeps to
// its vendor and its stepping range.
TEST(Microarchitectures, LookupMasksClassAndTypeAndKeepsToItsRange) {
  const Microarchitecture* p24t = find_microarchitecture(VendorId::intel, 0x00001532);
  ASSERT_NE(p24t, nullptr);
  EXPECT_STREQ(p24t->codename, "P24T");
  const Microarchitecture* coffee = find_microarchitecture(VendorId::intel, 0xE00906EA);
  ASSERT_NE(coffee, nullptr);
  EXPECT_STREQ(coffee->codename, "Coffee Lake-S");
  EXPECT_STREQ(find_microarchitecture(VendorId::intel, 0x000906E9)->codename, "Kaby Lake-S");
  EXPECT_STREQ(find_microarchitecture(VendorId::intel, 0x000006F2)->codename, "Merom-2M");
  EXPECT_STREQ(find_microarchitecture(VendorId::intel, 0x000006F3)->codename, "Merom");
  EXPECT_EQ(find_microarchitecture(VendorId::cyrix, 0x000906EA), nullptr);
  EXPECT_EQ(find_microarchitecture(VendorId::emulator, 0x00000F4A), nullptr);
  EXPECT_EQ(find_microarchitecture(VendorId::intel, 0x00000FF0), nullptr);
}

}  // namespace
}  // namespace tavrik
