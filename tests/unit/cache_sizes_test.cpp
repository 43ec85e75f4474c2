// The L1, L2 and L3 steps on hand-made machines: each case gives the vendor,
// the signature and the highest standard leaf as the earlier steps leave
// them, and the CPUID leaves the cache step executes itself.
#include <string>
#include <vector>

#include "detect/detect.h"
#include "machine.h"

namespace tavrik::test {
namespace {

struct CacheCase {
  const char* what;
  VendorId vendor;
  uint32_t sign;
  uint32_t max_std;
  std::vector<Leaf> leaves;
  uint32_t kb;
};

constexpr VendorId kIntel = VendorId::intel;
constexpr VendorId kAmd = VendorId::amd;

Leaf leaf2(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx) {
  return {2, 0, {eax, ebx, ecx, edx}};
}
Leaf leaf4(uint32_t subleaf, uint32_t eax, uint32_t ebx, uint32_t ecx) {
  return {4, subleaf, {eax, ebx, ecx, 0}};
}
Leaf ext_max(uint32_t max) {
  return {0x80000000, 0, {max, 0, 0, 0}};
}
Leaf ext5(uint32_t ecx, uint32_t edx) {
  return {0x80000005, 0, {0, 0, ecx, edx}};
}
Leaf ext6(uint32_t ecx, uint32_t edx) {
  return {0x80000006, 0, {0, 0, ecx, edx}};
}

// A 32 KB entry (8 ways, 64-byte lines, 64 sets) of the given kind byte.
Leaf entry32(uint32_t subleaf, uint32_t kind) {
  return leaf4(subleaf, kind, 0x01C0003F, 63);
}
// A 1024 KB entry (16 ways, 64-byte lines, 1024 sets).
Leaf entry1024(uint32_t subleaf, uint32_t kind) {
  return leaf4(subleaf, kind, 0x03C0003F, 1023);
}
// An 8192 KB entry (16 ways, 64-byte lines, 8192 sets).
Leaf entry8192(uint32_t subleaf, uint32_t kind) {
  return leaf4(subleaf, kind, 0x03C0003F, 8191);
}

struct Outcome {
  uint32_t kb;
  std::vector<std::pair<uint32_t, uint32_t>> misses;
};

Outcome run_step(const CacheCase& c, void (*step)(RunContext&), uint32_t ProcessorState::*field) {
  CpuidDump dump;
  dump.processors.resize(1);
  for (const Leaf& l : c.leaves) {
    dump.processors[0].leaves[{l.leaf, l.subleaf}] = l.regs;
  }
  Machine m(dump);
  m.state.vendor = c.vendor;
  m.state.cpuid_sign = c.sign;
  m.state.max_std_leaf = c.max_std;
  step(m.ctx);
  return {m.state.*field, m.platform.misses()};
}

bool asked(const Outcome& o, uint32_t leaf) {
  for (const auto& miss : o.misses) {
    if (miss.first == leaf) {
      return true;
    }
  }
  return false;
}

TEST(L1Cache, Cases) {
  const CacheCase cases[] = {
      {"Intel 0x47F", kIntel, 0x47F, 1, {}, 8},
      {"Intel 0x480", kIntel, 0x480, 1, {}, 16},
      {"Intel 0x52C", kIntel, 0x52C, 1, {}, 16},
      {"Intel 0x543", kIntel, 0x543, 1, {}, 32},
      {"Intel P24T, type bits ignored", kIntel, 0x1532, 1, {}, 32},
      {"0x06 and 0x0A in EDX", kIntel, 0x600, 2, {leaf2(1, 0, 0, 0x00000A06)}, 16},
      {"0x08 and 0x0C in EDX", kIntel, 0x600, 2, {leaf2(1, 0, 0, 0x000C0800)}, 32},
      {"0x66 and the trace cache 0x70", kIntel, 0x6D8, 2, {leaf2(1, 0, 0x70000066, 0)}, 20},
      {"one byte of every register",
       kIntel,
       0x6F6,
       2,
       {leaf2(0x00300001, 0x00000008, 0x0A000000, 0x00060000)},
       32 + 16 + 8 + 8},
      {"the repeat count is not a descriptor", kIntel, 0x6F6, 2, {leaf2(0x0000000A, 0, 0, 0)}, 0},
      {"bit 31 set: nothing from that register",
       kIntel,
       0x6F6,
       2,
       {leaf2(1, 0x80000006, 0x8000000A, 0x80000008)},
       0},
      {"0xFF: leaf 4 data and instruction",
       kIntel,
       0x906A3,
       4,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x121), entry32(1, 0x122), entry1024(2, 0x143)},
       64},
      {"0xFF: a unified L1 entry is not counted",
       kIntel,
       0x906A3,
       4,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x121), entry32(1, 0x123)},
       32},
      {"0xFF: earlier bytes of the value are dropped",
       kIntel,
       0x906A3,
       4,
       {leaf2(0, 0, 0, 0x0000FF0A), entry32(0, 0x121), entry32(1, 0x122)},
       64},
      {"0xFF: later registers still add",
       kIntel,
       0x906A3,
       4,
       {leaf2(0, 0, 0x00000030, 0x000000FF), entry32(0, 0x121), entry32(1, 0x122)},
       96},
      {"0xFF below leaf 4: the sum so far, no later byte",
       kIntel,
       0x6F6,
       3,
       {leaf2(0, 0, 0x00000008, 0x0006FF0A)},
       8 + 16},

      {"AMD 0x4DF", kAmd, 0x4DF, 1, {}, 8},
      {"AMD 0x4E0", kAmd, 0x4E0, 1, {}, 16},
      {"AMD 0x500", kAmd, 0x500, 1, {}, 24},
      {"AMD 0x510 extended",
       kAmd,
       0x510,
       1,
       {ext_max(0x80000005), ext5(0x40000000, 0x40000000)},
       128},
      {"AMD 0x510 without 0x80000005", kAmd, 0x510, 1, {ext_max(0x80000004)}, 0},
      {"AMD family 15h halves the instruction cache",
       kAmd,
       0x600F12,
       0xD,
       {ext_max(0x8000001E), ext5(0x10000000, 0x40000000)},
       16 + 32},
      {"AMD family 16h does not",
       kAmd,
       0x700F01,
       0xD,
       {ext_max(0x8000001E), ext5(0x20000000, 0x20000000)},
       64},
      {"AMD family 14h does not",
       kAmd,
       0x500F10,
       6,
       {ext_max(0x8000001B), ext5(0x20000000, 0x20000000)},
       64},

      {"Cyrix 0x48F", VendorId::cyrix, 0x48F, 1, {}, 0},
      {"Cyrix 0x490", VendorId::cyrix, 0x490, 1, {}, 16},
      {"Cyrix 0x600", VendorId::cyrix, 0x600, 1, {}, 64},
      {"Centaur 0x53F", VendorId::centaur, 0x53F, 1, {}, 0},
      {"Centaur 0x540", VendorId::centaur, 0x540, 1, {}, 64},
      {"Centaur 0x580 extended",
       VendorId::centaur,
       0x580,
       1,
       {ext_max(0x80000005), ext5(0x20000000, 0x20000000)},
       64},
      {"Rise 0x4FF", VendorId::rise, 0x4FF, 1, {}, 0},
      {"Rise 0x52F", VendorId::rise, 0x52F, 1, {}, 16},
      {"Rise 0x530", VendorId::rise, 0x530, 1, {}, 0},
      {"Transmeta 0x4FF", VendorId::transmeta, 0x4FF, 1, {}, 0},
      {"Transmeta 0x543 extended",
       VendorId::transmeta,
       0x543,
       1,
       {ext_max(0x80000006), ext5(0x40000000, 0x40000000)},
       128},
      {"not recognised", VendorId::unknown, 0x6F6, 2, {leaf2(1, 0, 0, 0x0A06)}, 0},
  };
  for (const CacheCase& c : cases) {
    EXPECT_EQ(run_step(c, detect_l1_cache, &ProcessorState::l1_kb).kb, c.kb) << c.what;
  }
}

