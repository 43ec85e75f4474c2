// What a real machine's answers can be: the ranges and rules that the replay
// settings hold a dump's machine to, and within which /A writes them.
#pragma once

#include <cstdint>

namespace tavrik {

// A performance counter runs at 1 MHz or more (the slowest, the PC's
// interval timer, at 1.19 MHz); one of 10^9 counts per second or more is the
// time-stamp counter itself, at the clock.
inline constexpr uint64_t kMinCounterHz = 1000000u;
inline constexpr uint64_t kMaxCounterHz = 10000000000u;
inline constexpr uint64_t kClockCounterHz = 1000000000u;

// The clock in kHz (thousandths of a MHz): from 1 MHz up to what the speed
// fields hold, 65535 MHz and its tenths.
inline constexpr uint64_t kMinClockKhz = 1000u;
inline constexpr uint64_t kMaxClockKhz = 65535999u;

// The XCR0 values that XSETBV takes, a rule a row (the processor makers'
// manuals, "Enabling the XSAVE feature set"): where any bit of `when` is set
// (always, for 0), every bit of `then` must be. Besides, no bit may be set
// that leaf 0xD subleaf 0 (EDX:EAX) does not list.
struct Xcr0Rule {
  uint64_t when;
  uint64_t then;
  const char* rule;
};

inline constexpr Xcr0Rule kXcr0Rules[] = {
    {0, 0x1, "bit 0, the x87 state, is always set"},
    {0x4, 0x2, "the AVX state (bit 2) needs the SSE state (bit 1)"},
    {0xE0, 0xE0, "the AVX-512 state is bits 5 to 7 together"},
    {0xE0, 0x6, "the AVX-512 state (bits 5 to 7) needs the SSE and AVX state (bits 1 and 2)"},
    {0x60000, 0x60000, "the AMX state is bits 17 and 18 together"},
};

// The first rule of kXcr0Rules that the value breaks; nullptr for none.
constexpr const char* broken_xcr0_rule(uint64_t xcr0) {
  for (const Xcr0Rule& row : kXcr0Rules) {
    if ((row.when == 0 || (xcr0 & row.when) != 0) && (xcr0 & row.then) != row.then) {
      return row.rule;
    }
  }
  return nullptr;
}

// Whether an operating system can have set the value on a processor that
// lists the states `listed`. A processor that lists none (a virtual
// machine's dump may set OSXSAVE and leave leaf 0xD zero) leaves nothing to
// enable: only 0.
constexpr bool possible_xcr0(uint64_t xcr0, uint64_t listed) {
  return (xcr0 & ~listed) == 0 && (listed == 0 || broken_xcr0_rule(xcr0) == nullptr);
}

}  // namespace tavrik
