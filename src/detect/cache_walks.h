// The routines that the L1, L2 and L3 steps share: the two signature forms,
// the walk over the leaf-2 descriptor registers, the walk over the leaf-4
// deterministic cache entries and the leaf-4 size formula.
#pragma once

#include <cstdint>

#include "core/run_context.h"

namespace tavrik {

// Family, model and stepping (bits 0-11) read as the number 0xFMS.
inline uint32_t short_signature(const ProcessorState& s) {
  return s.cpuid_sign & 0x00000FFF;
}

// The signature without the processor-type bits and the product class, but
// with the extended model and family.
inline uint32_t masked_signature(const ProcessorState& s) {
  return s.cpuid_sign & 0x0FFF0FFF;
}

// Receives one leaf-2 descriptor register.
using DescriptorHandler = void (*)(RunContext& ctx, uint32_t value);

// Executes leaf 2 once and hands EDX, ECX, EBX and EAX, in that order, to the
// handler, each only when its bit 31 is clear. EAX is handed with its low
// byte (the repeat count) cleared.
void leaf2_register_walk(RunContext& ctx, DescriptorHandler handler);

// Receives one leaf-4 entry: its kind byte (EAX bits 0-7: type and level),
// EBX and ECX.
using CacheEntryVisitor = void (*)(RunContext& ctx, uint8_t kind, uint32_t ebx, uint32_t ecx);

// Subleaves the leaf-4 walk reads at most; a processor that never reports
// type 0 ends there as if it had.
inline constexpr uint32_t kMaxLeaf4Subleaves = 64;

// Executes leaf 4 with subleaf 0, 1, 2, ... and offers each entry to the
// visitor, up to the first entry of type 0 (EAX bits 0-4).
void leaf4_cache_walk(RunContext& ctx, CacheEntryVisitor visit);

// Size in KB of one leaf-4 entry: ways x partitions x line size x sets / 1024.
uint64_t leaf4_cache_size(uint32_t ebx, uint32_t ecx);

// A size in KB as the 32-bit cache fields hold it (larger sizes saturate).
inline uint32_t cache_field_kb(uint64_t kb) {
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

// Kind bytes of the leaf-4 entries the steps look for.
inline constexpr uint8_t kKindL1Data = 0x21;
inline constexpr uint8_t kKindL1Instruction = 0x22;
inline constexpr uint8_t kKindL2Unified = 0x43;
inline constexpr uint8_t kKindL3Unified = 0x63;

// The descriptor that hands the size over to leaf 4.
inline constexpr uint8_t kDescriptorUseLeaf4 = 0xFF;

}  // namespace tavrik
