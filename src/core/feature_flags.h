// The table of CPUID feature flags that the extended report, the JSON report
// and the x86-64 level read: one row per feature bit, named as the Linux
// kernel names it, in the order of the kernel's feature words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tavrik {

// A result register of CPUID.
enum class CpuidRegister : uint8_t { eax, ebx, ecx, edx };

// A leaf and subleaf that the table reads.
struct FlagLeaf {
  uint32_t leaf;
  uint32_t subleaf;
  bool operator==(const FlagLeaf&) const = default;
};

// Where a row's name comes from (see feature_flags.cpp).
enum class FlagNaming : uint8_t {
  cpuinfo,        // the name Linux's /proc/cpuinfo shows for the bit
  kernel_macro,   // the kernel defines the bit but does not show it: its macro name
  vendor_manual,  // the kernel does not define the bit: the maker's mnemonic
};

// One feature bit and its name.
struct FeatureFlag {
  FlagLeaf at;
  CpuidRegister reg;
  uint8_t bit;
  const char* name;
  FlagNaming naming;
};

// Every row, in the table's order.
std::span<const FeatureFlag> feature_flags();

// The leaves the rows read, each once, in ascending order of leaf and
// subleaf.
inline constexpr size_t kFlagLeafCount = 14;
std::span<const FlagLeaf> flag_leaves();

// The row of a name, or nullptr when the table has none.
const FeatureFlag* find_feature_flag(const char* name);

}  // namespace tavrik
