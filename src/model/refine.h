// The vendor rule sets behind refine_product_class, and the product-class
// bits they write.
#pragma once

#include <cstdint>

#include "core/run_context.h"
#include "detect/clock.h"

namespace tavrik {

// Bits 28-31 of cpuid_sign.
inline constexpr uint32_t kClassShift = 28;
inline constexpr uint32_t kClassMask = 0xF0000000;

inline uint32_t product_class(const ProcessorState& state) {
  return state.cpuid_sign >> kClassShift;
}

// Replaces the four class bits with n.
inline void set_product_class(ProcessorState& state, uint32_t n) {
  state.cpuid_sign = (state.cpuid_sign & ~kClassMask) | (n << kClassShift);
}

// ORs n into the class bits: a rule that adds a mark (Celeron, multi-core)
// to what earlier rules set.
inline void set_class_bits(ProcessorState& state, uint32_t n) {
  state.cpuid_sign |= n << kClassShift;
}

// Returns the outcome of the clock measurement that two signatures need.
ClockOutcome refine_intel_product_class(RunContext& ctx);
void refine_amd_product_class(RunContext& ctx);

}  // namespace tavrik
