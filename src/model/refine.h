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

// Whether the processor runs in a virtual machine: leaf 1 has the
// hypervisor bit, and the partition is not Hyper-V's root partition (leaf
// 0x40000003 EBX bit 0, read where the hypervisor range reaches it).
bool runs_in_virtual_machine(RunContext& ctx);

// In a virtual machine, where the refined long row is the fallback or lists
// another product line than the name string, the class of the long-table row
// of the signature that agrees best with the name string: its product line,
// then its model number, then its form factor; the first such row in the
// order exact rows, stepping-0 rows, any-stepping rows. Where none lists the
// name's product line, the refined class stands.
void choose_guest_class_by_name(RunContext& ctx);

}  // namespace tavrik
