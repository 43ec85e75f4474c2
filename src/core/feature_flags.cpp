// The feature-flag table's checks, which keep it what its header says.
#include "core/feature_flags.h"

#include <array>
#include <cstring>

namespace tavrik {

namespace {

using namespace flag_rows;
using enum CpuidRegister;
using enum FlagNaming;

constexpr const auto& kFlags = kFeatureFlagTable;

// The registers in the table's order: the kernel's feature words, then the
// registers it has no word for.
struct FlagRegister {
  FlagLeaf at;
  CpuidRegister reg;
};
constexpr FlagRegister kRegisterOrder[] = {
    {kLeaf1, edx}, {kExt1, edx},    {kLeaf1, ecx},   {kCentaur1, edx}, {kExt1, ecx},
    {kLeaf7, ebx}, {kLeafD1, eax},  {kLeaf7s1, eax}, {kExt8, ebx},     {kLeaf6, eax},
    {kExtA, edx},  {kLeaf7, ecx},   {kExt7, ebx},    {kLeaf7, edx},    {kExt1F, eax},
    {kExt21, eax}, {kLeaf7s1, edx}, {kLeaf7s2, edx}, {kLeaf14, ebx},   {kLeaf19, ebx},
    {kExt7, edx},
};

// AMD's copies of leaf-1 EDX bits in 0x80000001 EDX: bits 0-9, 12-17, 23, 24.
constexpr uint32_t kAmdCopiesOfLeaf1Edx = 0x0183F3FF;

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

// Names are lower case letters, digits and '_', as /proc/cpuinfo writes them.
constexpr bool names_are_plain() {
  for (const FeatureFlag& flag : kFlags) {
    for (const char* c = flag.name; *c != '\0'; ++c) {
      if (!((*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '_')) {
        return false;
      }
    }
  }
  return true;
}
static_assert(names_are_plain(), "a name has a character /proc/cpuinfo would not show");

constexpr size_t register_rank(const FeatureFlag& flag) {
  for (size_t i = 0; i < std::size(kRegisterOrder); ++i) {
    if (kRegisterOrder[i].at == flag.at && kRegisterOrder[i].reg == flag.reg) {
      return i;
    }
  }
  return std::size(kRegisterOrder);
}

// Registers in the order above, bits ascending within a register, and no
// copy of a leaf-1 EDX bit in 0x80000001 EDX.
constexpr bool rows_follow_the_order() {
  for (size_t i = 0; i < std::size(kFlags); ++i) {
    const FeatureFlag& row = kFlags[i];
    const size_t rank = register_rank(row);
    if (rank == std::size(kRegisterOrder)) {
      return false;
    }
    if (row.at == kExt1 && row.reg == edx && ((kAmdCopiesOfLeaf1Edx >> row.bit) & 1) != 0) {
      return false;
    }
    if (i > 0) {
      const FeatureFlag& prev = kFlags[i - 1];
      const size_t prev_rank = register_rank(prev);
      if (rank < prev_rank || (rank == prev_rank && row.bit <= prev.bit)) {
        return false;
      }
    }
  }
  return true;
}
static_assert(rows_follow_the_order(),
              "rows out of the kernel's word order, or a copy of a leaf-1 EDX bit");

// Every listed leaf has a row.
constexpr bool leaves_are_used() {
  for (const FlagLeaf& leaf : kFlagLeaves) {
    bool used = false;
    for (const FeatureFlag& flag : kFlags) {
      used = used || flag.at == leaf;
    }
    if (!used) {
      return false;
    }
  }
  return true;
}
static_assert(leaves_are_used(), "a listed leaf has no row");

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

// Each alias names a row, and no old name is a row's name.
constexpr bool aliases_are_sound() {
  for (const FlagAlias& alias : kFlagAliases) {
    bool named = false;
    for (const FeatureFlag& flag : kFlags) {
      if (same_text(flag.name, alias.old_name)) {
        return false;
      }
      named = named || same_text(flag.name, alias.name);
    }
    if (!named) {
      return false;
    }
  }
  return true;
}
static_assert(aliases_are_sound(), "an alias names no row, or an old name is a row's name");

}  // namespace

std::span<const FeatureFlag> feature_flags() {
  return kFlags;
}

std::span<const FlagLeaf> flag_leaves() {
  return kFlagLeaves;
}

const CpuidRegs& FeatureLeaves::operator[](FlagLeaf at) const {
  static constexpr CpuidRegs kNotRead{};
  const size_t i = flag_leaf_index(at);
  return i < kFlagLeafCount ? regs[i] : kNotRead;
}

void FeatureLeaves::store(FlagLeaf at, const CpuidRegs& value) {
  if (const size_t i = flag_leaf_index(at); i < kFlagLeafCount) {
    regs[i] = value;
  }
}

bool flag_set(const FeatureLeaves& leaves, const FeatureFlag& flag) {
  return bit_set(leaves[flag.at], flag);
}

const FeatureFlag* find_feature_flag(const char* name) {
  for (const FeatureFlag& flag : kFlags) {
    if (std::strcmp(flag.name, name) == 0) {
      return &flag;
    }
  }
  for (const FlagAlias& alias : kFlagAliases) {
    if (std::strcmp(alias.old_name, name) == 0) {
      return find_feature_flag(alias.name);
    }
  }
  return nullptr;
}

}  // namespace tavrik
