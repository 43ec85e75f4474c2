// The walks over the leaf-2 registers and the leaf-4 entries, and the leaf-4
// size formula.
#include "detect/cache_walks.h"

#include <vector>

#include "detect/detect.h"
#include "machine.h"

namespace tavrik::test {
namespace {

std::vector<uint32_t> walk_leaf2(CpuidRegs regs) {
  Machine m(make_dump({{2, 0, regs}}));
  const Leaf2Registers registers = leaf2_registers(m.platform);
  return {registers.span().begin(), registers.span().end()};
}

TEST(Leaf2Registers, EdxEcxEbxEaxWithoutTheRepeatCount) {
  EXPECT_EQ(walk_leaf2({0x44332201, 0x33221100, 0x22110000, 0x11000000}),
            (std::vector<uint32_t>{0x11000000, 0x22110000, 0x33221100, 0x44332200}));
}

TEST(Leaf2Registers, SkipsRegistersWithBit31Set) {
  EXPECT_EQ(walk_leaf2({0x80FEFF01, 0x00000040, 0x80000043, 0xFFFFFFFF}),
            (std::vector<uint32_t>{0x00000040}));
  EXPECT_EQ(walk_leaf2({0x7FFFFF01, 0x80000000, 0x80000000, 0x80000000}),
            (std::vector<uint32_t>{0x7FFFFF00}));
}

TEST(Leaf2Registers, ExecutesLeafTwoOnceWhateverTheRepeatCount) {
  Machine m(make_dump({{2, 0, {0x00000003, 0, 0, 0x0000007D}}}));
  EXPECT_EQ(leaf2_registers(m.platform).count, 4u);
  EXPECT_TRUE(m.platform.misses().empty());
}

TEST(DeterministicCacheEntries, EachEntryUpToTypeZero) {
  Machine m(make_dump({{4, 0, {0x7C004121, 0x01C0003F, 63, 0}},
                       {4, 1, {0x7C00C322, 0x0040303F, 63, 0}},
                       {4, 2, {0x7C004140, 0x03C0003F, 1023, 0}},  // type 0: the end
                       {4, 3, {0x7C004163, 0x03C0003F, 8191, 0}}}));
  const CacheEntries list = deterministic_cache_entries(m.platform, 4);
  ASSERT_EQ(list.size(), 2u);
  // EBX: the ways (bits 22-31), partitions (12-21) and line size (0-11),
  // each plus 1.
  EXPECT_EQ(list.entries[0], (CacheEntry{0x21, 32, 2, false, 8, 1, 64}));
  // EAX bits 14-25 plus 1 processors share it; bit 9: fully associative.
  EXPECT_EQ(list.entries[1], (CacheEntry{0x22, 32, 4, true, 2, 4, 64}));
  EXPECT_EQ(list.entries[1].level(), 1);
  EXPECT_EQ(list.entries[1].type(), 2);
}

TEST(DeterministicCacheEntries, StopsAfter64SubleavesWithoutTypeZero) {
  CpuidDump dump;
  dump.processors.resize(1);
  for (uint32_t subleaf = 0; subleaf < 100; ++subleaf) {
    dump.processors[0].leaves[{4, subleaf}] = {0x121, 0x01C0003F, 63, 0};
  }
  Machine m(dump);
  EXPECT_EQ(deterministic_cache_entries(m.platform, 4).size(), 64u);

  // An L1 step on such a machine ends too, with 64 entries of 32 KB.
  dump.processors[0].leaves[{2, 0}] = {0x00FEFF01, 0, 0, 0};
  Machine l1(dump);
  l1.state.vendor = VendorId::intel;
  l1.state.cpuid_sign = 0x906A3;
  l1.state.max_std_leaf = 4;
  detect_l1_cache(l1.ctx);
  EXPECT_EQ(l1.state.l1_kb, 64u * 32u);
}

TEST(Leaf4CacheSize, WaysPartitionsLineSizeAndSets) {
  struct Case {
    uint32_t ebx;
    uint32_t ecx;
    uint64_t kb;
  };
  const Case cases[] = {
      {0x01C0003F, 63, 32},                         // 8 ways, 64-byte lines, 64 sets
      {0x02C0003F, 0x7FFF, 24576},                  // 12 ways, 32768 sets
      {0x0000003F, 14, 0},                          // 960 bytes truncate to 0 KB
      {0x0000F000 | 0x3F, 15, 16},                  // 16 partitions of 64 bytes, 16 sets
      {0xFFFFFFFF, 0xFFFFFFFF, uint64_t{1} << 54},  // every field at its widest
      {0xFFFFFFFF, 0x3FE, (uint64_t{1} << 32) * 1023 / 1024},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(leaf4_cache_size(c.ebx, c.ecx), c.kb) << std::hex << c.ebx << " " << c.ecx;
  }
  EXPECT_EQ(cache_field_kb(uint64_t{1} << 54), 0xFFFFFFFFu);
}

TEST(SignatureForms, ShortAndMasked) {
  ProcessorState s;
  s.cpuid_sign = 0xC00206A7;
  EXPECT_EQ(short_signature(s), 0x6A7u);
  EXPECT_EQ(masked_signature(s), 0x000206A7u);
  s.cpuid_sign = 0x00001532;
  EXPECT_EQ(short_signature(s), 0x532u);
  EXPECT_EQ(masked_signature(s), 0x00000532u);
}

}  // namespace
}  // namespace tavrik::test
