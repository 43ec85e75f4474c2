// The processor instructions the backends of real machines need: the EFLAGS
// ID-bit test, CPUID, XGETBV and RDTSC, by inline assembly for i386 and
// x86-64 (only defined where the target is an x86 processor); and the base
// of those backends, which answers the processor services with them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

#if defined(__i386__) || defined(__x86_64__)
#define TAVRIK32_X86 1

namespace tavrik::x86 {

// Toggles the EFLAGS ID bit (bit 21), reads EFLAGS back and restores it:
// CPUID exists when the change holds.
inline bool id_flag_toggles() {
  uintptr_t before = 0;
  uintptr_t after = 0;
#if defined(__x86_64__)
  __asm__ volatile(
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq $0x200000, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
#else
  __asm__ volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl $0x200000, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl\n\t"
      : "=&r"(before), "=&r"(after)
      :
      : "cc");
#endif
  return ((before ^ after) & 0x200000) != 0;
}

inline CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidRegs r;
  __asm__ volatile("cpuid"
                   : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx)
                   : "a"(leaf), "c"(subleaf));
  return r;
}

// XGETBV, encoded as bytes for assemblers that predate the mnemonic.
inline uint64_t xgetbv(uint32_t index) {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(index));
  return (uint64_t{high} << 32) | low;
}

inline uint64_t rdtsc() {
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__ volatile("rdtsc" : "=a"(low), "=d"(high));
  return (uint64_t{high} << 32) | low;
}

}  // namespace tavrik::x86

#endif

namespace tavrik {

// The processor services of a real machine, answered by the instructions
// themselves. A processor that is not x86 has no CPUID.
class RealProcessorPlatform : public Platform {
 public:
#if defined(TAVRIK32_X86)
  bool cpuid_supported() override {
    return x86::id_flag_toggles();
  }
  CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) override {
    return x86::cpuid(leaf, subleaf);
  }
  uint64_t read_tsc() override {
    return x86::rdtsc();
  }
  uint64_t xgetbv(uint32_t index) override {
    return x86::xgetbv(index);
  }
#else
  bool cpuid_supported() override {
    return false;
  }
  CpuidRegs cpuid(uint32_t, uint32_t) override {
    return {};
  }
  uint64_t read_tsc() override {
    return 0;
  }
  uint64_t xgetbv(uint32_t) override {
    return 0;
  }
#endif
};

}  // namespace tavrik