TEST(L2Cache, Cases) {
  const CacheCase cases[] = {
      {"Intel 0x5xx", kIntel, 0x5FF, 1, {ext_max(0x80000008), ext6(0x01000000, 0)}, 0},
      // Skylake-SP to Rocket Lake keep 256 KB in 0x80000006: leaf 4 stands.
      {"Intel: leaf 4's level-2 size before the extended leaf's",
       kIntel,
       0x50654,
       0x16,
       {ext_max(0x80000008), ext6(0x01000000, 0), entry32(0, 0x121), entry1024(1, 0x143)},
       1024},
      {"Intel: the extended leaf where leaf 4 has no level-2 entry",
       kIntel,
       0x50654,
       0x16,
       {ext_max(0x80000008), ext6(0x01000000, 0), entry32(0, 0x121)},
       256},
      {"Intel family 6, leaf 2 holds the nibble 0x43",
       kIntel,
       0x6B1,
       2,
       {leaf2(1, 0, 0, 0x0C040843)},
       512},
      {"nibble 0x41", kIntel, 0x6B1, 2, {leaf2(1, 0, 0, 0x0C040841)}, 128},
      {"nibble 0x82", kIntel, 0x6B1, 2, {leaf2(1, 0, 0, 0x0C040882)}, 256},
      {"nibble 0x45", kIntel, 0x6B1, 2, {leaf2(1, 0, 0, 0x00000045)}, 2048},
      {"nibble 0x85", kIntel, 0x6B1, 2, {leaf2(1, 0, 0, 0x00000085)}, 2048},
      {"0x46 is no nibble descriptor", kIntel, 0x6B1, 2, {leaf2(1, 0, 0, 0x00000046)}, 0xFFFF},
      {"0x40 settles none; later registers are not read",
       kIntel,
       0x651,
       2,
       {leaf2(1, 0x0000007D, 0x00000043, 0x00000040)},
       0},
      {"0x43 in the second byte is not recognised",
       kIntel,
       0x6B1,
       2,
       {leaf2(1, 0, 0, 0x00004300)},
       0xFFFF},
      {"0x49 below family 0xF", kIntel, 0x6F6, 2, {leaf2(1, 0, 0, 0x00004900)}, 4096},
      {"0x49 ignored on family 0xF", kIntel, 0xF41, 2, {leaf2(1, 0, 0, 0x00004900)}, 0xFFFF},
      {"family 0xF: no nibble rule for 0x42",
       kIntel,
       0xF29,
       2,
       {leaf2(1, 0, 0, 0x00000042)},
       0xFFFF},
      {"family 0xF: 0x42, then 0x7B in a higher byte",
       kIntel,
       0xF29,
       2,
       {leaf2(1, 0, 0, 0x007B0042)},
       512},
      {"EDX is examined before EBX", kIntel, 0x6F6, 2, {leaf2(1, 0x0000007A, 0, 0x0000007D)}, 2048},
      {"the first settling value wins over later ones",
       kIntel,
       0x6F6,
       2,
       {leaf2(1, 0x00000087, 0x00000021, 0)},
       256},
      {"bit 31 set: nothing from that register",
       kIntel,
       0x6F6,
       2,
       {leaf2(1, 0, 0, 0x8000007D)},
       0xFFFF},
      {"0xFF: the level-2 entry of leaf 4",
       kIntel,
       0x906A3,
       4,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x121), entry32(1, 0x122), entry1024(2, 0x143),
        entry8192(3, 0x163)},
       1024},
      {"0xFF: a later level-2 entry replaces an earlier one",
       kIntel,
       0x906A3,
       4,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x143), entry1024(1, 0x143)},
       1024},
      {"0xFF twice without a level-2 entry",
       kIntel,
       0x906A3,
       4,
       {leaf2(0x0000FF01, 0, 0, 0x000000FF), entry32(0, 0x121)},
       0xFFFF},
      {"0xFF without a level-2 entry, then 0x7C",
       kIntel,
       0x906A3,
       4,
       {leaf2(1, 0, 0x0000007C, 0x000000FF), entry32(0, 0x121)},
       1024},
      {"0xFF below leaf 4",
       kIntel,
       0x6F6,
       3,
       {leaf2(1, 0, 0, 0x000000FF), entry1024(0, 0x143)},
       0xFFFF},
      {"Intel 0x80000006 first",
       kIntel,
       0x6F6,
       0xA,
       {ext_max(0x80000008), ext6(0x01006040, 0), leaf2(1, 0, 0, 0x0000007D)},
       256},
      {"Intel 0x80000006 with 0: leaf 2",
       kIntel,
       0x6F6,
       0xA,
       {ext_max(0x80000008), ext6(0, 0), leaf2(1, 0, 0, 0x0000007D)},
       2048},

      {"AMD 0x630 reports 1", kAmd, 0x630, 1, {ext_max(0x80000006), ext6(0x00010000, 0)}, 64},
      {"AMD 0x6A0", kAmd, 0x6A0, 1, {ext_max(0x80000008), ext6(0x02000000, 0)}, 512},
      {"AMD with 0", kAmd, 0x6A0, 1, {ext_max(0x80000008), ext6(0, 0)}, 0xFFFF},
      {"AMD without 0x80000006", kAmd, 0x6A0, 1, {ext_max(0x80000005), ext6(0x02000000, 0)}, 0},
      {"Centaur 0x678: bits 24-31",
       VendorId::centaur,
       0x678,
       1,
       {ext_max(0x80000006), ext6(0x40000000, 0)},
       64},
      {"Centaur 0x690: bits 16-31",
       VendorId::centaur,
       0x690,
       1,
       {ext_max(0x80000006), ext6(0x00400000, 0)},
       64},
      {"Centaur 0x65F", VendorId::centaur, 0x65F, 1, {ext_max(0x80000006), ext6(0x00400000, 0)}, 0},
      {"Centaur without 0x80000006", VendorId::centaur, 0x6A9, 1, {ext_max(0x80000005)}, 0xFFFF},
      {"Centaur with 0", VendorId::centaur, 0x6A9, 1, {ext_max(0x80000006), ext6(0, 0)}, 0xFFFF},
      {"Cyrix 0x64F", VendorId::cyrix, 0x64F, 1, {ext_max(0x80000006), ext6(0x01000000, 0)}, 0},
      {"Cyrix 0x650 without 0x80000006", VendorId::cyrix, 0x650, 1, {}, 0xFFFF},
      {"Cyrix 0x650", VendorId::cyrix, 0x650, 1, {ext_max(0x80000006), ext6(0x01000000, 0)}, 256},
      // The TM5800: the extended leaf's size below 0x650 too, where it gives one.
      {"Transmeta 0x543",
       VendorId::transmeta,
       0x543,
       1,
       {ext_max(0x80000006), ext6(0x02000000, 0)},
       512},
      {"Transmeta 0x543 without 0x80000006", VendorId::transmeta, 0x543, 1, {}, 0},
      {"Transmeta 0xF24",
       VendorId::transmeta,
       0xF24,
       1,
       {ext_max(0x80000006), ext6(0x04000000, 0)},
       1024},
      {"Transmeta 0xF24 with 0",
       VendorId::transmeta,
       0xF24,
       1,
       {ext_max(0x80000006), ext6(0, 0)},
       0xFFFF},
      {"Rise", VendorId::rise, 0x680, 1, {ext_max(0x80000006), ext6(0x01000000, 0)}, 0},
      {"not recognised",
       VendorId::unknown,
       0x6F6,
       1,
       {ext_max(0x80000006), ext6(0x01000000, 0)},
       0},
  };
  for (const CacheCase& c : cases) {
    EXPECT_EQ(run_step(c, detect_l2_cache, &ProcessorState::l2_kb).kb, c.kb) << c.what;
  }
}

