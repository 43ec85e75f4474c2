// The decoders shared by the cache steps and the APIC-ID survey.
#include "detect/cache_walks.h"

#include <algorithm>

#include "core/processor_state.h"

namespace tavrik {

Leaf2Registers leaf2_registers(Platform& platform) {
  // The repeat count in EAX bits 0-7 is not honoured: one execution only.
  const CpuidRegs r = platform.cpuid(2, 0);
  Leaf2Registers registers;
  for (uint32_t value : {r.edx, r.ecx, r.ebx, r.eax & 0xFFFFFF00u}) {
    // A register with bit 31 set holds no descriptors.
    if ((value & 0x80000000u) == 0) {
      registers.values[registers.count++] = value;
    }
  }
  return registers;
}

const DescriptorSize* find_descriptor(std::span<const DescriptorSize> table, uint8_t descriptor) {
  for (const DescriptorSize& row : table) {
    if (row.descriptor == descriptor) {
      return &row;
    }
  }
  return nullptr;
}

uint32_t descriptor_kb(std::span<const DescriptorSize> table, uint8_t descriptor) {
  const DescriptorSize* row = find_descriptor(table, descriptor);
  return row != nullptr ? row->kb : 0;
}

uint64_t leaf4_cache_size(uint32_t ebx, uint32_t ecx) {
  const uint64_t ways = uint64_t{(ebx >> 22) & 0x3FF} + 1;
  const uint64_t partitions = uint64_t{(ebx >> 12) & 0x3FF} + 1;
  const uint64_t line = uint64_t{ebx & 0xFFF} + 1;
  const uint64_t sets = uint64_t{ecx} + 1;
  // The whole product can reach 2^64 bytes, so the sets are split into
  // whole groups of 1024 and a rest: the result is the exact truncated
  // quotient and every intermediate value stays below 2^55.
  const uint64_t bytes_per_set = ways * partitions * line;  // at most 2^32
  return bytes_per_set * (sets >> 10) + bytes_per_set * (sets & 0x3FF) / 1024;
}

CacheEntries deterministic_cache_entries(Platform& platform, uint32_t leaf) {
  CacheEntries list;
  for (uint32_t subleaf = 0; subleaf < kMaxCacheSubleaves; ++subleaf) {
    const CpuidRegs r = platform.cpuid(leaf, subleaf);
    if ((r.eax & 0x1F) == 0) {
      break;
    }
    CacheEntry& entry = list.entries.emplace_back();
    entry.kind = static_cast<uint8_t>(r.eax & 0xFF);
    entry.kb = cache_field_kb(leaf4_cache_size(r.ebx, r.ecx));
    entry.sharing = ((r.eax >> 14) & 0xFFF) + 1;
    entry.fully_associative = ((r.eax >> 9) & 1) != 0;
    entry.ways = static_cast<uint16_t>(((r.ebx >> 22) & 0x3FF) + 1);
    entry.partitions = static_cast<uint16_t>(((r.ebx >> 12) & 0x3FF) + 1);
    entry.line_bytes = static_cast<uint16_t>((r.ebx & 0xFFF) + 1);
  }
  return list;
}

CacheEntries sized_cache_entries(const CacheEntries& entries) {
  CacheEntries sized;
  for (const CacheEntry& entry : entries.span()) {
    if (entry.kb != 0) {
      sized.entries.push_back(entry);
    }
  }
  return sized;
}

uint32_t last_entry_kb(const CacheEntries& entries, uint8_t kind, uint32_t otherwise) {
  uint32_t kb = otherwise;
  for (const CacheEntry& entry : entries.span()) {
    if (entry.kind == kind) {
      kb = entry.kb;
    }
  }
  return kb;
}

uint32_t leaf4_handover_kb(Platform& platform, uint32_t max_std_leaf, uint8_t kind) {
  if (max_std_leaf < 4) {
    return kCacheUnknown;
  }
  return last_entry_kb(deterministic_cache_entries(platform, 4), kind, kCacheUnknown);
}

}  // namespace tavrik
