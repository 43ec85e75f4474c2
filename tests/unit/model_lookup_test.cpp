// The model tables, their lookups and the name-text search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

const char* rule_name(NameForm form) {
  return form == kLong ? "long" : "short";
}

std::string hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

const char* look_up(VendorId vendor, NameForm rule, uint32_t sign) {
  ProcessorState state;
  state.vendor = vendor;
  state.cpuid_sign = sign;
  return lookup_model_text(state, model_table_for(vendor, rule), rule);
}

// The listing's names, which scripts and maintainers read: every vendor's
// own tables in the order of the vendors, then the added tables, then the
// name-word tables.
TEST(ModelTables, ListingNamesEveryTableOnceInVendorOrder) {
  std::vector<std::string> names;
  for (const NamedTable& table : all_model_tables()) {
    names.push_back(table.name);
  }
  std::vector<std::string> expected = {
      "intel-long",  "intel-short",  "amd-long",      "amd-short", "cyrix-long",
      "cyrix-short", "centaur-long", "centaur-short", "rise",      "transmeta",
      "hygon-long",  "hygon-short",  "vortex86",      "nsc",       "sis",
      "rdc",         "umc",          "nexgen",        "emulator",
  };
  if (TAVRIK32_RECENT_MODELS) {
    for (const char* added : {"intel-long-recent", "intel-short-recent", "amd-long-recent",
                              "amd-short-recent", "centaur-long-recent", "centaur-short-recent",
                              "rise-recent", "amd-long-words", "amd-short-words"}) {
      expected.push_back(added);
    }
  }
  EXPECT_EQ(names, expected);
}

// The registry chooses each vendor's tables: the lookup takes them, and the
// unrecognised vendor has none.
TEST(ModelTables, EachVendorGetsTheTablesOfItsRegistryRow) {
  for (const VendorModelTables& row : vendor_model_tables()) {
    for (const NameForm form : {kLong, kShort}) {
      EXPECT_EQ(model_table_for(row.vendor, form).data(), row.base(form).table().data());
      EXPECT_EQ(added_model_table_for(row.vendor, form).data(), row.added(form).table().data());
      EXPECT_EQ(model_table_for(row.vendor, form).empty(), !is_recognised(row.vendor));
    }
  }
}

// A row that is mistyped, or a stepping-0 row moved in front of the rows it
// must not hide, makes some row's own key find another text. Each table is
// read under the rules of its vendor and of the forms it serves. The lookup
// reads any-stepping rows in the added tables only, so the vendors' own tables
// have none.
TEST(ModelTables, EveryRowIsFoundByItsOwnKey) {
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm rule : {kLong, kShort}) {
      const ModelTable table = tables.base(rule).table();
      if (!is_recognised(tables.vendor)) {
        continue;
      }
      ASSERT_FALSE(table.empty());
      for (const ModelEntry& row : table.first(table.size() - 1)) {
        EXPECT_FALSE(row.any_stepping) << tables.base(rule).name << " " << hex(row.key);
        ProcessorState state;
        state.vendor = tables.vendor;
        state.cpuid_sign = row.key;
        EXPECT_STREQ(lookup_model_text(state, table, rule), row.text)
            << tables.base(rule).name << " under the " << rule_name(rule) << " rule, key "
            << hex(row.key);
      }
    }
  }
}

struct LookupCase {
  VendorId vendor;
  NameForm rule;
  uint32_t sign;  // cpuid_sign after refinement
  const char* text;
};

// The Rise mP6 II, which the added Rise table names; the Rise table alone
// leaves it unnamed.
constexpr const char* kRiseMp6II = TAVRIK32_RECENT_MODELS ? "mP6 II" : "-Unknown model-";