TEST(L2Cache, LeafTwoIsNotReadWhenTheExtendedLeafGivesTheSize) {
  const CacheCase c = {"", kIntel, 0x6F6, 0xA, {ext_max(0x80000008), ext6(0x01000000, 0)}, 256};
  const Outcome o = run_step(c, detect_l2_cache, &ProcessorState::l2_kb);
  EXPECT_EQ(o.kb, 256u);
  EXPECT_FALSE(asked(o, 2));
}

TEST(L3Cache, Cases) {
  const CacheCase cases[] = {
      {"Intel 0x6F6", kIntel, 0x6F6, 0xA, {leaf2(1, 0, 0, 0x00000023)}, 0},
      {"family 0xF with 0x40", kIntel, 0xF29, 2, {leaf2(1, 0, 0, 0x00000040)}, 0},
      {"family 0xF with 0x23", kIntel, 0xF29, 2, {leaf2(1, 0, 0, 0x00002300)}, 1024},
      {"family 0xF with neither", kIntel, 0xF29, 2, {leaf2(1, 0, 0, 0x7B7A7000)}, 0xFFFF},
      {"0x40 settles before a later 0x23",
       kIntel,
       0xF68,
       4,
       {leaf2(1, 0, 0x00000023, 0x00000040)},
       0},
      {"0x49 with an extended model", kIntel, 0x106D1, 4, {leaf2(1, 0, 0, 0x00004900)}, 4096},
      {"0xEC", kIntel, 0x106D1, 4, {leaf2(1, 0, 0, 0x00EC0000)}, 24576},
      {"extended model without descriptor", kIntel, 0x1067A, 4, {leaf2(1, 0, 0, 0x7B7A7000)}, 0},
      {"0xFF: the level-3 entry of leaf 4",
       kIntel,
       0x206A7,
       0xD,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x121), entry1024(1, 0x143), entry8192(2, 0x163)},
       8192},
      {"0xFF without a level-3 entry, extended model",
       kIntel,
       0x206A7,
       0xD,
       {leaf2(0x00FEFF01, 0, 0, 0), entry32(0, 0x121), entry1024(1, 0x143)},
       0},
      {"0xFF below leaf 4, family 0xF",
       kIntel,
       0xF29,
       3,
       {leaf2(1, 0, 0, 0x000000FF), entry8192(0, 0x163)},
       0xFFFF},
      {"a 64 MB level-3 entry keeps its size",
       kIntel,
       0xA06F3,
       0x23,
       {leaf2(0x00FEFF01, 0, 0, 0), leaf4(0, 0x163, 0x03C0003F, 65535)},
       65536},
      {"a 105 MB level-3 entry keeps its size",
       kIntel,
       0x606A6,
       0x1B,
       {leaf2(0x00FEFF01, 0, 0, 0), leaf4(0, 0x163, 0x0380003F, 114687)},
       107520},

      {"AMD 0xEFF", kAmd, 0x6A0, 1, {ext_max(0x80000008), ext6(0, 12u << 18)}, 0},
      {"AMD 0 units", kAmd, 0xF4A, 1, {ext_max(0x80000008), ext6(0, 0)}, 0},
      {"AMD 12 units", kAmd, 0x100FA0, 6, {ext_max(0x8000001B), ext6(0, 12u << 18)}, 6144},
      {"AMD without 0x80000006", kAmd, 0xF4A, 1, {ext_max(0x80000005), ext6(0, 12u << 18)}, 0xFFFF},
      {"Cyrix", VendorId::cyrix, 0xF00, 2, {leaf2(1, 0, 0, 0x00000023)}, 0},
      {"Centaur", VendorId::centaur, 0x6FC, 0xA, {leaf2(1, 0, 0, 0x00000023)}, 0},
      {"Rise", VendorId::rise, 0xF00, 2, {leaf2(1, 0, 0, 0x00000023)}, 0},
      {"Transmeta", VendorId::transmeta, 0xF24, 2, {ext_max(0x80000006), ext6(0, 12u << 18)}, 0},
      {"not recognised", VendorId::unknown, 0xF00, 2, {leaf2(1, 0, 0, 0x00000023)}, 0},
  };
  for (const CacheCase& c : cases) {
    EXPECT_EQ(run_step(c, detect_l3_cache, &ProcessorState::l3_kb).kb, c.kb) << c.what;
  }
}

