// The decoders that the cache steps and the APIC-ID survey share: the
// leaf-2 descriptor registers, the lookup of a descriptor byte in a size
// table, the entries of a deterministic cache leaf (leaf 4, or AMD's
// 0x8000001D) and the leaf-4 size formula. Each returns what the leaves of
// the processor the thread is on say; the steps store the results.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/cache_entries.h"
#include "platform/platform.h"

namespace tavrik {

// The leaf-2 registers that hold descriptors, in the order they are examined:
// EDX, ECX, EBX and EAX, each only when its bit 31 is clear. EAX has its low
// byte (the repeat count) cleared.
struct Leaf2Registers {
  std::array<uint32_t, 4> values = {};
  uint32_t count = 0;
  // Only of a named object: the span of a temporary would outlive it.
  std::span<const uint32_t> span() const& { return {values.data(), count}; }
  std::span<const uint32_t> span() const&& = delete;
};

// Executes leaf 2 once; its repeat count is not honoured.
Leaf2Registers leaf2_registers(Platform& platform);

// The four descriptor bytes of a register, lowest first.
constexpr std::array<uint8_t, 4> descriptor_bytes(uint32_t value) {
  return {static_cast<uint8_t>(value & 0xFF), static_cast<uint8_t>((value >> 8) & 0xFF),
          static_cast<uint8_t>((value >> 16) & 0xFF), static_cast<uint8_t>(value >> 24)};
}

// One row of a descriptor table: a leaf-2 descriptor byte, the size in KB
// that it names, and the cache's type, ways and line size (0: not given).
struct DescriptorSize {
  uint8_t descriptor;
  uint16_t kb;
  CacheType type;
  uint8_t ways;
  uint8_t line_bytes;
};

// The row of a descriptor byte, or nullptr.
const DescriptorSize* find_descriptor(std::span<const DescriptorSize> table, uint8_t descriptor);

// The size that the table gives the descriptor byte; 0 when the table does
// not hold it (every size in the tables is above 0).
uint32_t descriptor_kb(std::span<const DescriptorSize> table, uint8_t descriptor);

// Size in KB of one leaf-4 entry: ways x partitions x line size x sets / 1024.
uint64_t leaf4_cache_size(uint32_t ebx, uint32_t ecx);

// Executes the deterministic cache leaf (4, or 0x8000001D) with subleaf 0,
// 1, 2, ... up to the first entry of type 0 (EAX bits 0-4), at most 64.
CacheEntries deterministic_cache_entries(Platform& platform, uint32_t leaf);

// The entries that describe a cache: one whose size comes to 0 KB describes
// none, and the survey's groups and counts leave it out (the cache steps'
// leaf-4 rules take its 0 as no cache of their own).
CacheEntries sized_cache_entries(const CacheEntries& entries);

// The size that descriptor 0xFF hands over to leaf 4: its last entry of the
// kind, or 0xFFFF (unknown) without leaf 4 or without such an entry.
uint32_t leaf4_handover_kb(Platform& platform, uint32_t max_std_leaf, uint8_t kind);

// The size of the last entry of the kind, or `otherwise` without one.
uint32_t last_entry_kb(const CacheEntries& entries, uint8_t kind, uint32_t otherwise);

// The descriptor that hands the size over to leaf 4.
inline constexpr uint8_t kDescriptorUseLeaf4 = 0xFF;

}  // namespace tavrik