TEST(ModelLookup, Cases) {
  const LookupCase cases[] = {
      // Intel, long rule: the stepping wildcard serves keys below 0x650 only.
      {VendorId::intel, kLong, 0x00000504, "Pentium 60/66 (P5) A-step"},
      {VendorId::intel, kLong, 0x00000477, "486DX2 WB Enhanced"},
      {VendorId::intel, kLong, 0x0000060A, "PentiumPro A-step"},
      {VendorId::intel, kLong, 0x00000433, "-Unknown model-"},
      {VendorId::intel, kLong, 0x00000582, "Pentium MMX 266/300 (P55) B2-step for mobile use"},
      {VendorId::intel, kLong, 0x00000584, "Pentium MMX (P55) for mobile use"},
      {VendorId::intel, kLong, 0x00000651, "PentiumII 300/333/350/400 A1-step"},
      {VendorId::intel, kLong, 0x80000651, "Celeron 266/300 A1-step"},
      {VendorId::intel, kLong, 0x00000654, "-Unknown model-"},
      {VendorId::intel, kLong, 0x000006F9, "-Unknown model-"},
      {VendorId::intel, kLong, 0x00000F29, "Pentium 4 1700-3400 D1-step"},
      {VendorId::intel, kLong, 0x40000F29, "Xeon 1800-3066 D1-step"},
      {VendorId::intel, kLong, 0xC00006F2, "Core 2 Duo E4300/E4400/E6300/E6400 L2-step"},
      {VendorId::intel, kLong, 0x200006F2, "-Unknown model-"},
      // Unsigned: with its class the key is far above 0x650, so the Celeron
      // row 0x80000650 does not answer for it.
      {VendorId::intel, kLong, 0x80000654, "-Unknown model-"},
      // The dual-processor type bit is not part of the key; the OverDrive bit is.
      {VendorId::intel, kLong, 0x00002633, "PentiumII 233/266/300 C0-step"},
      {VendorId::intel, kLong, 0x0000252C, "Pentium 100/120/133/150/166/200 (P54) C0-step"},
      {VendorId::intel, kLong, 0x00001532, "Pentium 83 overdrive (P24T) for 486"},
      {VendorId::intel, kLong, 0x00000543, "Pentium MMX 133/150/166/200/233 (P55) B1-step"},
      {VendorId::intel, kLong, 0x00001543, "Pentium MMX 180/200 overdrive (P55) B1-step"},
      {VendorId::intel, kLong, 0x00001550, "Pentium overdrive for DX4"},
      {VendorId::intel, kLong, 0x00001551, "-Unknown model-"},
      // Intel, short rule: every stepping-0 row is a wildcard.
      {VendorId::intel, kShort, 0x000006F9, "Core 2 Duo M"},
      {VendorId::intel, kShort, 0x000006F6, "Core 2 Duo M"},
      {VendorId::intel, kShort, 0x00020661, "Atom"},
      {VendorId::intel, kShort, 0x80000654, "Celeron"},
      {VendorId::intel, kShort, 0x00001532, "Pentium ODP"},
      {VendorId::intel, kShort, 0x00001632, "-Unknown-"},
      {VendorId::intel, kShort, 0x800006FD, "Celeron Dual-Core"},
      {VendorId::intel, kShort, 0x800006F6, "Celeron M"},
      {VendorId::intel, kShort, 0x8001067A, "Celeron Dual-Core"},
      {VendorId::intel, kShort, 0x80010676, "Celeron M"},
      {VendorId::intel, kShort, 0x40000F11, "Xeon-MP"},
      {VendorId::intel, kShort, 0x40000F12, "Xeon"},
      {VendorId::intel, kShort, 0x40000F48, "Xeon Dual-Core"},
      {VendorId::intel, kShort, 0x40000F49, "Xeon"},
      {VendorId::intel, kShort, 0xC0000F44, "Pentium D"},
      {VendorId::intel, kShort, 0xC0000F43, "-Unknown-"},
      {VendorId::intel, kShort, 0x000206A7, "Pentium Dual-Core"},
      {VendorId::intel, kShort, 0x000206A2, "-Unknown-"},
      // AMD, long rule: family 5 model 8 splits its steppings at 8, model 0xD
      // by quarters, and from family 0Fh on only exact keys match.
      {VendorId::amd, kLong, 0x00000583, "K6-2 233/266/300/333/350/366"},
      {VendorId::amd, kLong, 0x00000587, "K6-2 233/266/300/333/350/366"},
      {VendorId::amd, kLong, 0x00000588, "K6-2 CXT 300/333/350/366/380/400/450/475/500/533/550"},
      {VendorId::amd, kLong, 0x0000058C, "K6-2 CXT 300/333/350/366/380/400/450/475/500/533/550"},
      {VendorId::amd, kLong, 0x000005D1, "K6-III+ 400/450/475/500/550"},
      {VendorId::amd, kLong, 0x000005D5, "K6-2+ 350/400/450/475/500/533/550/570"},
      {VendorId::amd, kLong, 0x000005D6, "K6-2+ 350/400/450/475/500/533/550/570"},
      {VendorId::amd, kLong, 0x000005D8, "-Unknown model-"},
      {VendorId::amd, kLong, 0x000005DA, "-Unknown model-"},
      {VendorId::amd, kLong, 0x00020F32, "Athlon 64 X2 3800+-4800+/FX60 E6-rev."},
      {VendorId::amd, kLong, 0x00020F33, "-Unknown model-"},
      {VendorId::amd, kLong, 0x20020F32, "-Unknown model-"},
      // First match wins: the stepping-2 rows precede the wildcard rows.
      {VendorId::amd, kLong, 0x00000662, "Athlon XP 1500+-2100+"},
      {VendorId::amd, kLong, 0x00000661, "Athlon 4 850-2100+"},
      {VendorId::amd, kLong, 0x80000661, "Duron 800-1300"},
      {VendorId::amd, kLong, 0xC0000662, "Athlon MP 1500+-2100+"},
      {VendorId::amd, kLong, 0xC0000661, "Athlon MP 1000/1200"},
      // AMD, short rule: no split of model 8, the model 0xD split stays.
      {VendorId::amd, kShort, 0x0000058C, "K6-2"},
      {VendorId::amd, kShort, 0x000005D2, "K6-III+"},
      {VendorId::amd, kShort, 0x000005D6, "K6-2+"},
      {VendorId::amd, kShort, 0x000005DA, "-Unknown-"},
      {VendorId::amd, kShort, 0x00020F33, "Athlon 64 X2"},
      {VendorId::amd, kShort, 0x00000662, "Athlon XP"},
      {VendorId::amd, kShort, 0x00000661, "Athlon 4"},
      {VendorId::amd, kShort, 0xC0000662, "Athlon MP"},
      {VendorId::amd, kShort, 0x10060FF2, "Athlon Neo"},
      {VendorId::amd, kShort, 0x10070FF2, "Athlon Neo"},
      {VendorId::amd, kShort, 0x40060FF2, "Sempron"},
      {VendorId::amd, kShort, 0x00060FF2, "Athlon 64"},
      {VendorId::amd, kShort, 0x000C0F13, "Athlon 64 FX Dual-Core"},
      {VendorId::amd, kShort, 0x000C0F12, "-Unknown-"},
      {VendorId::amd, kShort, 0x00610F01, "Athlon X2/X4"},
      {VendorId::amd, kShort, 0x00610F02, "-Unknown-"},
      // The other vendors: every stepping-0 row is a wildcard under both rules.
      {VendorId::cyrix, kLong, 0x00000524, "/IBM 6x86 (M1)"},
      {VendorId::cyrix, kShort, 0x00000524, "Cx6x86 (M1)"},
      {VendorId::cyrix, kLong, 0x00000700, " -Unknown model-"},
      {VendorId::cyrix, kShort, 0x00000700, "Cyrix -Unknown-"},
      {VendorId::cyrix, kLong, 0x00000653, " III (Joshua)"},
      {VendorId::centaur, kLong, 0x00000585, "WinChip-2"},
      {VendorId::centaur, kLong, 0x00000586, "WinChip-2(A)(B)"},
      {VendorId::centaur, kLong, 0x0000058D, "WinChip-2(A)(B)"},
      {VendorId::centaur, kLong, 0x000006A9, "C7 1500-2000"},
      {VendorId::centaur, kLong, 0x000006A7, "C3 400-1500"},
      {VendorId::centaur, kLong, 0x000006AA, "C3 400-1500"},
      {VendorId::centaur, kShort, 0x000006A9, "C7"},
      {VendorId::centaur, kShort, 0x000006AA, "C3"},
      {VendorId::centaur, kLong, 0x000006F3, "-Unknown model-"},
      {VendorId::centaur, kShort, 0x000006F3, "Nano"},
      {VendorId::rise, kLong, 0x00000502, "mP6"},
      {VendorId::rise, kShort, 0x00000502, "mP6"},
      {VendorId::rise, kLong, 0x00000580, kRiseMp6II},
      {VendorId::rise, kShort, 0x00000580, kRiseMp6II},
      {VendorId::rise, kShort, 0x00000587, kRiseMp6II},
      {VendorId::rise, kLong, 0x00000590, "-Unknown model-"},
      {VendorId::transmeta, kLong, 0x00000F35, "Efficeon"},
      {VendorId::transmeta, kShort, 0x00000F35, "Efficeon"},
      {VendorId::transmeta, kLong, 0x00000F40, "-Unknown model-"},
      {VendorId::transmeta, kShort, 0x00000F40, "-Unknown model-"},
      // Hygon: AMD's exact long keys, and the short rule's stepping wildcard.
      {VendorId::hygon, kLong, 0x00900F02, "Dhyana C86 3100/5100/7100 series A2-rev."},
      {VendorId::hygon, kLong, 0x00900F11, "Dhyana C86 3200/5200/7200 series B1-rev."},
      {VendorId::hygon, kLong, 0x00900F22, "Dhyana C86 3300/5300/7300 series C2-rev."},
      {VendorId::hygon, kLong, 0x00910F00, "C86-4G 3400 series A0-rev."},
      {VendorId::hygon, kLong, 0x00900F03, "-Unknown model-"},
      {VendorId::hygon, kLong, 0x00900F40, "-Unknown model-"},
      {VendorId::hygon, kShort, 0x00900F03, "Dhyana C86"},
      {VendorId::hygon, kShort, 0x00910F01, "C86-4G"},
      {VendorId::hygon, kShort, 0x00900F40, "-Unknown-"},
      {VendorId::hygon, kShort, 0x00950F00, "-Unknown-"},
      // The single tables of the later makers: one row per model under both
      // rules, exact rows before the model row.
      {VendorId::dmp, kLong, 0x00000522, "Vortex86DX"},
      {VendorId::dmp, kShort, 0x00000586, "Vortex86MX"},
      {VendorId::dmp, kLong, 0x00000600, "Vortex86EX/EX2"},
      {VendorId::dmp, kShort, 0x00000611, "Vortex86DX3"},
      {VendorId::dmp, kLong, 0x00000620, "-Unknown model-"},
      {VendorId::nsc, kLong, 0x00000540, "Geode GX1/GXLV"},
      {VendorId::nsc, kShort, 0x00000552, "Geode GX2"},
      // The Geode LX reports AMD's vendor text; this signature is not NSC's.
      {VendorId::nsc, kLong, 0x000005A2, "-Unknown model-"},
      {VendorId::sis, kLong, 0x00000505, "55x"},
      {VendorId::rdc, kShort, 0x00000586, "IAD 100"},
      {VendorId::umc, kLong, 0x00000412, "U5D (486DX class)"},
      {VendorId::umc, kShort, 0x00000423, "U5S Green CPU (486SX class)"},
      {VendorId::nexgen, kLong, 0x00000504, "Nx586 P100"},
      {VendorId::nexgen, kShort, 0x00000506, "Nx586 P120"},
      {VendorId::nexgen, kLong, 0x00000502, "Nx586"},
      {VendorId::nexgen, kShort, 0x00000600, "-Unknown model-"},
      // An emulator is named for what it is, whatever signature it reports.
      {VendorId::emulator, kLong, 0x000A0655, "x86 emulator"},
      {VendorId::emulator, kShort, 0x00000F4A, "x86 emulator"},
  };
  for (const LookupCase& c : cases) {
    EXPECT_STREQ(look_up(c.vendor, c.rule, c.sign), c.text)
        << "vendor " << static_cast<int>(c.vendor) << ", " << rule_name(c.rule) << " rule, "
        << hex(c.sign);
  }
}

