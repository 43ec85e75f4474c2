// The feature-flag table. Names follow the Linux kernel's feature header
// (arch/x86/include/asm/cpufeatures.h).
#include "core/feature_flags.h"

#include <array>
#include <cstring>

namespace tavrik {

namespace {

using enum CpuidRegister;

constexpr FlagLeaf kLeaf1{1, 0};
constexpr FlagLeaf kLeaf7{7, 0};
constexpr FlagLeaf kExt1{0x80000001, 0};

// Seed rows; the whole table follows.
constexpr FeatureFlag kFlags[] = {
    {kLeaf1, edx, 0, "fpu"},       {kLeaf1, edx, 8, "cx8"},       {kLeaf1, edx, 15, "cmov"},
    {kLeaf1, edx, 23, "mmx"},      {kLeaf1, edx, 24, "fxsr"},     {kLeaf1, edx, 25, "sse"},
    {kLeaf1, edx, 26, "sse2"},     {kExt1, edx, 29, "lm"},        {kLeaf1, ecx, 0, "pni"},
    {kLeaf1, ecx, 9, "ssse3"},     {kLeaf1, ecx, 12, "fma"},      {kLeaf1, ecx, 13, "cx16"},
    {kLeaf1, ecx, 19, "sse4_1"},   {kLeaf1, ecx, 20, "sse4_2"},   {kLeaf1, ecx, 22, "movbe"},
    {kLeaf1, ecx, 23, "popcnt"},   {kLeaf1, ecx, 27, "osxsave"},  {kLeaf1, ecx, 28, "avx"},
    {kLeaf1, ecx, 29, "f16c"},     {kExt1, ecx, 0, "lahf_lm"},    {kExt1, ecx, 5, "abm"},
    {kLeaf7, ebx, 3, "bmi1"},      {kLeaf7, ebx, 5, "avx2"},      {kLeaf7, ebx, 8, "bmi2"},
    {kLeaf7, ebx, 16, "avx512f"},  {kLeaf7, ebx, 17, "avx512dq"}, {kLeaf7, ebx, 28, "avx512cd"},
    {kLeaf7, ebx, 30, "avx512bw"}, {kLeaf7, ebx, 31, "avx512vl"}, {{7, 1}, edx, 19, "avx10"},
};

// The leaves the rows read, ascending.
constexpr FlagLeaf kFlagLeaves[] = {
    {1, 0},          {6, 0},          {7, 0},          {7, 1},          {7, 2},
    {0xD, 1},        {0x14, 0},       {0x19, 0},       {0x80000001, 0}, {0x80000007, 0},
    {0x80000008, 0}, {0x8000000A, 0}, {0x8000001F, 0}, {0x80000021, 0},
};

constexpr bool same_text(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr bool leaf_listed(FlagLeaf at) {
  for (const FlagLeaf& leaf : kFlagLeaves) {
    if (leaf == at) {
      return true;
    }
  }
  return false;
}

// No bit and no name twice, every row's leaf in the leaf list, and bits
// within their register.
constexpr bool rows_are_distinct() {
  for (size_t i = 0; i < std::size(kFlags); ++i) {
    const FeatureFlag& a = kFlags[i];
    if (a.bit > 31 || !leaf_listed(a.at) || a.name[0] == '\0') {
      return false;
    }
    for (size_t j = i + 1; j < std::size(kFlags); ++j) {
      const FeatureFlag& b = kFlags[j];
      if ((a.at == b.at && a.reg == b.reg && a.bit == b.bit) || same_text(a.name, b.name)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(rows_are_distinct(),
              "a feature bit or name stands twice, or a row's leaf is not listed");

constexpr bool leaves_ascend() {
  for (size_t i = 1; i < std::size(kFlagLeaves); ++i) {
    const FlagLeaf& a = kFlagLeaves[i - 1];
    const FlagLeaf& b = kFlagLeaves[i];
    if (a.leaf > b.leaf || (a.leaf == b.leaf && a.subleaf >= b.subleaf)) {
      return false;
    }
  }
  return true;
}
static_assert(leaves_ascend(), "the leaf list must ascend");
static_assert(std::size(kFlagLeaves) == kFlagLeafCount, "kFlagLeafCount counts the leaf list");

}  // namespace

std::span<const FeatureFlag> feature_flags() {
  return kFlags;
}

std::span<const FlagLeaf> flag_leaves() {
  return kFlagLeaves;
}

const FeatureFlag* find_feature_flag(const char* name) {
  for (const FeatureFlag& flag : kFlags) {
    if (std::strcmp(flag.name, name) == 0) {
      return &flag;
    }
  }
  return nullptr;
}

}  // namespace tavrik
