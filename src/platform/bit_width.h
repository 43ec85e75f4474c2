// The width in bits of a count of values, as the topology and cache leaves
// number processors by APIC-ID fields.
#pragma once

#include <cstdint>

namespace tavrik {

// Bits that number `n` values: ceil(log2(n)); 0 for n of 0 or 1.
inline uint32_t ceil_log2(uint32_t n) {
  uint32_t bits = 0;
  while (bits < 32 && (uint64_t{1} << bits) < n) {
    ++bits;
  }
  return bits;
}

}  // namespace tavrik
