// The vendor rule sets behind refine_product_class, and the product-class
// bits they write.
#pragma once

#include <cstdint>

#include "core/run_context.h"

namespace tavrik {

// Bits 28-31 of cpuid_sign.
inline constexpr uint32_t kClassShift = 28;
inline constexpr uint32_t kClassMask = 0xF0000000;

inline uint32_t product_class(const ProcessorState& state) {
  return state.cpuid_sign >> kClassShift;
}

// "The class becomes n": the four class bits are replaced.
inline void set_product_class(ProcessorState& state, uint32_t n) {
  state.cpuid_sign = (state.cpuid_sign & ~kClassMask) | (n << kClassShift);
}

// "Set class bits n": n is ORed into the class bits.
inline void set_class_bits(ProcessorState& state, uint32_t n) {
  state.cpuid_sign |= n << kClassShift;
}

void refine_intel_product_class(RunContext& ctx);
void refine_amd_product_class(RunContext& ctx);

}  // namespace tavrik
