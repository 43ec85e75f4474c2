// The product class in a virtual machine, chosen again by the name string:
// the words the choice reads in name strings and model texts, the choice on
// guests of real and renamed hosts, and the machines it leaves alone.
#include <gtest/gtest.h>

#include <string>

#include "guest_dump.h"
#include "machine.h"
#include "model/name_words.h"

namespace tavrik {
namespace {

using Line = ProductLine;

struct NameCase {
  const char* name;
  Line line;
  uint32_t number;
  bool mobile;
};

TEST(NameWords, NameStringsGiveLineNumberAndForm) {
  const NameCase cases[] = {
      {"Intel(R) Core(TM) i5-2400 CPU @ 3.10GHz", Line::core_i5, 2400, false},
      {"Intel(R) Core(TM) i5-2400M CPU @ 2.30GHz", Line::core_i5, 2400, true},
      {"12th Gen Intel(R) Core(TM) i9-12900H", Line::core_i9, 12900, true},
      {"Intel(R) Core(TM)2 CPU         X6800  @ 2.93GHz", Line::core_2, 6800, false},
      {"Intel(R) Core(TM) Ultra 9 275HX", Line::core_ultra, 275, true},
      {"Intel(R) Core(TM) 7 251TE", Line::core_7, 251, false},
      {"Intel(R) Core(TM) Duo CPU      T2400  @ 1.83GHz", Line::none, 0, false},
      {"Intel(R) Xeon(R) Gold 6154 CPU @ 3.00GHz", Line::xeon, 6154, false},
      {"Intel(R) Xeon(TM) CPU 3.40GHz", Line::xeon, 0, false},
      {"Intel(R) Pentium(R) D CPU 2.80GHz", Line::pentium_d, 0, false},
      {"Intel(R) Pentium(R) 4 CPU 1700MHz", Line::pentium_4, 0, false},
      {"Intel(R) Pentium(R) III CPU family      1266MHz", Line::pentium, 0, false},
      {"Intel(R) Pentium(R) Gold G5400 CPU @ 3.70GHz", Line::pentium_gold, 5400, false},
      {"Intel(R) Celeron(R) CPU  N3150  @ 1.60GHz", Line::celeron, 3150, false},
      {"Intel(R) Atom(TM) CPU  230   @ 1.60GHz", Line::atom, 230, false},
      {"Genuine Intel(R) CPU             000  @ 3.20GHz", Line::none, 0, false},
      {"AMD Ryzen 7 1700X Eight-Core Processor", Line::ryzen_7, 1700, false},
      {"AMD Ryzen AI 9 HX 370 w/ Radeon 890M", Line::ryzen_ai, 370, false},
      {"AMD Ryzen Z1 Extreme", Line::ryzen_z, 0, false},
      {"AMD Ryzen Threadripper PRO 5995WX 64-Cores", Line::threadripper, 5995, false},
      {"AMD EPYC 7763 64-Core Processor", Line::epyc, 7763, false},
      {"AMD Phenom(tm) II X6 1055T Processor", Line::phenom, 1055, false},
      {"AMD Athlon(tm) 64 Processor 2800+", Line::athlon, 2800, false},
      {"AMD A10-7850K Radeon R7, 12 Compute Cores 4C+8G", Line::a_series, 7850, false},
      {"AMD C-50 Processor", Line::c_series, 50, false},
      {"AMD E2-3000M APU with Radeon(tm) HD Graphics", Line::e_series, 3000, true},
      {"AMD FX(tm)-8350 Eight-Core Processor", Line::fx, 8350, false},
      {"Hygon C86 3185  8-core Processor", Line::none, 0, false},
      {"", Line::none, 0, false},
  };
  for (const NameCase& c : cases) {
    const NameWords words = read_name_string(c.name);
    EXPECT_EQ(words.line, c.line) << c.name;
    EXPECT_EQ(words.number, c.number) << c.name;
    EXPECT_EQ(words.mobile, c.mobile) << c.name;
  }
}

struct TextCase {
  const char* text;
  std::initializer_list<Line> lines;
  std::initializer_list<uint32_t> stated;
  std::initializer_list<uint32_t> not_stated;
  bool mobile;
};

TEST(NameWords, ModelTextsListLinesNumbersAndForm) {
  const TextCase cases[] = {
      {"Core i5 Quad i5-2300/2400/2500 series D2-step",
       {Line::core_i5},
       {2310, 2400, 2550},
       {2600},
       false},
      {"Core i7 Quad i7-2600-2700K/2820QM-2960XM D2-step",
       {Line::core_i7},
       {2600, 2650, 2920},
       {2500, 2700 + 1},
       false},
      {"Core i5 Dual M i5-2400M/2500M series J1-step", {Line::core_i5}, {2410, 2520}, {2300}, true},
      {"Core i7/9 Hexa i7-8700/8800/i9-8900 series U0-step",
       {Line::core_i7, Line::core_i9},
       {8700, 8950},
       {8600},
       false},
      {"Core i3/i5/i7/i9/Core 3/5/7 100U",
       {Line::core_i3, Line::core_i9, Line::core_3, Line::core_7},
       {100},
       {},
       false},
      {"Core Ultra 5/7/9 200S/200HX series B0-step", {Line::core_ultra}, {275, 285}, {125}, false},
      {"Core 2 Duo M T5200-T5600/T7200-T7600 B2-step", {Line::core_2}, {5500, 7400}, {6800}, true},
      {"Pentium Dual-Core G600/G800 series Q0-step", {Line::pentium}, {620, 840}, {700}, false},
      {"Celeron/Pentium Gold G4900-G5620 Dual B0-step",
       {Line::celeron, Line::pentium_gold},
       {5400},
       {},
       false},
      {"Pentium 4 1700-3400 D1-step", {Line::pentium_4}, {2800}, {}, false},
      {"PentiumIII Xeon 500/550 C0-step", {Line::pentium, Line::xeon}, {500}, {}, false},
      {"Xeon Quad-Core E3-1200 series D2-step", {Line::xeon}, {1230}, {1300}, false},
      {"Opteron 4/8/12/16-Core 6200-series B2-rev", {Line::opteron}, {6274}, {3280}, false},
      {"Ryzen 3/5 7320U/7520U, Athlon 7120U/7220U A0-rev.",
       {Line::ryzen_3, Line::ryzen_5, Line::athlon},
       {7520},
       {},
       false},
      {"Ryzen AI 7/9 300 series/Z2 Extreme 8-12-Core B0-rev.",
       {Line::ryzen_ai, Line::ryzen_z},
       {370},
       {128, 465},
       false},
      {"EPYC 9005 series 8-128-Core C1-rev.", {Line::epyc}, {9005}, {128}, false},
      {"C-50/C-60 Dual-Core APU B0-rev.", {Line::c_series}, {50, 60}, {30}, false},
      {"E2-/A4-/A6-/A8-6000 series Quad-Core APU A1-rev.",
       {Line::e_series, Line::a_series},
       {6400},
       {},
       false},
      {"A10-/A12-/FX-9000 series Quad-Core APU A1-rev.",
       {Line::a_series, Line::fx},
       {9800},
       {},
       false},
      {"Athlon 64-M 2800+-3000+ CG-rev.", {Line::athlon}, {2900}, {}, true},
      {"4700S Desktop Kit Eight-Core H0-rev.", {}, {4700}, {}, false},
  };
  for (const TextCase& c : cases) {
    const TextWords words = read_model_text(c.text);
    uint64_t expected = 0;
    for (const Line line : c.lines) {
      EXPECT_TRUE(words.lists(line)) << c.text << ": line " << static_cast<int>(line);
      expected |= uint64_t{1} << static_cast<unsigned>(line);
    }
    if (c.lines.size() >= 1 && c.lines.size() <= 3) {
      EXPECT_EQ(words.lines, expected) << c.text;
    }
    for (const uint32_t n : c.stated) {
      EXPECT_TRUE(words.states(n)) << c.text << ": " << n;
    }
    for (const uint32_t n : c.not_stated) {
      EXPECT_FALSE(words.states(n)) << c.text << ": " << n;
    }
    EXPECT_EQ(words.mobile, c.mobile) << c.text;
  }
}

TEST(NameWords, NameWordRowsHoldWordsAndNumberPatterns) {
  EXPECT_TRUE(name_holds_words("AMD Ryzen 7 8840HS w/ Radeon 780M Graphics", "8x40/8x45"));
  EXPECT_TRUE(name_holds_words("AMD Ryzen 9 8945HS w/ Radeon 780M Graphics", "8x40/8x45"));
  EXPECT_FALSE(name_holds_words("AMD Ryzen 7 8700G w/ Radeon 780M Graphics", "8x40/8x45"));
  EXPECT_TRUE(name_holds_words("AMD Ryzen AI 9 465 w/ Radeon 880M", "AI 4x0/4x5"));
  EXPECT_FALSE(name_holds_words("AMD Ryzen AI 9 365 w/ Radeon 880M", "AI 4x0/4x5"));
  EXPECT_FALSE(name_holds_words("AMD Ryzen 5 7545U w/ Radeon 740M", "AI 4x0/4x5"));
  // A pattern holds for the whole number only.
  EXPECT_FALSE(name_holds_words("AMD Ryzen 9 88400", "8x40"));
  EXPECT_FALSE(name_holds_words("", "7x35"));
}

// ... and another signature, as leaf 1 and 0x80000001 state it.
CpuidDump resigned(CpuidDump dump, uint32_t signature) {
  for (DumpProcessor& p : dump.processors) {
    p.leaves[{1, 0}].eax = signature;
    if (p.leaves.count({0x80000001, 0}) != 0) {
      p.leaves[{0x80000001, 0}].eax = signature;
    }
  }
  return dump;
}

struct GuestCase {
  const char* host;
  const char* name;    // nullptr: the host's own
  uint32_t signature;  // 0: the host's own
  test::GuestShape shape;
  const char* long_text;
  const char* short_text;
};

std::string model_after(const std::string& report, const char* vendor) {
  return test::line_after(report, std::string("CPU Vendor and Model: ") + vendor);
}

// Guests whose refined row is another product or none: the row of the name
// string's line, number and form factor, or the first of those that tie.
TEST(GuestClass, GuestsTakeTheClassOfTheirNameString) {
  const char* kSandy = "intel/intel-0206A7-sandybridge.txt";
  const char* kSummit = "amd/amd-800F11-summitridge.txt";
  const GuestCase cases[] = {
      // Refined: Pentium Dual-Core G600/G800 (one core, no turbo).
      {kSandy,
       nullptr,
       0,
       {1, 1, 1},
       "Core i5 Quad i5-2300/2400/2500 series D2-step",
       "Core i5 Quad"},
      {kSandy,
       nullptr,
       0,
       {1, 2, 1},
       "Core i5 Quad i5-2300/2400/2500 series D2-step",
       "Core i5 Quad"},
      // The mobile i5: the Dual M row states 2400 too, and is the mobile one.
      {kSandy,
       "Intel(R) Core(TM) i5-2400M CPU @ 2.30GHz",
       0,
       {1, 2, 1},
       "Core i5 Dual M i5-2400M/2500M series J1-step",
       "Core i5 Dual M"},
      {kSandy,
       "Intel(R) Core(TM) i7-2600K CPU @ 3.40GHz",
       0,
       {2, 1, 1},
       "Core i7 Quad i7-2600-2700K/2820QM-2960XM D2-step",
       "Core i7 Quad"},
      // Refined: Core i5 Quad/Hexa (four cores without Hyper-Threading).
      {kSandy,
       "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz",
       0x000906EA,
       {1, 4, 1},
       "Core i7/9 Hexa i7-8700/8800/i9-8900 series U0-step",
       "Core i7/i9 Hexa"},
      // Refined: Ryzen 3 (four threads); no row of the refined class (one).
      {kSummit,
       nullptr,
       0,
       {1, 4, 1},
       "Ryzen 7 1700/1700X/1800X Eight-Core B1-rev.",
       "Ryzen 7 Eight-Core"},
      {kSummit,
       nullptr,
       0,
       {1, 1, 1},
       "Ryzen 7 1700/1700X/1800X Eight-Core B1-rev.",
       "Ryzen 7 Eight-Core"},
      // Two Ryzen 5 rows and no number to choose by: the first in table order.
      {kSummit,
       "AMD Ryzen 5 Processor",
       0,
       {1, 1, 1},
       "Ryzen 5 1400/1500X Quad-Core B1-rev.",
       "Ryzen 5 Quad-Core"},
      {kSummit,
       "AMD Ryzen 5 1600X Six-Core Processor",
       0,
       {1, 1, 1},
       "Ryzen 5 1600/1600X Six-Core B1-rev.",
       "Ryzen 5 Six-Core"},
      // Refined: the added table's Athlon 200U row (one thread).
      {kSummit,
       "AMD Ryzen 5 2400G with Radeon Vega Graphics",
       0x00810F10,
       {1, 1, 1},
       "Ryzen 5 2400G Quad-Core APU B0-rev.",
       "Ryzen 5 Quad-Core APU"},
      // No row of the name's line: the refined row stands.
      {kSummit,
       "AMD Opteron(tm) Processor 6274",
       0,
       {1, 4, 1},
       "Ryzen 3 1200/1300X Quad-Core B1-rev.",
       "Ryzen 3 Quad-Core"},
      // A refined row of the line that leaves out the name's number.
      {"intel/intel-0006F6-conroe.txt",
       nullptr,
       0,
       {1, 1, 1},
       "Core 2 Duo E6300-E6700/X6800 B2-step",
       "Core 2 Duo"},
      {"intel/intel-0106C2-diamondville.txt",
       nullptr,
       0,
       {1, 2, 1},
       "Atom 230/N270/N280/Z500-Z560 C0-step",
       "Atom"},
  };
  for (const GuestCase& c : cases) {
    CpuidDump host = test::load_dump(c.host);
    if (c.name != nullptr) {
      host = test::renamed(host, c.name);
    }
    if (c.signature != 0) {
      host = resigned(host, c.signature);
    }
    const CpuidDump guest = test::derive_guest(host, c.shape);
    const MachineFacts facts = default_facts(guest);
    const std::string what =
        std::string(c.host) + " " + (c.name ? c.name : "") + " -smp " + test::smp_text(c.shape);
    const char* vendor = c.host[0] == 'a' ? "AMD " : "Intel ";
    EXPECT_EQ(model_after(test::run_program_on(guest, facts, "/C"), vendor), c.long_text) << what;
    EXPECT_EQ(test::run_program_on(guest, facts, "/S /C"), std::string(vendor) + c.short_text)
        << what;
  }
}

// The choice is made in a virtual machine only: not without the hypervisor
// bit, and not in Hyper-V's root partition (a Windows host with
// virtualization-based security), whose partition may create partitions;
// a range that ends before that leaf, or another hypervisor's leaf, is no
// root partition.
TEST(GuestClass, OnlyGuestsChooseAgain) {
  const CpuidDump host = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  const CpuidDump guest = test::derive_guest(host, {1, 2, 1});
  const char* kRefined = "Pentium Dual-Core G600/G800 series Q0-step";
  const char* kChosen = "Core i5 Quad i5-2300/2400/2500 series D2-step";
  struct Case {
    const char* what;
    bool hypervisor_bit;
    bool hyperv;  // leaf 0x40000000 names Hyper-V, else the guest's KVM
    uint32_t highest;
    uint32_t privileges;  // leaf 0x40000003 EBX
    const char* text;
  };
  const Case cases[] = {
      {"KVM", true, false, 0x40000001, 0, kChosen},
      {"no hypervisor bit", false, false, 0x40000001, 0, kRefined},
      {"Hyper-V root partition", true, true, 0x4000000B, 0x2BFFF, kRefined},
      {"Hyper-V guest partition", true, true, 0x4000000B, 0x2BFFE, kChosen},
      {"a range short of the privileges leaf", true, true, 0x40000002, 0x2BFFF, kChosen},
      {"another hypervisor's bit 0 of 0x40000003", true, false, 0x40000010, 0x2BFFF, kChosen},
  };
  for (const Case& c : cases) {
    CpuidDump dump = guest;
    for (DumpProcessor& p : dump.processors) {
      CpuidRegs& leaf1 = p.leaves[{1, 0}];
      leaf1.ecx = c.hypervisor_bit ? leaf1.ecx | 0x80000000u : leaf1.ecx & ~0x80000000u;
      CpuidRegs& range = p.leaves[{0x40000000, 0}];
      range.eax = c.highest;
      if (c.hyperv) {
        range.ebx = 0x7263694D;  // "Microsoft Hv"
        range.ecx = 0x666F736F;
        range.edx = 0x76482074;
      }
      p.leaves[{0x40000003, 0}] = {0, c.privileges, 0, 0};
    }
    const std::string report = test::run_program_on(dump, default_facts(dump), "/C");
    EXPECT_EQ(model_after(report, "Intel "), c.text) << c.what;
  }
}

}  // namespace
}  // namespace tavrik