// The AMD stepping splits and the Intel exact-key limit belong to those
// vendors: the same keys in another vendor's lookup use the plain wildcard.
TEST(ModelLookup, VendorRulesApplyOnlyToTheirVendor) {
  ProcessorState state;
  state.cpuid_sign = 0x00000583;
  state.vendor = VendorId::centaur;
  EXPECT_STREQ(lookup_model_text(state, model_table_for(VendorId::amd, kLong), kLong),
               "K6-2 233/266/300/333/350/366");
  state.cpuid_sign = 0x0000058C;
  EXPECT_STREQ(lookup_model_text(state, model_table_for(VendorId::amd, kLong), kLong),
               "K6-2 233/266/300/333/350/366");
  state.vendor = VendorId::amd;
  EXPECT_STREQ(lookup_model_text(state, model_table_for(VendorId::amd, kLong), kLong),
               "K6-2 CXT 300/333/350/366/380/400/450/475/500/533/550");
  // Centaur's keys from 0x650 up keep the wildcard under the long rule.
  state.vendor = VendorId::centaur;
  state.cpuid_sign = 0x00000695;
  EXPECT_STREQ(lookup_model_text(state, model_table_for(VendorId::centaur, kLong), kLong),
               "C3 1000-1400 (533-1400 mobile)");
}

