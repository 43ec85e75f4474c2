// The feature-flag vocabulary: the table of every CPUID feature bit the
// program knows (feature_flag_table.h), the leaves its rows read, and the
// rows that the program's own rules test, found by name when the program is
// built.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/feature_flag_table.h"
#include "core/feature_flag_types.h"

namespace tavrik {

// Every row, in the table's order.
std::span<const FeatureFlag> feature_flags();

// The leaves the rows read, each once, in ascending order of leaf and
// subleaf.
inline constexpr size_t kFlagLeafCount = std::size(flag_rows::kFlagLeaves);
std::span<const FlagLeaf> flag_leaves();

// The row of a name, or of a name a row had before it took the kernel's
// (kFlagAliases); nullptr when the table has none.
const FeatureFlag* find_feature_flag(const char* name);

// The place of a leaf in flag_leaves(); kFlagLeafCount for a leaf the table
// does not read.
constexpr size_t flag_leaf_index(FlagLeaf at) {
  for (size_t i = 0; i < kFlagLeafCount; ++i) {
    if (flag_rows::kFlagLeaves[i] == at) {
      return i;
    }
  }
  return kFlagLeafCount;
}

// The registers of every leaf the table reads, in the order of
// flag_leaves(); a leaf that was not read holds zeros.
struct FeatureLeaves {
  std::array<CpuidRegs, kFlagLeafCount> regs = {};

  // Zeros for a leaf the table does not read.
  const CpuidRegs& operator[](FlagLeaf at) const;
  // A leaf the table does not read is not kept.
  void store(FlagLeaf at, const CpuidRegs& value);

  // The leaves the CPUID snapshot reads, by their place in the list.
  template <uint32_t Leaf, uint32_t Subleaf = 0>
  CpuidRegs& leaf() {
    constexpr size_t i = flag_leaf_index({Leaf, Subleaf});
    static_assert(i < kFlagLeafCount, "the feature-flag table reads no such leaf");
    return regs[i];
  }
  template <uint32_t Leaf, uint32_t Subleaf = 0>
  const CpuidRegs& leaf() const {
    return const_cast<FeatureLeaves&>(*this).leaf<Leaf, Subleaf>();
  }
};

// Whether the row's bit is set in the leaves.
bool flag_set(const FeatureLeaves& leaves, const FeatureFlag& flag);

// Whether the row's bit is set in one leaf's registers (the row's leaf).
constexpr bool bit_set(const CpuidRegs& regs, const FeatureFlag& flag) {
  return ((register_of(regs, flag.reg) >> flag.bit) & 1) != 0;
}

// The row of a name, when the program is built: a name the table lacks
// stops the build.
consteval FeatureFlag flag_named(std::string_view name) {
  for (const FeatureFlag& row : flag_rows::kFeatureFlagTable) {
    if (name == row.name) {
      return row;
    }
  }
  throw "the feature-flag table has no row of this name";
}

// The rows that the program's rules test: the report features, the x86-64
// levels, the topology and the extended facts.
namespace flag {
// Leaf 1 EDX.
inline constexpr FeatureFlag kFpu = flag_named("fpu");
inline constexpr FeatureFlag kVme = flag_named("vme");
inline constexpr FeatureFlag kTsc = flag_named("tsc");
inline constexpr FeatureFlag kCx8 = flag_named("cx8");
inline constexpr FeatureFlag kCmov = flag_named("cmov");
inline constexpr FeatureFlag kSerialNumber = flag_named("pn");
inline constexpr FeatureFlag kMmx = flag_named("mmx");
inline constexpr FeatureFlag kFxsr = flag_named("fxsr");
inline constexpr FeatureFlag kSse = flag_named("sse");
inline constexpr FeatureFlag kSse2 = flag_named("sse2");
inline constexpr FeatureFlag kHtt = flag_named("ht");
// 0x80000001 EDX.
inline constexpr FeatureFlag kMpCapable = flag_named("mp");
inline constexpr FeatureFlag kExecuteDisable = flag_named("nx");
inline constexpr FeatureFlag kLm = flag_named("lm");
inline constexpr FeatureFlag k3dNow = flag_named("3dnow");
// Leaf 1 ECX.
inline constexpr FeatureFlag kPni = flag_named("pni");
inline constexpr FeatureFlag kVmx = flag_named("vmx");
inline constexpr FeatureFlag kEist = flag_named("est");
inline constexpr FeatureFlag kSsse3 = flag_named("ssse3");
inline constexpr FeatureFlag kFma = flag_named("fma");
inline constexpr FeatureFlag kCx16 = flag_named("cx16");
inline constexpr FeatureFlag kSse41 = flag_named("sse4_1");
inline constexpr FeatureFlag kSse42 = flag_named("sse4_2");
inline constexpr FeatureFlag kMovbe = flag_named("movbe");
inline constexpr FeatureFlag kPopcnt = flag_named("popcnt");
inline constexpr FeatureFlag kAes = flag_named("aes");
inline constexpr FeatureFlag kOsxsave = flag_named("osxsave");
inline constexpr FeatureFlag kAvx = flag_named("avx");
inline constexpr FeatureFlag kF16c = flag_named("f16c");
inline constexpr FeatureFlag kHypervisor = flag_named("hypervisor");  // leaf 0x40000000 on
// 0x80000001 ECX.
inline constexpr FeatureFlag kLahfLm = flag_named("lahf_lm");
inline constexpr FeatureFlag kSvm = flag_named("svm");
inline constexpr FeatureFlag kAbm = flag_named("abm");
inline constexpr FeatureFlag kSse4a = flag_named("sse4a");
inline constexpr FeatureFlag kXop = flag_named("xop");
inline constexpr FeatureFlag kFma4 = flag_named("fma4");
inline constexpr FeatureFlag kTopologyExtensions = flag_named("topoext");  // leaf 0x8000001D
// Leaf 7 subleaf 0 EBX.
inline constexpr FeatureFlag kBmi1 = flag_named("bmi1");
inline constexpr FeatureFlag kAvx2 = flag_named("avx2");
inline constexpr FeatureFlag kBmi2 = flag_named("bmi2");
inline constexpr FeatureFlag kAvx512f = flag_named("avx512f");
inline constexpr FeatureFlag kAvx512dq = flag_named("avx512dq");
inline constexpr FeatureFlag kAvx512cd = flag_named("avx512cd");
inline constexpr FeatureFlag kSha = flag_named("sha_ni");
inline constexpr FeatureFlag kAvx512bw = flag_named("avx512bw");
inline constexpr FeatureFlag kAvx512vl = flag_named("avx512vl");
// Leaf 7 subleaf 1 EDX.
inline constexpr FeatureFlag kAvx10 = flag_named("avx10");
// 0x80000007 EDX: frequency-ID, voltage-ID and hardware P-state control.
inline constexpr FeatureFlag kFidControl = flag_named("fid");
inline constexpr FeatureFlag kVidControl = flag_named("vid");
inline constexpr FeatureFlag kHardwarePstate = flag_named("hw_pstate");
}  // namespace flag

}  // namespace tavrik
