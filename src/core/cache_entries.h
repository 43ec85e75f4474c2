// The entries of a deterministic cache leaf (leaf 4, or AMD's 0x8000001D) as
// the cache steps and the survey keep them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tavrik {

// A size in KB as the 32-bit cache fields hold it (larger sizes saturate).
inline uint32_t cache_field_kb(uint64_t kb) {
  return kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kb);
}

// The type of a cache: the deterministic leaves' codes (1 data, 2
// instruction, 3 unified), and the trace cache that leaf 2 alone describes.
enum class CacheType : uint8_t { none = 0, data = 1, instruction = 2, unified = 3, trace = 4 };

// Subleaves a deterministic cache walk reads at most; a processor that never
// reports type 0 ends there as if it had.
inline constexpr uint32_t kMaxCacheSubleaves = 64;

// One entry of a deterministic cache leaf.
struct CacheEntry {
  uint8_t kind = 0;                // EAX bits 0-7: the type (bits 0-4) and the level (bits 5-7)
  uint32_t kb = 0;                 // the leaf-4 size, saturated to 32 bits
  uint32_t sharing = 0;            // logical processors sharing it: EAX bits 14-25, plus 1
  bool fully_associative = false;  // EAX bit 9
  uint16_t ways = 0;               // EBX bits 22-31, plus 1
  uint16_t partitions = 0;         // EBX bits 12-21, plus 1
  uint16_t line_bytes = 0;         // EBX bits 0-11, plus 1

  uint8_t level() const { return static_cast<uint8_t>(kind >> 5); }
  uint8_t type() const { return static_cast<uint8_t>(kind & 0x1F); }
  bool operator==(const CacheEntry&) const = default;
};

// The entries of one processor's walk, at most kMaxCacheSubleaves. They
// are held apart from the record of each surveyed processor, so that the
// records of a large machine take the few entries a processor has rather
// than room for the most a walk reads.
struct CacheEntries {
  std::vector<CacheEntry> entries;
  // Only of a named object: the span of a temporary would outlive it.
  std::span<const CacheEntry> span() const& { return entries; }
  std::span<const CacheEntry> span() const&& = delete;
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  bool full() const { return entries.size() >= kMaxCacheSubleaves; }
  bool operator==(const CacheEntries&) const = default;
};

// Kind bytes of the leaf-4 entries the steps look for.
inline constexpr uint8_t kKindL1Data = 0x21;
inline constexpr uint8_t kKindL1Instruction = 0x22;
inline constexpr uint8_t kKindL2Unified = 0x43;
inline constexpr uint8_t kKindL3Unified = 0x63;

}  // namespace tavrik
