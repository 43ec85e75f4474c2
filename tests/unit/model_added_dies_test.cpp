// The dies the tables lacked and the rows that named them wrong: their model
// texts, code names and core designs; and the refreshes that only the name
// string tells apart from the die's first products.
#include <gtest/gtest.h>

#include <string>

#include "machine.h"
#include "model/microarchitecture.h"
#include "model/model.h"

namespace tavrik {
namespace {

constexpr VendorId kIntel = VendorId::intel;
constexpr VendorId kAmd = VendorId::amd;
constexpr VendorId kHygon = VendorId::hygon;
constexpr VendorId kCentaur = VendorId::centaur;
constexpr VendorId kCyrix = VendorId::cyrix;

// A die: its key as the refinement forms it (class included), a name string
// where one matters, the texts of the two tables (nullptr where no added row
// names the die) and its microarchitecture row.
struct DieCase {
  VendorId vendor;
  uint32_t key;
  const char* name;
  const char* long_text;
  const char* short_text;
  const char* codename;
  const char* performance;
  const char* efficient;
};

#if TAVRIK32_RECENT_MODELS
constexpr bool kAdded = true;
#else
constexpr bool kAdded = false;
#endif

TEST(AddedDies, EachDieHasItsTextsAndCodeName) {
  const DieCase cases[] = {
      // The Atom system chips, with the class of their core counts.
      {kIntel, 0x00020671, "Intel(R) Atom(TM) CPU Z2460  @ 1.60GHz",
       "Atom Z2420/Z2460/Z2480 (Medfield)", "Atom", "Medfield", "Saltwell", nullptr},
      {kIntel, 0xC0030651, "Intel(R) Atom(TM) CPU Z2760  @ 1.80GHz",
       "Atom Z2520-Z2760 Dual-Core (Cloverview) C0-step", "Atom", "Cloverview", "Saltwell",
       nullptr},
      {kIntel, 0xE0030673, "Intel(R) Atom(TM) CPU  Z3740  @ 1.33GHz",
       "Atom/Celeron/Pentium Z3700/N2900 series B2/B3-step", "Atom/Celeron/Pentium", "Bay Trail",
       "Silvermont", nullptr},
      {kIntel, 0xE00406C3, "Intel(R) Celeron(R) CPU  N3150  @ 1.60GHz",
       "Atom x5/x7 Z8000/Celeron/Pentium N3150-N3710 C0", "Atom/Celeron/Pentium", "Cherry Trail",
       "Airmont", nullptr},
      {kIntel, 0xC00406C4, "", "Celeron Dual-Core N3000-N3060 (Braswell) D1-step", "Celeron",
       "Cherry Trail", "Airmont", nullptr},
      {kIntel, 0x000506A0, "", nullptr, nullptr, "Moorefield", "Silvermont", nullptr},
      {kIntel, 0x000506D0, "", nullptr, nullptr, "SoFIA", "Silvermont", nullptr},
      {kIntel, 0x00070651, "", nullptr, nullptr, "Lightning Mountain", "Airmont", nullptr},
      {kIntel, 0x00010651, "", nullptr, nullptr, "Tolapai", "Pentium M", nullptr},
      {kIntel, 0x000106F1, "", nullptr, nullptr, "Havendale", "Nehalem", nullptr},
      {kIntel, 0x000B0661, "", nullptr, nullptr, "Grand Ridge", "Crestmont", nullptr},
      {kIntel, 0x00300F11, "", nullptr, nullptr, "Nova Lake-S", "Coyote Cove", "Arctic Wolf"},
      {kIntel, 0x00300F31, "", nullptr, nullptr, "Nova Lake-H", "Coyote Cove", "Arctic Wolf"},
      {kIntel, 0x00400F11, "", nullptr, nullptr, "Diamond Rapids", "Panther Cove", nullptr},
      // Stepping 6 of NetBurst model 6 is a Tulsa; stepping 5 stays Cedar Mill.
      {kIntel, 0xC0000F66, "Genuine Intel(R) CPU 3.00GHz", "Xeon Dual-Core 7100 series A0/A1-step",
       "Pentium D", "Tulsa", "NetBurst", nullptr},
      {kIntel, 0x40000F66, "", "Xeon Dual-Core 7100 series A0/A1-step", "Xeon Dual-Core", "Tulsa",
       "NetBurst", nullptr},
      {kIntel, 0xC0000F65, "", "Pentium D 915/925/935/945/950/960 D0-step", "Pentium D",
       "Cedar Mill", "NetBurst", nullptr},
      // Products whose key had no row.
      {kIntel, 0x400906EA, "Intel(R) Xeon(R) E-2226G CPU @ 3.40GHz",
       "Xeon Hexa-Core E-2100/E-2200 series U0-step", "Xeon E", "Coffee Lake-S", "Skylake",
       nullptr},
      {kIntel, 0xE00D0671, "Intel(R) Core(TM) 9 273PQE",
       "Core 5/7/9 200E P-core series (Bartlett Lake)", "Core 5/7/9", "Bartlett Lake-S",
       "Raptor Cove", nullptr},
      {kIntel, 0xE00B0674, "Intel(R) Core(TM) 7 251TE", "Core 5/7/9 200E series (Bartlett Lake-S)",
       "Core 5/7/9", "Raptor Lake-S", "Raptor Cove", "Gracemont"},
      {kIntel, 0xE00B0671, "13th Gen Intel(R) Core(TM) i9-13900K",
       "Core i5/i7/i9 13th/14th gen K/HX series B0-step", "Core i5/i7/i9", "Raptor Lake-S",
       "Raptor Cove", "Gracemont"},
      {kAmd, 0x00720F61, "AMD A9-9820 Processor", "A9-9820 Eight-Core APU (Cato)", "A9-9820 APU",
       "Cato", "Jaguar", nullptr},
      {kAmd, 0x00A70FC0, "AMD Ryzen 5 PRO 215 w/ Radeon 740M Graphics",
       "Ryzen 3/5 8440U/8540U/210-220 4/6-Core APU E0-rev.", "Ryzen 3/5", "Hawk Point 2", "Zen 4",
       "Zen 4c"},
      {kAmd, 0x00500F00, "", nullptr, nullptr, "Ontario", "Bobcat", nullptr},
      {kAmd, 0x00800F00, "", nullptr, nullptr, "Summit Ridge", "Zen", nullptr},
      {kAmd, 0x00850F00, "", nullptr, nullptr, "Fenghuang", "Zen", nullptr},
      // Zen 6 by Linux's model ranges; model D0h is a Zen 5 model.
      {kAmd, 0x00B50F00, "", nullptr, nullptr, "Venice", "Zen 6", nullptr},
      {kAmd, 0x00B50FF2, "", nullptr, nullptr, "Venice", "Zen 6", nullptr},
      {kAmd, 0x00B80F40, "", nullptr, nullptr, "Zen 6", "Zen 6", nullptr},
      {kAmd, 0x00B90F00, "", nullptr, nullptr, "Venice", "Zen 6", nullptr},
      {kAmd, 0x00BA0FF0, "", nullptr, nullptr, "Venice", "Zen 6", nullptr},
      {kAmd, 0x00BC0F81, "", nullptr, nullptr, "Venice", "Zen 6", nullptr},
      {kAmd, 0x00BD0F80, "", nullptr, nullptr, "Zen 6", "Zen 6", nullptr},
      {kAmd, 0x00BE0FF0, "", nullptr, nullptr, "Zen 6", "Zen 6", nullptr},
      {kAmd, 0x00BD0F00, "", nullptr, nullptr, nullptr, nullptr, nullptr},
      {kAmd, 0x00BB0F00, "", nullptr, nullptr, nullptr, nullptr, nullptr},
      {kHygon, 0x00900F40, "", nullptr, nullptr, "C86-4G", "Zen", nullptr},
      {kHygon, 0x00900F71, "", nullptr, nullptr, "C86-4G", "Zen", nullptr},
      {kHygon, 0x00910F80, "", nullptr, nullptr, "C86", "Zen", nullptr},
      {kCentaur, 0x000707B0, "ZHAOXIN KaiSheng KH-50000/96@2.2GHz", "KaiSheng KH-50000 series",
       "KH-50000", "KH-50000", "Century Avenue", nullptr},
      {kCentaur, 0x000807B1, "", "KaiXian KX-8000 series", "KX-8000", "KX-8000", "Century Avenue",
       nullptr},
      {kCyrix, 0x00000530, "", nullptr, nullptr, "M1", "6x86", nullptr},
  };
  for (const DieCase& c : cases) {
    const std::string what = test::hex32(c.key) + " " + c.name;
    if (c.long_text != nullptr) {
      ProcessorState state;
      state.vendor = c.vendor;
      state.cpuid_sign = c.key;
      for (size_t i = 0; c.name[i] != '\0' && i < state.cpu_name.size(); ++i) {
        state.cpu_name[i] = c.name[i];
      }
      const char* long_text = model_text(state, NameForm::long_form);
      const char* short_text = model_text(state, NameForm::short_form);
      if (kAdded) {
        EXPECT_STREQ(long_text, c.long_text) << what;
        EXPECT_STREQ(short_text, c.short_text) << what;
      }
    }
    const Microarchitecture* row = find_microarchitecture(c.vendor, c.key, c.name);
    if (c.codename == nullptr) {
      EXPECT_EQ(row, nullptr) << what;
      continue;
    }
    ASSERT_NE(row, nullptr) << what;
    EXPECT_STREQ(row->codename, c.codename) << what;
    EXPECT_EQ(test::text_or_dash(row->kind(CoreKind::performance).name),
              test::text_or_dash(c.performance))
        << what;
    EXPECT_EQ(test::text_or_dash(row->kind(CoreKind::efficient).name),
              test::text_or_dash(c.efficient))
        << what;
  }
}

// The new dumps of the corpus: the whole program names them.
TEST(AddedDies, NewDumpsAreNamed) {
  struct DumpCase {
    const char* file;
    const char* long_text;
    const char* short_text;
    const char* microarchitecture;
  };
  const DumpCase cases[] = {
      {"intel/intel-030673-baytrail.txt",
       "Intel Atom/Celeron/Pentium Z3700/N2900 series B2/B3-step", "Intel Atom/Celeron/Pentium",
       "Bay Trail: Silvermont, 22 nm"},
      {"intel/intel-000F66-tulsa-es.txt", "Intel Xeon Dual-Core 7100 series A0/A1-step",
       "Intel Pentium D", "Tulsa: NetBurst, 65 nm"},
      {"amd/amd-720F61-cato.txt", "AMD A9-9820 Eight-Core APU (Cato)", "AMD A9-9820 APU",
       "Cato: Jaguar, 28 nm"},
  };
  for (const DumpCase& c : cases) {
    const CpuidDump dump = test::load_dump(c.file);
    const MachineFacts facts = default_facts(dump);
    const std::string standard = test::run_program_on(dump, facts, "/C");
    const std::string extended = test::run_program_on(dump, facts, "/E /C");
    if (kAdded) {
      EXPECT_EQ(test::line_after(standard, "CPU Vendor and Model: "), c.long_text) << c.file;
      EXPECT_EQ(test::run_program_on(dump, facts, "/S /C"), c.short_text) << c.file;
    }
    EXPECT_EQ(test::line_after(extended, "Microarchitecture   : "), c.microarchitecture) << c.file;
  }
}

// Dies sold again under new numbers: the corpus dump of each, and the same
// dump with the name string of the other product. The name-word rows give
// the refresh its own model text and code name; the die's first products
// keep the die's.
TEST(NameWordRows, RefreshesAreToldByTheirNameString) {
  struct RefreshCase {
    const char* file;
    const char* name;  // nullptr: the dump's own
    const char* long_text;
    const char* short_text;
    const char* codename;
  };
  const RefreshCase cases[] = {
      {"amd/amd-A40F41-rembrandt.txt", nullptr, "AMD Ryzen 5/7/9 6000 series 6/8-Core APU E1-rev.",
       "AMD Ryzen 3/5/7/9", "Rembrandt"},
      {"amd/amd-A40F41-rembrandt.txt", "AMD Ryzen 7 7735HS with Radeon Graphics",
       "AMD Ryzen 3/5/7/9 7035 series 4-8-Core APU", "AMD Ryzen 3/5/7/9", "Rembrandt-R"},
      {"amd/amd-A70F52-hawkpoint.txt", nullptr, "AMD Ryzen 5/7/9 8040/200 series 6/8-Core",
       "AMD Ryzen 5/7/9", "Hawk Point"},
      {"amd/amd-A70F52-hawkpoint.txt", "AMD Ryzen 7 8700G w/ Radeon 780M Graphics",
       "AMD Ryzen 5/7 8000G/8000F series 6/8-Core F2-rev.", "AMD Ryzen 5/7/9", "Phoenix"},
      {"amd/amd-A70F52-hawkpoint.txt", "AMD Ryzen 7 260 w/ Radeon 780M Graphics",
       "AMD Ryzen 5/7/9 8040/200 series 6/8-Core", "AMD Ryzen 5/7/9", "Hawk Point"},
      {"amd/amd-B20F40-strixpoint.txt", nullptr,
       "AMD Ryzen AI 7/9 300 series/Z2 Extreme 8-12-Core B0-rev.", "AMD Ryzen AI 7/9",
       "Strix Point"},
      {"amd/amd-B20F40-strixpoint.txt", "AMD Ryzen AI 9 465 w/ Radeon 880M",
       "AMD Ryzen AI 9 400 series 10/12-Core", "AMD Ryzen AI 9", "Gorgon Point"},
      {"amd/amd-B20F40-strixpoint.txt", "AMD Ryzen AI 9 HX 470 w/ Radeon 890M",
       "AMD Ryzen AI 9 400 series 10/12-Core", "AMD Ryzen AI 9", "Gorgon Point"},
  };
  for (const RefreshCase& c : cases) {
    CpuidDump dump = test::load_dump(c.file);
    if (c.name != nullptr) {
      dump = test::renamed(dump, c.name);
    }
    const MachineFacts facts = default_facts(dump);
    const std::string what = std::string(c.file) + " " + (c.name ? c.name : "");
    const std::string extended = test::run_program_on(dump, facts, "/E /C");
    const std::string micro = test::line_after(extended, "Microarchitecture   : ");
    EXPECT_EQ(micro.substr(0, micro.find(':')), c.codename) << what;
    if (kAdded) {
      EXPECT_EQ(test::line_after(test::run_program_on(dump, facts, "/C"), "CPU Vendor and Model: "),
                c.long_text)
          << what;
      EXPECT_EQ(test::run_program_on(dump, facts, "/S /C"), c.short_text) << what;
    }
  }
}

}  // namespace
}  // namespace tavrik
