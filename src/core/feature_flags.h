// The table of CPUID feature flags that the extended report, the JSON report
// and the x86-64 level read: one row per feature bit, named as the Linux
// kernel names it, in the order of the kernel's feature words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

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

// Every row, in the table's order.
std::span<const FeatureFlag> feature_flags();

// The leaves the rows read, each once, in ascending order of leaf and
// subleaf.
inline constexpr size_t kFlagLeafCount = 14;
std::span<const FlagLeaf> flag_leaves();

// The row of a name, or nullptr when the table has none.
const FeatureFlag* find_feature_flag(const char* name);

// The rows that the x86-64 levels and the extended facts test, named once;
// feature_flags.cpp checks at compile time that each is a row of the table.
namespace flag {
inline constexpr FeatureFlag kFpu{{1, 0}, CpuidRegister::edx, 0, "fpu", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kCx8{{1, 0}, CpuidRegister::edx, 8, "cx8", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kCmov{{1, 0}, CpuidRegister::edx, 15, "cmov", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kMmx{{1, 0}, CpuidRegister::edx, 23, "mmx", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kFxsr{{1, 0}, CpuidRegister::edx, 24, "fxsr", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kSse{{1, 0}, CpuidRegister::edx, 25, "sse", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kSse2{{1, 0}, CpuidRegister::edx, 26, "sse2", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kLm{
    {0x80000001, 0}, CpuidRegister::edx, 29, "lm", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kCx16{{1, 0}, CpuidRegister::ecx, 13, "cx16", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kLahfLm{
    {0x80000001, 0}, CpuidRegister::ecx, 0, "lahf_lm", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kPopcnt{{1, 0}, CpuidRegister::ecx, 23, "popcnt", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kPni{{1, 0}, CpuidRegister::ecx, 0, "pni", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kSse41{{1, 0}, CpuidRegister::ecx, 19, "sse4_1", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kSse42{{1, 0}, CpuidRegister::ecx, 20, "sse4_2", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kSsse3{{1, 0}, CpuidRegister::ecx, 9, "ssse3", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx{{1, 0}, CpuidRegister::ecx, 28, "avx", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx2{{7, 0}, CpuidRegister::ebx, 5, "avx2", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kBmi1{{7, 0}, CpuidRegister::ebx, 3, "bmi1", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kBmi2{{7, 0}, CpuidRegister::ebx, 8, "bmi2", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kF16c{{1, 0}, CpuidRegister::ecx, 29, "f16c", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kFma{{1, 0}, CpuidRegister::ecx, 12, "fma", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAbm{
    {0x80000001, 0}, CpuidRegister::ecx, 5, "abm", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kMovbe{{1, 0}, CpuidRegister::ecx, 22, "movbe", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kOsxsave{
    {1, 0}, CpuidRegister::ecx, 27, "osxsave", FlagNaming::kernel_macro};
inline constexpr FeatureFlag kAvx512f{
    {7, 0}, CpuidRegister::ebx, 16, "avx512f", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx512bw{
    {7, 0}, CpuidRegister::ebx, 30, "avx512bw", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx512cd{
    {7, 0}, CpuidRegister::ebx, 28, "avx512cd", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx512dq{
    {7, 0}, CpuidRegister::ebx, 17, "avx512dq", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx512vl{
    {7, 0}, CpuidRegister::ebx, 31, "avx512vl", FlagNaming::cpuinfo};
inline constexpr FeatureFlag kAvx10{
    {7, 1}, CpuidRegister::edx, 19, "avx10", FlagNaming::vendor_manual};
}  // namespace flag

}  // namespace tavrik
