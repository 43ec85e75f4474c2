// The routines that the L1, L2 and L3 steps share: the walk over the leaf-2
// descriptor registers and the lookup of a descriptor byte in a size table,
// the walk over the leaf-4 deterministic cache entries and the leaf-4 size
// formula.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/run_context.h"

namespace tavrik {

// Receives one leaf-2 descriptor register.
using DescriptorHandler = void (*)(RunContext& ctx, uint32_t value);

// Executes leaf 2 once and hands EDX, ECX, EBX and EAX, in that order, to the
// handler, each only when its bit 31 is clear. EAX is handed with its low
// byte (the repeat count) cleared.
void leaf2_register_walk(RunContext& ctx, DescriptorHandler handler);

// The four descriptor bytes of a register, lowest first.
constexpr std::array<uint8_t, 4> descriptor_bytes(uint32_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>(value >> 24)};
}

// One row of a descriptor table: a leaf-2 descriptor byte and the size in KB
// that it names.
struct DescriptorSize {
  uint8_t descriptor;
  uint16_t kb;
};

// The size that the table gives the descriptor byte; 0 when the table does
// not hold it (every size in the tables is above 0).
uint32_t descriptor_kb(std::span<const DescriptorSize> table, uint8_t descriptor);

// Subleaves the leaf-4 walk reads at most; a processor that never reports
// type 0 ends there as if it had.
inline constexpr uint32_t kMaxLeaf4Subleaves = 64;

// Executes leaf 4 with subleaf 0, 1, 2, ... and offers each entry to the
// visitor, up to the first entry of type 0 (EAX bits 0-4). The visitor
// receives the context, the entry's kind byte (EAX bits 0-7: type and
// level), EBX and ECX.
template <typename Visitor>
void leaf4_cache_walk(RunContext& ctx, Visitor visit) {
  for (uint32_t subleaf = 0; subleaf < kMaxLeaf4Subleaves; ++subleaf) {
    const CpuidRegs r = ctx.platform.cpuid(4, subleaf);
    if ((r.eax & 0x1F) == 0) {
      return;
    }
    visit(ctx, static_cast<uint8_t>(r.eax & 0xFF), r.ebx, r.ecx);
  }
}

// Size in KB of one leaf-4 entry: ways x partitions x line size x sets / 1024.
uint64_t leaf4_cache_size(uint32_t ebx, uint32_t ecx);

// A size in KB as the 32-bit cache fields hold it (larger sizes saturate).
inline uint32_t cache_field_kb(uint64_t kb) {
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

// Walks leaf 4 and stores the size of each entry of the kind in `field`, so
// that a later entry replaces an earlier one; without such an entry the
// field keeps its value.
inline void take_leaf4_size(RunContext& ctx, uint8_t kind, uint32_t& field) {
  leaf4_cache_walk(ctx,
                   [kind, &field](RunContext&, uint8_t entry_kind, uint32_t ebx, uint32_t ecx) {
                     if (entry_kind == kind) {
                       field = cache_field_kb(leaf4_cache_size(ebx, ecx));
                     }
                   });
}

// Kind bytes of the leaf-4 entries the steps look for.
inline constexpr uint8_t kKindL1Data = 0x21;
inline constexpr uint8_t kKindL1Instruction = 0x22;
inline constexpr uint8_t kKindL2Unified = 0x43;
inline constexpr uint8_t kKindL3Unified = 0x63;

// The descriptor that hands the size over to leaf 4.
inline constexpr uint8_t kDescriptorUseLeaf4 = 0xFF;

}  // namespace tavrik
