// The shape of a feature-flag row: a bit of a register of a CPUID leaf, and
// its name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavrik {

// A result register of CPUID.
enum class CpuidRegister : uint8_t { eax, ebx, ecx, edx };

// That register of a CPUID result.
constexpr uint32_t& register_of(CpuidRegs& regs, CpuidRegister reg) {
  switch (reg) {
    case CpuidRegister::eax:
      return regs.eax;
    case CpuidRegister::ebx:
      return regs.ebx;
    case CpuidRegister::ecx:
      return regs.ecx;
    case CpuidRegister::edx:
      break;
  }
  return regs.edx;
}
constexpr uint32_t register_of(const CpuidRegs& regs, CpuidRegister reg) {
  return register_of(const_cast<CpuidRegs&>(regs), reg);
}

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

}  // namespace tavrik