// The vendor text of a dump's leaf 0, in the byte order of EBX, EDX, ECX.
std::string vendor_text_of(const CpuidDump& dump) {
  if (dump.processors.empty()) {
    return {};
  }
  const auto& leaves = dump.processors.front().leaves;
  const auto leaf0 = leaves.find({0, 0});
  if (leaf0 == leaves.end()) {
    return {};
  }
  std::string text(12, '\0');
  std::memcpy(text.data(), &leaf0->second.ebx, 4);
  std::memcpy(text.data() + 4, &leaf0->second.edx, 4);
  std::memcpy(text.data() + 8, &leaf0->second.ecx, 4);
  return text;
}

// Every corpus dump of the makers with model tables of their own beyond the
// ten (Hygon, DM&P, NSC, SiS, RDC, UMC, NexGen): the standard and the short
// report write the maker's name and a model text that is not the fallback.
TEST(ModelLookup, DumpsOfTheLaterMakersAreNamed) {
  const VendorId later[] = {VendorId::hygon, VendorId::dmp, VendorId::sis,   VendorId::nsc,
                            VendorId::rdc,   VendorId::umc, VendorId::nexgen};
  size_t named = 0;
  for (const std::string& file : test::all_dump_files()) {
    const CpuidDump dump = test::load_dump(file);
    const std::string text = vendor_text_of(dump);
    if (text.size() != 12) {
      continue;
    }
    const VendorId vendor = vendor_of_text(text.c_str());
    if (std::find(std::begin(later), std::end(later), vendor) == std::end(later)) {
      continue;
    }
    ++named;
    const MachineFacts facts = default_facts(dump);
    const std::string standard = test::run_program_on(dump, facts, "/C");
    const std::string label = std::string("CPU Vendor and Model: ") + vendor_row(vendor).long_name;
    const size_t at = standard.find(label);
    ASSERT_NE(at, std::string::npos) << file << "\n" << standard;
    const size_t from = at + label.size();
    const std::string long_text = standard.substr(from, standard.find('\r', from) - from);
    EXPECT_EQ(long_text.find("-Unknown"), std::string::npos) << file << ": " << long_text;
    const std::string short_line = test::run_program_on(dump, facts, "/S /C");
    EXPECT_EQ(short_line.rfind(vendor_row(vendor).short_name, 0), 0u) << file << ": " << short_line;
    EXPECT_EQ(short_line.find("-Unknown"), std::string::npos) << file << ": " << short_line;
  }
  // At least the Hygon C86 3185, the Vortex86DX and the Geode GX1.
  EXPECT_GE(named, 3u);
}

