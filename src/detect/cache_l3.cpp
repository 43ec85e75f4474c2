// The size of the level-3 cache integrated in the processor (Intel and AMD).
#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

constexpr uint8_t kDescriptorNoL3 = 0x40;

// Level-3 descriptors; here 0x49 counts for every signature.
constexpr DescriptorSize kL3Descriptors[] = {
    {0x22, 512},   {0x23, 1024},  {0x25, 2048}, {0x29, 4096},  {0x46, 4096},  {0x47, 8192},
    {0x49, 4096},  {0x4A, 6144},  {0x4B, 8192}, {0x4C, 12288}, {0x4D, 16384}, {0xD0, 512},
    {0xD1, 1024},  {0xD2, 2048},  {0xD6, 1024}, {0xD7, 2048},  {0xD8, 4096},  {0xDC, 1536},
    {0xDD, 3072},  {0xDE, 6144},  {0xE2, 2048}, {0xE3, 4096},  {0xE4, 8192},  {0xEA, 12288},
    {0xEB, 18432}, {0xEC, 24576},
};

void l3_descriptor_handler(RunContext& ctx, uint32_t value) {
  ProcessorState& s = ctx.state;
  if (s.l3_kb != kCacheUnknown) {
    return;
  }
  for (const uint8_t byte : descriptor_bytes(value)) {
    if (byte == kDescriptorNoL3) {
      s.l3_kb = kCacheNone;
      return;
    }
    if (byte == kDescriptorUseLeaf4) {
      if (s.max_std_leaf >= 4) {
        take_leaf4_size(ctx, kKindL3Unified, s.l3_kb);
      }
      return;
    }
    if (const uint32_t kb = descriptor_kb(kL3Descriptors, byte); kb != 0) {
      s.l3_kb = kb;
      return;
    }
  }
}

void intel_l3(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  const uint32_t sig = masked_signature(s);
  if (sig < 0xF00) {
    return;
  }
  s.l3_kb = kCacheUnknown;
  leaf2_register_walk(ctx, l3_descriptor_handler);
  // With an extended model or family, no L3 descriptor means no L3.
  if (sig >= 0x10000 && s.l3_kb == kCacheUnknown) {
    s.l3_kb = kCacheNone;
  }
}

void amd_l3(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (masked_signature(s) < 0xF00) {
    return;
  }
  s.l3_kb = kCacheUnknown;
  if (ctx.platform.cpuid(0x80000000, 0).eax < 0x80000006) {
    return;
  }
  // The whole package's L3 in units of 512 KB. Before family 17h the size is
  // taken only up to 64 units; from family 17h on, whatever the number.
  const uint32_t units = ctx.platform.cpuid(0x80000006, 0).edx >> 18;
  if (units <= 64 || masked_signature(s) >= 0x800F00) {
    s.l3_kb = units * 512;
  }
}

}  // namespace

void detect_l3_cache(RunContext& ctx) {
  // Only Intel and AMD have an L3 rule.
  if (ctx.state.vendor == VendorId::intel) {
    intel_l3(ctx);
  } else if (ctx.state.vendor == VendorId::amd) {
    amd_l3(ctx);
  }
}

}  // namespace tavrik
