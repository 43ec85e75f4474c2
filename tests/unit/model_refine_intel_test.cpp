// The Intel product-class rules: whole inputs, the class they give and the
// long-table row that class selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "detect/clock.h"
#include "machine.h"
#include "model/model.h"

namespace tavrik {
namespace {

using test::Leaf;
using test::Machine;
using test::make_dump;

// Inputs not given are those of a plain single-core processor: no brand
// index, no name text, an L2 of 256 KB, no L3, leaves 5 and 6 all zero.
struct IntelCase {
  uint32_t sign;
  uint8_t cores = 1;
  uint8_t htt = 0;
  uint32_t l2 = 0x100;
  uint32_t l3 = 0;
  uint8_t brand_index = 0;
  const char* name = "";
  uint32_t leaf5_edx = 0;
  bool turbo = false;  // leaf 6 EAX bit 1
  uint32_t product_class;
  const char* text;  // the Intel long-table text of the refined key
};

std::string describe(const IntelCase& c) {
  char text[200];
  std::snprintf(text, sizeof text,
                "sign %08X cores %u htt %u l2 %X l3 %X brand %02X name \"%s\" leaf5 %08X turbo %d",
                static_cast<unsigned>(c.sign), unsigned{c.cores}, unsigned{c.htt},
                static_cast<unsigned>(c.l2), static_cast<unsigned>(c.l3), unsigned{c.brand_index},
                c.name, static_cast<unsigned>(c.leaf5_edx), c.turbo ? 1 : 0);
  return text;
}

CpuidDump leaves_for(const IntelCase& c) {
  return make_dump({
      Leaf{5, 0, {0, 0, 0, c.leaf5_edx}},
      Leaf{6, 0, {c.turbo ? 2u : 0u, 0, 0, 0}},
  });
}

void set_inputs(ProcessorState& s, const IntelCase& c) {
  s.vendor = VendorId::intel;
  s.cpuid_sign = c.sign;
  s.cores = c.cores;
  s.htt = c.htt;
  s.l2_kb = c.l2;
  s.l3_kb = c.l3;
  s.brand_index = c.brand_index;
  std::memcpy(s.cpu_name.data(), c.name, std::min(std::strlen(c.name), s.cpu_name.size()));
}

void expect_outcome(Machine& m, const IntelCase& c) {
  set_inputs(m.state, c);
  refine_product_class(m.ctx);
  // Only the class bits change.
  EXPECT_EQ(m.state.cpuid_sign & 0x0FFFFFFF, c.sign) << describe(c);
  EXPECT_EQ(m.state.cpuid_sign >> 28, c.product_class) << describe(c);
  EXPECT_STREQ(lookup_model_text(m.state, model_table_for(VendorId::intel, NameForm::long_form),
                                 NameForm::long_form),
               c.text)
      << describe(c);
}

void expect_outcomes(std::initializer_list<IntelCase> cases) {
  for (const IntelCase& c : cases) {
    Machine m(leaves_for(c));
    expect_outcome(m, c);
  }
}

TEST(IntelRefinement, SandyBridgeModel2A) {
  expect_outcomes({
      {.sign = 0x000206A7,
       .cores = 4,
       .htt = 1,
       .l3 = 0x2000,
       .product_class = 0xE,
       .text = "Core i7 Quad i7-2600-2700K/2820QM-2960XM D2-step"},
      {.sign = 0x000206A7,
       .cores = 4,
       .htt = 0,
       .l3 = 0x1800,
       .product_class = 0xD,
       .text = "Core i5 Quad i5-2300/2400/2500 series D2-step"},
      {.sign = 0x000206A7,
       .cores = 4,
       .htt = 1,
       .l3 = 0x1800,
       .product_class = 7,
       .text = "Core i7 Quad M i7-2600QM/2700QM series D2-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .l3 = 0xC00,
       .turbo = true,
       .product_class = 3,
       .text = "Core i5 Dual M i5-2400M/2500M series J1-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .l3 = 0x1000,
       .turbo = true,
       .product_class = 5,
       .text = "Core i7 Dual M i7-2600M series J1-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .htt = 1,
       .l3 = 0xC00,
       .product_class = 0xC,
       .text = "Core i3 Dual i3-2100/2300M series J1-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .htt = 0,
       .l3 = 0xC00,
       .product_class = 0,
       .text = "Pentium Dual-Core G600/G800 series Q0-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .htt = 0,
       .l3 = 0x800,
       .product_class = 1,
       .text = "Pentium Dual-Core M (B)900 series Q0-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .name = "Intel(R) Celeron(R) CPU G540",
       .product_class = 9,
       .text = "Celeron Dual-Core (B)800/G500 series Q0-step"},
      {.sign = 0x000206A7,
       .cores = 1,
       .name = "Intel(R) Celeron(R) CPU G440",
       .product_class = 8,
       .text = "Celeron 787/797/B710/B720/G440/G460/G465 J1-step"},
      // The Xeon rule keeps bit 29 of the class it finds. With 4 cores, no
      // L3 and no Hyper-Threading the class is 0xD before it, so the result
      // is 4; an L3 of 8 MB or Hyper-Threading keeps bit 29 set.
      {.sign = 0x000206A7,
       .cores = 4,
       .name = "Intel(R) Xeon(R) CPU E3-1220",
       .product_class = 4,
       .text = "Xeon Dual-Core E3-1200 series D2-step"},
      {.sign = 0x000206A7,
       .cores = 4,
       .l3 = 0x2000,
       .name = "Intel(R) Xeon(R) CPU E3-1220",
       .product_class = 6,
       .text = "Xeon Quad-Core E3-1200 series D2-step"},
      {.sign = 0x000206A7,
       .cores = 4,
       .htt = 1,
       .name = "Intel(R) Xeon(R) CPU E3-1230",
       .product_class = 6,
       .text = "Xeon Quad-Core E3-1200 series D2-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .l3 = 0x1000,
       .name = "Intel(R) Xeon(R) CPU E3-1220L",
       .turbo = true,
       .product_class = 4,
       .text = "Xeon Dual-Core E3-1200 series D2-step"},
      {.sign = 0x000206A7,
       .cores = 2,
       .l3 = 0xC00,
       .name = "Intel(R) Xeon(R) CPU E3-1220L",
       .turbo = true,
       .product_class = 6,
       .text = "Xeon Quad-Core E3-1200 series D2-step"},
  });
}

TEST(IntelRefinement, WestmereModel25) {
  MachineFacts failed_clock;
  failed_clock.frequency_query_fails = true;
  const IntelCase cases[] = {
      {.sign = 0x00020652,
       .cores = 2,
       .htt = 0,
       .l3 = 0xC00,
       .product_class = 3,
       .text = "Pentium Dual-Core P6000/G6950 C2-step"},
      {.sign = 0x00020652,
       .cores = 2,
       .htt = 1,
       .l3 = 0xC00,
       .product_class = 1,
       .text = "Core i3 Dual M i3-330E/330M/350M C2-step"},
      {.sign = 0x00020652,
       .cores = 2,
       .l3 = 0xC00,
       .turbo = true,
       .product_class = 2,
       .text = "Core i5 Dual M i5-430M/520E/520M/540M C2-step"},
      {.sign = 0x00020652,
       .cores = 2,
       .l3 = 0x1000,
       .product_class = 9,
       .text = "Core i3 Dual i3-530/540 C2-step"},
      // A failed clock measurement reads as 0 MHz.
      {.sign = 0x00020652,
       .cores = 2,
       .l3 = 0x1000,
       .turbo = true,
       .product_class = 5,
       .text = "Core i7 Dual M i7-610E/620E/620M/640M C2-step"},
      {.sign = 0x00020652,
       .cores = 2,
       .l3 = 0x1000,
       .name = "Intel(R) Celeron(R) CPU P4500",
       .turbo = true,
       .product_class = 8,
       .text = "Celeron Dual-Core M P4500/P4505 C2-step"},
  };
  for (const IntelCase& c : cases) {
    Machine m(leaves_for(c), failed_clock);
    expect_outcome(m, c);
  }
}

// The clock decides between the desktop Core i5 and the mobile Core i7 of
// model 0x25 (0xC4E is 3150 MHz).
TEST(IntelRefinement, WestmereModel25ByClock) {
  const IntelCase measured = {
      .sign = 0x00020652, .cores = 2, .l3 = 0x1000, .turbo = true, .product_class = 0, .text = ""};
  for (const auto& [khz, product_class] : {std::pair{2660000u, 5u}, std::pair{3200000u, 0xCu}}) {
    MachineFacts facts;
    facts.clock_khz = khz;
    Machine m(leaves_for(measured), facts);
    set_inputs(m.state, measured);
    refine_product_class(m.ctx);
    EXPECT_EQ(m.state.cpuid_sign >> 28, product_class) << khz << " kHz";
    EXPECT_EQ(m.state.speed_mhz, khz / 1000);
  }
}

TEST(IntelRefinement, CoreAndCore2) {
  expect_outcomes({
      {.sign = 0x000006F6,
       .cores = 2,
       .l2 = 0x1000,
       .product_class = 0xC,
       .text = "Core 2 Duo E6300-E6700/X6800 B2-step"},
      {.sign = 0x000006F6,
       .cores = 2,
       .l2 = 0x1000,
       .leaf5_edx = 0x2220,
       .product_class = 0,
       .text = "Core 2 Duo M T5200-T5600/T7200-T7600 B2-step"},
      {.sign = 0x000006F2,
       .cores = 2,
       .l2 = 0x400,
       .product_class = 3,
       .text = "Pentium Dual-Core E2140/E2160 L2-step"},
      {.sign = 0x000006FD,
       .cores = 2,
       .name = "Intel(R) Celeron(R) CPU E1200",
       .product_class = 8,
       .text = "Celeron Dual-Core E1200-E1600/T1400-T1700 M0-step"},
      {.sign = 0x000006EC,
       .cores = 2,
       .l2 = 0x400,
       .product_class = 1,
       .text = "Pentium Dual-Core M T2060/T2080/T2130 D0-step"},
      {.sign = 0x0001067A,
       .cores = 2,
       .l2 = 0xC00,
       .product_class = 0xC,
       .text = "Core 2 Duo E7400-E7600/E8400/E8500/E8600 E0-step"},
      {.sign = 0x0001067A,
       .cores = 2,
       .l2 = 0x800,
       .product_class = 3,
       .text = "Pentium Dual-Core E2210-E5500/E6300-E6700 R0-step"},
      {.sign = 0x0001067A,
       .cores = 2,
       .l2 = 0x400,
       .leaf5_edx = 0x00100000,
       .product_class = 1,
       .text = "Pentium Dual-Core M T4200/T4300/T4400 R0-step"},
      {.sign = 0x0001067A,
       .cores = 4,
       .l2 = 0x1800,
       .product_class = 0xE,
       .text = "Core 2 Quad Q8200-Q8400/Q9400-Q9650 E0-step"},
      {.sign = 0x0001067A,
       .cores = 4,
       .l2 = 0x1800,
       .leaf5_edx = 0x00100000,
       .product_class = 2,
       .text = "Core 2 Quad M Q9000/Q9100/QX9300 E0-step"},
      {.sign = 0x00010661,
       .l2 = 0x200,
       .name = "Intel(R) Celeron(R) CPU 420",
       .product_class = 2,
       .text = "Celeron 220/420/430/440/450 A1-step"},
      {.sign = 0x00010661,
       .l2 = 0x400,
       .name = "Intel(R) Celeron(R) CPU 540",
       .product_class = 8,
       .text = "Celeron M 520/530/540/550/560/570 A1-step"},
  });
}

TEST(IntelRefinement, CoreIGenerations) {
  expect_outcomes({
      {.sign = 0x000106E5,
       .cores = 4,
       .htt = 0,
       .product_class = 8,
       .text = "Core i5 Quad i5-750S/750/760 B1-step"},
      {.sign = 0x000106E5,
       .cores = 4,
       .htt = 1,
       .leaf5_edx = 0x20,
       .product_class = 0xE,
       .text = "Core i7 Quad i7-860S/860/870S/870/875K/880 B1-step"},
      {.sign = 0x000106E5,
       .cores = 4,
       .htt = 1,
       .product_class = 2,
       .text = "Core i7 Quad M i7-720QM-840QM/920XM/940XM B1-step"},
      {.sign = 0x00050654,
       .cores = 8,
       .product_class = 0xE,
       .text = "Core i7 Hex/Octa-Core 7800X/9800X series M0-step"},
      {.sign = 0x00050654,
       .cores = 10,
       .product_class = 0xF,
       .text = "Core i9 10-18-Core 7900X/9900X series M0-step"},
      {.sign = 0x000906EA,
       .cores = 6,
       .htt = 1,
       .l3 = 0x3000,
       .product_class = 0xE,
       .text = "Core i7/9 Hexa i7-8700/8800/i9-8900 series U0-step"},
      {.sign = 0x000906EA,
       .cores = 6,
       .htt = 0,
       .l3 = 0x2400,
       .turbo = true,
       .product_class = 0xD,
       .text = "Core i5 Quad/Hexa i5-8300/8400-8600 series U0-step"},
      {.sign = 0x000906EA,
       .cores = 6,
       .l3 = 0x2000,
       .product_class = 0xC,
       .text = "Core i3 Quad i3-8100/8300 series U0-step"},
      {.sign = 0x000906EA,
       .cores = 2,
       .name = "Intel(R) Pentium(R) Gold G5400",
       .product_class = 0,
       .text = "Pentium Dual-Core G5400/G5500/G5600 series U0-step"},
      // Six cores without Hyper-Threading and a Xeon name: class 0xD turned
      // 4 by the Xeon rule, a key that only the added table names.
      {.sign = 0x000906EA,
       .cores = 6,
       .htt = 0,
       .l3 = 0x3000,
       .name = "Intel(R) Xeon(R) E-2226G CPU @ 3.40GHz",
       .turbo = true,
       .product_class = 4,
       .text = TAVRIK32_RECENT_MODELS ? "Xeon Hexa-Core E-2100/E-2200 series U0-step"
                                      : "-Unknown model-"},
      {.sign = 0x000306D4,
       .cores = 2,
       .l3 = 0xC00,
       .product_class = 0xC,
       .text = "Core i3 Dual M i3-5000U/5100U series F0-step"},
      {.sign = 0x000306D4,
       .cores = 2,
       .l3 = 0x800,
       .product_class = 1,
       .text = "Pentium Dual-Core M 3800U series E0/F0-step"},
      {.sign = 0x000806EA,
       .cores = 4,
       .l3 = 0x2000,
       .product_class = 5,
       .text = "Core i7 Quad M i7-8500U/8600U series Y0-step"},
      {.sign = 0x000806EA,
       .cores = 2,
       .l3 = 0x800,
       .product_class = 1,
       .text = "Pentium Dual-Core M 4400U series Y0-step"},
      {.sign = 0x000906E9,
       .cores = 2,
       .name = "Intel(R) Pentium(R) CPU G4560",
       .product_class = 0,
       .text = "Pentium Dual-Core G4500/G4600 series S0-step"},
  });
}

TEST(IntelRefinement, PentiumIIIAndPentium4) {
  expect_outcomes({
      {.sign = 0x00000672, .l2 = 0x200, .product_class = 0, .text = "PentiumIII 450/500 B0-step"},
      {.sign = 0x00000672, .l2 = 0x400, .product_class = 4, .text = "PentiumIII Xeon 500 B0-step"},
      {.sign = 0x00000683,
       .brand_index = 3,
       .product_class = 4,
       .text = "PentiumIII Xeon 600/667/733/800/866/933 B0-step"},
      {.sign = 0x00000683,
       .l2 = 0x80,
       .brand_index = 3,
       .product_class = 0xC,
       .text = "-Unknown model-"},
      {.sign = 0x000006B1,
       .brand_index = 3,
       .product_class = 8,
       .text = "Celeron-T 1000-1400 (or 650-1200 mobile) A1-step"},
      {.sign = 0x000006B1,
       .brand_index = 4,
       .product_class = 0,
       .text = "PentiumIII-T 1000-1400 (700-1200 mobile) A1-step"},
      {.sign = 0x00000F29,
       .brand_index = 0x0B,
       .product_class = 4,
       .text = "Xeon 1800-3066 D1-step"},
      {.sign = 0x00000F29,
       .l2 = 0x80,
       .brand_index = 0x0A,
       .product_class = 8,
       .text = "Celeron 4 1700-2800 D1-step"},
      {.sign = 0x00000F29,
       .brand_index = 9,
       .product_class = 0,
       .text = "Pentium 4 1700-3400 D1-step"},
      {.sign = 0x00000F64,
       .cores = 2,
       .product_class = 0xC,
       .text = "Pentium D 915/925/930/940/945/950/960/965E C1-step"},
  });
}

// All comparisons are unsigned and include the class: once a class bit is
// set, V is above 0x6B0 and 0xF00, so the routing goes on to the Celeron
// test instead of ending.
TEST(IntelRefinement, ClassBitsMakeVCompareHigh) {
  expect_outcomes({
      // Class 4 from the Pentium III Xeon step, then Celeron: 0xC.
      {.sign = 0x00000672,
       .l2 = 0x400,
       .name = "Celeron",
       .product_class = 0xC,
       .text = "-Unknown model-"},
      // Class 8 from the small L2, then two cores: 0xC.
      {.sign = 0x000006B1,
       .cores = 2,
       .l2 = 0x80,
       .brand_index = 3,
       .product_class = 0xC,
       .text = "-Unknown model-"},
  });
}

TEST(IntelRefinement, BelowTheEntrySignatureNothingChanges) {
  expect_outcomes({
      {.sign = 0x00000633,
       .cores = 4,
       .htt = 1,
       .l2 = 0,
       .brand_index = 0x0B,
       .name = "Intel(R) Celeron(R) Xeon(R)",
       .turbo = true,
       .product_class = 0,
       .text = "PentiumII 233/266/300 C0-step"},
      {.sign = 0x0000064F,
       .l2 = 0x80,
       .brand_index = 0x0A,
       .product_class = 0,
       .text = "-Unknown model-"},
  });
}

// The entry test leaves out the processor-type bits: OverDrive processors
// (type 1) and second processors of a dual system (type 2) of families 4
// and 5, which have no L2 of their own, keep class 0 and their rows.
TEST(IntelRefinement, ProcessorTypeBitsDoNotPassTheEntryTest) {
  expect_outcomes({
      {.sign = 0x00001532,
       .l2 = 0,
       .product_class = 0,
       .text = "Pentium 83 overdrive (P24T) for 486"},
      {.sign = 0x0000252C,
       .l2 = 0,
       .product_class = 0,
       .text = "Pentium 100/120/133/150/166/200 (P54) C0-step"},
      {.sign = 0x00001543,
       .l2 = 0,
       .brand_index = 0x0B,
       .product_class = 0,
       .text = "Pentium MMX 180/200 overdrive (P55) B1-step"},
      {.sign = 0x00001632, .l2 = 0x80, .product_class = 0, .text = "PentiumPro overdrive with MMX"},
      // From family 6 model 5 on the type bits pass the entry test, and the
      // later steps compare the whole V: the second processor of a dual
      // Pentium III 0x672 with 1 MB L2 is not 0x670 at the Xeon step.
      {.sign = 0x00002652, .l2 = 0x80, .product_class = 8, .text = "Celeron 266/300 B0-step"},
      {.sign = 0x00002672, .l2 = 0x400, .product_class = 0, .text = "PentiumIII 450/500 B0-step"},
  });
}

// Leaves 5 and 6 are executed by the rules themselves, on the processor the
// thread is bound to.
TEST(IntelRefinement, LeavesRunOnTheBoundProcessor) {
  const IntelCase c = {.sign = 0x000206A7,
                       .cores = 2,
                       .l3 = 0xC00,
                       .product_class = 3,
                       .text = "Core i5 Dual M i5-2400M/2500M series J1-step"};
  CpuidDump dump = make_dump({Leaf{6, 0, {0, 0, 0, 0}}}, 2);
  dump.processors[1].leaves[{6, 0}] = {2, 0, 0, 0};  // turbo on processor 1 only
  MachineFacts facts;
  facts.affinity = 3;
  facts.threads = 2;
  Machine m(dump, facts);
  ASSERT_NE(m.platform.set_thread_affinity_mask(2), 0u);
  expect_outcome(m, c);
}

TEST(ProductClass, OtherVendorsAreLeftAlone) {
  for (const VendorId vendor : {VendorId::unknown, VendorId::cyrix, VendorId::centaur,
                                VendorId::rise, VendorId::transmeta}) {
    Machine m(make_dump({}));
    m.state.vendor = vendor;
    m.state.cpuid_sign = 0x000006F6;
    m.state.cores = 4;
    m.state.l2_kb = 0x80;
    m.state.brand_index = 0x0B;
    refine_product_class(m.ctx);
    EXPECT_EQ(m.state.cpuid_sign, 0x000006F6u) << "vendor " << static_cast<int>(vendor);
    EXPECT_TRUE(m.platform.misses().empty()) << "vendor " << static_cast<int>(vendor);
  }
}

}  // namespace
}  // namespace tavrik
