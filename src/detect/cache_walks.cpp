// The leaf-2 and leaf-4 walks shared by the cache steps.
#include "detect/cache_walks.h"

namespace tavrik {

void leaf2_register_walk(RunContext& ctx, DescriptorHandler handler) {
  // The repeat count in EAX bits 0-7 is not honoured: one execution only.
  const CpuidRegs r = ctx.platform.cpuid(2, 0);
  const uint32_t values[4] = {r.edx, r.ecx, r.ebx, r.eax & 0xFFFFFF00u};
  for (uint32_t value : values) {
    // A register with bit 31 set holds no descriptors.
    if ((value & 0x80000000u) == 0) {
      handler(ctx, value);
    }
  }
}

uint32_t descriptor_kb(std::span<const DescriptorSize> table, uint8_t descriptor) {
  for (const DescriptorSize& row : table) {
    if (row.descriptor == descriptor) {
      return row.kb;
    }
  }
  return 0;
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

}  // namespace tavrik