// Above 64 units of 512 KB the size counts only from family 17h on (masked
// signature 0x800F00); earlier families keep the bound of 64 units.
TEST(L3Cache, AmdUnitsByFamily) {
  struct Case {
    uint32_t sign;
    uint32_t units;
    uint32_t kb;
  };
  const Case cases[] = {
      {0x100FA0, 64, 32768},    {0x100FA0, 65, 0xFFFF},  {0x100FA0, 512, 0xFFFF},
      {0x700F01, 65, 0xFFFF},   {0x800F00, 65, 33280},   {0x800F11, 64, 32768},
      {0x800F11, 65, 33280},    {0x800F11, 512, 262144}, {0xA20F10, 64, 32768},
      {0xA20F10, 65, 33280},    {0xA20F10, 512, 262144}, {0xA20F10, 0x3FFF, 8388096},
      {0x30A20F10, 128, 65536},  // the product-class bits do not count
  };
  for (const Case& c : cases) {
    const CacheCase step = {
        "", kAmd, c.sign, 0x10, {ext_max(0x80000028), ext6(0, c.units << 18 | 0xFFFF)}, 0};
    EXPECT_EQ(run_step(step, detect_l3_cache, &ProcessorState::l3_kb).kb, c.kb)
        << std::hex << "signature " << c.sign << std::dec << ", " << c.units << " units";
  }
}

TEST(L3Cache, LeafTwoIsNotReadBelowFamilyF) {
  const CacheCase c = {"", kIntel, 0x6F6, 0xA, {}, 0};
  EXPECT_FALSE(asked(run_step(c, detect_l3_cache, &ProcessorState::l3_kb), 2));
}

}  // namespace
}  // namespace tavrik::test