ProcessorState with_name(const char* bytes, size_t length) {
  ProcessorState state;
  std::memcpy(state.cpu_name.data(), bytes, length);
  return state;
}

ProcessorState with_name(const std::string& text) {
  return with_name(text.data(), text.size());
}

TEST(BrandContains, Cases) {
  EXPECT_TRUE(brand_contains(with_name("Intel(R) Celeron(R) CPU"), "Celeron"));
  EXPECT_TRUE(brand_contains(with_name("CCeleron"), "Celeron"));
  EXPECT_TRUE(brand_contains(with_name("XXeon"), "Xeon"));
  EXPECT_TRUE(brand_contains(with_name("Celeron"), "Celeron"));  // the whole text
  EXPECT_FALSE(brand_contains(with_name("Intel(R) celeron(R) CPU"), "Celeron"));
  EXPECT_FALSE(brand_contains(with_name("Celero"), "Celeron"));
  EXPECT_FALSE(brand_contains(ProcessorState{}, "Celeron"));  // all NUL
  EXPECT_FALSE(brand_contains(ProcessorState{}, "Xeon"));
}

TEST(BrandContains, StopsAtTheFirstNul) {
  // The key would end past the first NUL: "Xe" before it, "on" after it.
  EXPECT_FALSE(brand_contains(with_name(std::string("Intel Xe\0on", 11)), "Xeon"));
  // A word after the first NUL is not part of the name text.
  EXPECT_FALSE(brand_contains(with_name(std::string("\0Intel Xeon", 11)), "Xeon"));
  EXPECT_FALSE(brand_contains(with_name(std::string("AMD\0Athlon", 10)), "Athlon"));
  EXPECT_TRUE(brand_contains(with_name(std::string("AMD Athlon\0Sempron", 18)), "Athlon"));
}

TEST(BrandContains, FortyEightBytesWithoutNul) {
  // The name fills all 48 bytes: a key at the very end is found, one that
  // would need a 49th byte is not.
  std::string full(48, ' ');
  full.replace(42, 6, "Athlon");
  EXPECT_TRUE(brand_contains(with_name(full), "Athlon"));

  std::string cut(48, 'x');
  cut.replace(43, 5, "Athlo");
  ProcessorState state = with_name(cut);
  // The field after the name starts with the missing "n", so a search that
  // read past the 48 bytes would find the key.
  static_assert(offsetof(ProcessorState, max_centaur_leaf) ==
                offsetof(ProcessorState, cpu_name) + 48);
  state.max_centaur_leaf = 'n';
  EXPECT_FALSE(brand_contains(state, "Athlon"));
}

}  // namespace
}  // namespace tavrik
