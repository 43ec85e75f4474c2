// The AMD product-class rules: whole inputs, the class they give and the
// long-table row that class selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "machine.h"
#include "model/model.h"

namespace tavrik {
namespace {

using test::Leaf;
using test::make_dump;

constexpr uint8_t kKey1 = 1;  // the first Athlon MP chipset key opens
constexpr uint8_t kKey2 = 2;  // the second one opens

// A simulated machine whose two chipset keys open independently, and which
// records every key the rules ask for.
class ChipsetPlatform : public SimulatedPlatform {
 public:
  ChipsetPlatform(CpuidDump dump, uint8_t keys, MachineFacts facts = {})
      : SimulatedPlatform(std::move(dump), std::move(facts)), keys_(keys) {}

  bool registry_key_opens(const char* path) override {
    asked.emplace_back(path);
    if (std::strcmp(path, kAthlonMpKey1) == 0) {
      return (keys_ & kKey1) != 0;
    }
    if (std::strcmp(path, kAthlonMpKey2) == 0) {
      return (keys_ & kKey2) != 0;
    }
    return SimulatedPlatform::registry_key_opens(path);
  }

  std::vector<std::string> asked;

 private:
  uint8_t keys_;
};

struct ChipsetMachine {
  ChipsetMachine(CpuidDump dump, uint8_t keys, MachineFacts facts = {})
      : platform(std::move(dump), keys, std::move(facts)), ctx{state, OptionFlags{}, platform} {}
  ProcessorState state;
  ChipsetPlatform platform;
  RunContext ctx;
};

// Inputs not given are 0, no name text, an L2 of 256 KB, and no chipset key.
// For families 10h and later, `p` is the package type and `s` the brand
// selector 0xHHLL: HH goes into bits 11-15 of leaf 0x80000001 EBX and LL,
// the core count field, into leaf 0x80000008 ECX.
struct AmdCase {
  uint32_t sign;
  uint32_t l2 = 0x100;
  uint8_t brand_index = 0;
  uint32_t ext1_edx = 0;
  uint32_t ext1_ebx = 0;
  uint32_t p = 0;
  uint32_t s = 0;
  const char* name = "";
  uint32_t leaf_80000007_edx = 0;
  uint8_t keys = 0;
  uint32_t product_class;
  const char* text;  // the AMD long-table text of the refined key
};

constexpr uint32_t kMpCapable = 1u << 19;

#if TAVRIK32_RECENT_MODELS
constexpr const char* kUnclassedVermeerText = "Ryzen 5/7/9 5000 series 6/8/12/16-Core B0-rev.";
#else
constexpr const char* kUnclassedVermeerText = "-Unknown model-";
#endif

// Bits 6-11 (table index) or 6-14 (brand number) of leaf 0x80000001 EBX.
constexpr uint32_t brand_field(uint32_t value) {
  return value << 6;
}

std::string describe(const AmdCase& c) {
  char text[240];
  std::snprintf(text, sizeof text,
                "sign %08X l2 %X brand %02X ext1 edx %08X ebx %08X P %X S %04X name \"%s\" "
                "leaf 80000007 edx %X keys %u",
                static_cast<unsigned>(c.sign), static_cast<unsigned>(c.l2), unsigned{c.brand_index},
                static_cast<unsigned>(c.ext1_edx), static_cast<unsigned>(c.ext1_ebx),
                static_cast<unsigned>(c.p), static_cast<unsigned>(c.s), c.name,
                static_cast<unsigned>(c.leaf_80000007_edx), unsigned{c.keys});
  return text;
}

CpuidDump leaves_for(const AmdCase& c) {
  return make_dump({
      Leaf{0x80000007, 0, {0, 0, 0, c.leaf_80000007_edx}},
      Leaf{0x80000008, 0, {0, 0, c.s & 0xFF, 0}},
  });
}

void set_inputs(ProcessorState& s, const AmdCase& c) {
  s.vendor = VendorId::amd;
  s.cpuid_sign = c.sign;
  s.l2_kb = c.l2;
  s.brand_index = c.brand_index;
  s.ext1().edx = c.ext1_edx;
  s.ext1().ebx = c.ext1_ebx | c.p << 28 | ((c.s >> 8) & 0x1F) << 11;
  std::memcpy(s.cpu_name.data(), c.name, std::min(std::strlen(c.name), s.cpu_name.size()));
}

void expect_outcomes(std::initializer_list<AmdCase> cases) {
  for (const AmdCase& c : cases) {
    ChipsetMachine m(leaves_for(c), c.keys);
    set_inputs(m.state, c);
    refine_product_class(m.ctx);
    EXPECT_EQ(m.state.cpuid_sign & 0x0FFFFFFF, c.sign) << describe(c);
    EXPECT_EQ(m.state.cpuid_sign >> 28, c.product_class) << describe(c);
    EXPECT_STREQ(lookup_model_text(m.state, model_table_for(VendorId::amd, NameForm::long_form),
                                   NameForm::long_form),
                 c.text)
        << describe(c);
  }
}

TEST(AmdRefinement, K7) {
  expect_outcomes({
      {.sign = 0x00000681, .l2 = 0x40, .product_class = 8, .text = "Duron 1400/1600/1800"},
      {.sign = 0x00000681,
       .ext1_edx = kMpCapable,
       .product_class = 4,
       .text = "Sempron 2200+-2800+"},
      {.sign = 0x00000681,
       .ext1_edx = kMpCapable,
       .leaf_80000007_edx = 2,
       .product_class = 0,
       .text = "Athlon XP 1600+-2700+"},
      {.sign = 0x00000681,
       .ext1_edx = kMpCapable,
       .leaf_80000007_edx = 4,
       .product_class = 0,
       .text = "Athlon XP 1600+-2700+"},
      {.sign = 0x00000681, .product_class = 0, .text = "Athlon XP 1600+-2700+"},
      // The chipset of the dual-processor boards comes first, whatever the L2.
      {.sign = 0x00000681,
       .l2 = 0x40,
       .keys = kKey2,
       .product_class = 0xC,
       .text = "Athlon MP 2000+-2600+"},
      {.sign = 0x00000662, .keys = kKey1, .product_class = 0xC, .text = "Athlon MP 1500+-2100+"},
      {.sign = 0x000006A0,
       .keys = kKey1 | kKey2,
       .product_class = 0xC,
       .text = "Athlon MP 2600+/2800+"},
      {.sign = 0x00000661, .l2 = 0x40, .product_class = 8, .text = "Duron 800-1300"},
      // Model 6 is never a Sempron: the feature tests do not run for it.
      {.sign = 0x00000661,
       .ext1_edx = kMpCapable,
       .product_class = 0,
       .text = "Athlon 4 850-2100+"},
      {.sign = 0x00000671,
       .l2 = 0x40,
       .product_class = 0,
       .text = "Duron 900/950/1000/1100/1200/1300"},
      {.sign = 0x000006A0, .product_class = 0, .text = "Athlon XP 2000+-3200+"},
  });
}

TEST(AmdRefinement, Family0Fh) {
  expect_outcomes({
      // By the brand table index: bits 6-11 of leaf 0x80000001 EBX when the
      // 8-bit brand index is 0, else its bits 5-7 times 4.
      {.sign = 0x00020F42,
       .ext1_ebx = brand_field(0x0A),
       .product_class = 3,
       .text = "Turion 64 MT28-ML40/ML28-MT44 E5-rev."},
      {.sign = 0x00020FC2,
       .ext1_ebx = brand_field(0x23),
       .product_class = 4,
       .text = "Sempron 2500+-3400+ E6-rev."},
      {.sign = 0x00000F5A,
       .brand_index = 0x60,
       .product_class = 6,
       .text = "Opteron 140-150/240-250/840-850 CG-rev."},
      {.sign = 0x00000F5A,
       .brand_index = 0x64,
       .product_class = 6,
       .text = "Opteron 140-150/240-250/840-850 CG-rev."},
      {.sign = 0x00000F5A,
       .brand_index = 0x21,
       .product_class = 0,
       .text = "Athlon 64 FX51/FX53 CG-rev."},
      // The brand index wins over the EBX field when it is not 0.
      {.sign = 0x00000F5A,
       .brand_index = 0x21,
       .ext1_ebx = brand_field(0x0C),
       .product_class = 0,
       .text = "Athlon 64 FX51/FX53 CG-rev."},
      // By the brand number, from extended model 4 on.
      {.sign = 0x00060FF2,
       .ext1_ebx = brand_field(0x049),
       .product_class = 1,
       .text = "Athlon Neo MV-40 G2-rev."},
      {.sign = 0x00040F13,
       .ext1_ebx = brand_field(0x001),
       .product_class = 6,
       .text = "Opteron Dual-Core 2210-2224/8212-8224 F3-rev."},
      {.sign = 0x00060FC2,
       .ext1_ebx = brand_field(0x021),
       .product_class = 4,
       .text = "Sempron-M 3600+-4000+ G2-rev."},
      // The low two model bits choose the second list: 0x001 counts only
      // when they are 1, 0x00B only when they are not 0.
      {.sign = 0x00040F23,
       .ext1_ebx = brand_field(0x001),
       .product_class = 0,
       .text = "-Unknown model-"},
      {.sign = 0x00040F23,
       .ext1_ebx = brand_field(0x00B),
       .product_class = 6,
       .text = "-Unknown model-"},
      {.sign = 0x00040F40,
       .ext1_ebx = brand_field(0x00B),
       .product_class = 0,
       .text = "-Unknown model-"},
      {.sign = 0x00040F40,
       .ext1_ebx = brand_field(0x118),
       .product_class = 4,
       .text = "-Unknown model-"},
  });
}

TEST(AmdRefinement, Families10hTo14h) {
  expect_outcomes({
      {.sign = 0x00100F42,
       .p = 1,
       .s = 0x0003,
       .product_class = 6,
       .text = "Opteron Quad-Core 138x/2372-2393/8374-8393 C2-rev."},
      {.sign = 0x00100F42,
       .p = 1,
       .s = 0x0203,
       .product_class = 0xE,
       .text = "Phenom II X4 805-820/900-965/B93/B95 C2-rev."},
      {.sign = 0x00100F42,
       .p = 1,
       .s = 0x0402,
       .product_class = 0xD,
       .text = "Phenom II X3 700/705/710/720/B73/B75 C2-rev."},
      {.sign = 0x00100F42,
       .p = 1,
       .s = 0x0301,
       .product_class = 0,
       .text = "Athlon X2 5000+ C2-rev."},
      {.sign = 0x00100F42,
       .p = 0,
       .s = 0x0203,
       .product_class = 6,
       .text = "Opteron Quad-Core 138x/2372-2393/8374-8393 C2-rev."},
      {.sign = 0x00100F42, .p = 0, .s = 0x0105, .product_class = 7, .text = "-Unknown model-"},
      {.sign = 0x00100F42, .p = 3, .s = 0x1F1F, .product_class = 7, .text = "-Unknown model-"},
      {.sign = 0x00100F42,
       .p = 5,
       .s = 0x1F03,
       .product_class = 6,
       .text = "Opteron Quad-Core 138x/2372-2393/8374-8393 C2-rev."},
      {.sign = 0x00100F42, .p = 5, .s = 0x0005, .product_class = 7, .text = "-Unknown model-"},
      {.sign = 0x00100F42,
       .p = 6,
       .s = 0x0003,
       .product_class = 0,
       .text = "Athlon X2 5000+ C2-rev."},
      {.sign = 0x00100FA0,
       .p = 1,
       .s = 0x0005,
       .product_class = 0xF,
       .text = "Phenom II X6 1035T-1075T/1090T-BE/1100T-BE E0-rev."},
      {.sign = 0x00200F31,
       .p = 2,
       .s = 0x0001,
       .product_class = 3,
       .text = "Turion X2 Ultra RM70-77 ZM80-87 B1-rev."},
      {.sign = 0x00200F31,
       .p = 2,
       .s = 0x0201,
       .product_class = 0,
       .text = "Athlon X2-M QL-60/62/64 B1-rev."},
      {.sign = 0x00200F31,
       .p = 2,
       .s = 0x0401,
       .product_class = 4,
       .text = "Sempron SI-40/42/QI-46 X2 NI-52 B1-rev."},
      {.sign = 0x00200F31,
       .p = 1,
       .s = 0x0001,
       .product_class = 0,
       .text = "Athlon X2-M QL-60/62/64 B1-rev."},
      {.sign = 0x00300F10,
       .p = 1,
       .s = 0x0301,
       .product_class = 1,
       .text = "E2-3000M/A4-3300M series APU B0-rev."},
      {.sign = 0x00300F10,
       .p = 2,
       .s = 0x0C01,
       .product_class = 4,
       .text = "Sempron X2 100 series B0-rev."},
      {.sign = 0x00300F10,
       .p = 2,
       .s = 0x0401,
       .product_class = 0,
       .text = "Athlon II X2 200 series B0-rev."},
      {.sign = 0x00500F10,
       .p = 0,
       .s = 0x0200,
       .product_class = 1,
       .text = "C-50/C-60 Dual-Core APU B0-rev."},
      {.sign = 0x00500F10,
       .p = 1,
       .s = 0x0200,
       .product_class = 0,
       .text = "C-30 Single-Core APU B0-rev."},
  });
}

TEST(AmdRefinement, Families15hTo17h) {
  expect_outcomes({
      {.sign = 0x00600F12,
       .p = 1,
       .s = 7,
       .name = "AMD Opteron(TM) Processor 3280",
       .product_class = 5,
       .text = "Opteron Quad/Eight-Core 3200-series B2-rev"},
      {.sign = 0x00600F12,
       .p = 1,
       .s = 7,
       .name = "AMD FX(tm)-8150 Eight-Core Processor",
       .product_class = 0xE,
       .text = "FX-8100 series Eight-Core B2-rev."},
      {.sign = 0x00600F12,
       .p = 3,
       .s = 7,
       .product_class = 7,
       .text = "Opteron 4/8/12/16-Core 6200-series B2-rev"},
      {.sign = 0x00600F12,
       .p = 5,
       .s = 5,
       .product_class = 6,
       .text = "Opteron Six/Eight-Core 4200-series B2-rev"},
      {.sign = 0x00610F01,
       .p = 2,
       .s = 1,
       .name = "AMD Sempron(tm) X2 240 Processor",
       .product_class = 4,
       .text = "Sempron X2 240 Dual-Core B0-rev."},
      {.sign = 0x00610F01,
       .p = 2,
       .s = 1,
       .name = "AMD Athlon(tm) X2 340 Dual Core",
       .product_class = 0,
       .text = "Athlon X2/X4 340/730-750K Dual/Quad-Core B0-rev."},
      {.sign = 0x00610F01,
       .p = 2,
       .s = 3,
       .name = "AMD A10-5800K APU",
       .product_class = 0xE,
       .text = "A8-/A10-5000 series Quad-Core APU B0-rev."},
      // From model 0x30 on, package types 1 to 3 share one rule.
      {.sign = 0x00630F01,
       .p = 0,
       .s = 3,
       .product_class = 0xC,
       .text = "A8-/A10-/FX-7000 series Quad-Core APU A1-rev."},
      {.sign = 0x00630F01,
       .p = 1,
       .s = 3,
       .product_class = 0xE,
       .text = "A8-/A10-7000 series Quad-Core APU A1-rev."},
      {.sign = 0x00630F01,
       .p = 3,
       .s = 1,
       .product_class = 0xD,
       .text = "A4-/A6-7000 series Dual-Core APU A1-rev."},
      {.sign = 0x00630F01,
       .p = 2,
       .s = 3,
       .name = "AMD Athlon(tm) X4 860K",
       .product_class = 0,
       .text = "Athlon X2/X4 450/830-860K Dual/Quad-Core A1-rev."},
      {.sign = 0x00630F01,
       .p = 5,
       .s = 5,
       .product_class = 0,
       .text = "Athlon X2/X4 450/830-860K Dual/Quad-Core A1-rev."},
      {.sign = 0x00700F01,
       .p = 0,
       .s = 3,
       .name = "AMD Opteron(tm) X2150 APU",
       .product_class = 5,
       .text = "Opteron X1150/X2150 Quad-Core APU A1-rev."},
      {.sign = 0x00700F01,
       .p = 0,
       .s = 1,
       .product_class = 0xC,
       .text = "E1-2000/E2-3000 series Dual-Core APU A1-rev."},
      {.sign = 0x00700F01,
       .p = 1,
       .s = 3,
       .product_class = 0xB,
       .text = "Athlon 3000/5000 series Quad-Core APU A1-rev."},
      {.sign = 0x00800F11,
       .p = 2,
       .s = 7,
       .product_class = 0xC,
       .text = "Ryzen 5 1400/1500X Quad-Core B1-rev."},
      {.sign = 0x00800F11,
       .p = 2,
       .s = 0xF,
       .product_class = 0xE,
       .text = "Ryzen 7 1700/1700X/1800X Eight-Core B1-rev."},
      {.sign = 0x00800F11,
       .p = 7,
       .s = 0x3F,
       .product_class = 0xF,
       .text = "Threadripper 1900 series 8/12/16-Core B1-rev."},
      {.sign = 0x00800F11,
       .p = 0,
       .s = 3,
       .name = "AMD Athlon 3000G",
       .product_class = 0,
       .text = "-Unknown model-"},
      {.sign = 0x00810F10,
       .p = 2,
       .s = 3,
       .name = "AMD Athlon 200GE with Radeon Vega Graphics",
       .product_class = 4,
       .text = "Athlon 200GE/220GE/240GE Dual-Core APU B0-rev."},
      {.sign = 0x00810F10,
       .p = 0,
       .s = 3,
       .product_class = 1,
       .text = "Ryzen 3 2200U/2300U Dual/Quad-Core APU B0-rev."},
      // Family 18h and later have no rules. The AMD long model table has no row for the key;
      // the added table of recent processors, when it is built, names it.
      {.sign = 0x00A20F10, .p = 2, .s = 0xF, .product_class = 0, .text = kUnclassedVermeerText},
  });
}

TEST(AmdRefinement, ChipsetKeysAreAskedInOrderAndOnlyForK7) {
  struct KeyCase {
    uint32_t sign;
    uint8_t keys;
    std::vector<std::string> asked;
  };
  const KeyCase cases[] = {
      {0x00000681, kKey1, {kAthlonMpKey1}},
      {0x00000681, kKey2, {kAthlonMpKey1, kAthlonMpKey2}},
      {0x00000681, 0, {kAthlonMpKey1, kAthlonMpKey2}},
      {0x00000660, 0, {kAthlonMpKey1, kAthlonMpKey2}},
      {0x000006AF, 0, {kAthlonMpKey1, kAthlonMpKey2}},
      // Below family 6 model 6 and above the K7 models the registry is not
      // asked and no class is given.
      {0x0000065F, kKey1 | kKey2, {}},
      {0x00000583, kKey1 | kKey2, {}},
      {0x000006B0, kKey1 | kKey2, {}},
      {0x00000EFF, kKey1 | kKey2, {}},
      {0x00020F42, kKey1 | kKey2, {}},
  };
  for (const KeyCase& c : cases) {
    ChipsetMachine m(make_dump({}), c.keys);
    m.state.vendor = VendorId::amd;
    m.state.cpuid_sign = c.sign;
    m.state.l2_kb = 0x40;
    refine_product_class(m.ctx);
    EXPECT_EQ(m.platform.asked, c.asked) << std::hex << c.sign;
    const bool k7 = (c.sign & 0xFFFF) >= 0x660 && (c.sign & 0xFFFF) <= 0x6AF;
    if (!k7) {
      EXPECT_EQ(m.state.cpuid_sign, c.sign) << std::hex << c.sign;
    }
  }
}

// Leaf 0x80000008 is executed by the rules themselves, on the processor the
// thread is bound to.
TEST(AmdRefinement, LeavesRunOnTheBoundProcessor) {
  CpuidDump dump = make_dump({Leaf{0x80000008, 0, {0, 0, 3, 0}}}, 2);
  dump.processors[1].leaves[{0x80000008, 0}] = {0, 0, 7, 0};
  MachineFacts facts;
  facts.affinity = 3;
  facts.threads = 2;
  ChipsetMachine m(dump, 0, facts);
  ASSERT_NE(m.platform.set_thread_affinity_mask(2), 0u);
  m.state.vendor = VendorId::amd;
  m.state.cpuid_sign = 0x00800F11;
  m.state.ext1().ebx = 0x20000000;  // package type 2
  refine_product_class(m.ctx);
  EXPECT_EQ(m.state.cpuid_sign, 0xC0800F11u);
}

}  // namespace
}  // namespace tavrik
