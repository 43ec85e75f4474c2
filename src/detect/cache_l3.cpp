// The size of the level-3 cache integrated in the processor.
#include "detect/cache_descriptors.h"
#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

using namespace descriptor_rows;

constexpr uint8_t kDescriptorNoL3 = 0x40;

// The Intel L3 descriptors of leaf 2; the first register that settles the
// size wins. Unsettled: kCacheUnknown.
uint32_t intel_descriptor_l3_kb(Platform& p, uint32_t max_std_leaf) {
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    for (const uint8_t byte : descriptor_bytes(value)) {
      if (byte == kDescriptorNoL3) {
        return kCacheNone;
      }
      if (byte == kDescriptorUseLeaf4) {
        if (const uint32_t kb = leaf4_handover_kb(p, max_std_leaf, kKindL3Unified);
            kb != kCacheUnknown) {
          return kb;
        }
        break;
      }
      if (const uint32_t kb = descriptor_kb(kL3Descriptors, byte); kb != 0) {
        return kb;
      }
    }
  }
  return kCacheUnknown;
}

uint32_t intel_l3_kb(Platform& p, uint32_t sign, uint32_t max_std_leaf) {
  const uint32_t sig = masked_signature(sign);
  if (sig < 0xF00) {
    return kCacheNone;
  }
  const uint32_t kb = intel_descriptor_l3_kb(p, max_std_leaf);
  // With an extended model or family, no L3 descriptor means no L3.
  return sig >= 0x10000 && kb == kCacheUnknown ? kCacheNone : kb;
}

uint32_t amd_l3_kb(Platform& p, uint32_t sign) {
  if (masked_signature(sign) < 0xF00) {
    return kCacheNone;
  }
  if (p.cpuid(0x80000000, 0).eax < 0x80000006) {
    return kCacheUnknown;
  }
  // The whole package's L3 in units of 512 KB. Before family 17h the size is
  // taken only up to 64 units; from family 17h on, whatever the number.
  const uint32_t units = p.cpuid(0x80000006, 0).edx >> 18;
  if (units <= 64 || masked_signature(sign) >= 0x800F00) {
    return units * 512;
  }
  return kCacheUnknown;
}

// The descriptor-only rule: the first L3 descriptor of leaf 2 (0x49, which
// these processors read as an L2, aside); none found is no L3.
uint32_t descriptor_l3_kb(Platform& p) {
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    for (const uint8_t byte : descriptor_bytes(value)) {
      if (byte == kDescriptor49) {
        continue;
      }
      if (const uint32_t kb = descriptor_kb(kL3Descriptors, byte); kb != 0) {
        return kb;
      }
    }
  }
  return kCacheNone;
}

}  // namespace

uint32_t l3_cache_kb(const ProcessorState& s, Platform& p) {
  switch (vendor_rules(s.vendor).caches) {
    case CacheRules::intel:
      return intel_l3_kb(p, s.cpuid_sign, s.max_std_leaf);
    case CacheRules::amd:
      return amd_l3_kb(p, s.cpuid_sign);
    case CacheRules::centaur:
      // The processors with leaf 4 (Zhaoxin) state their L3 there; the
      // others have none.
      if (has_leaf4(s, p)) {
        return last_entry_kb(deterministic_cache_entries(p, 4), kKindL3Unified, kCacheNone);
      }
      return s.l3_kb;
    case CacheRules::descriptor:
      return s.max_std_leaf >= 2 ? descriptor_l3_kb(p) : kCacheNone;
    case CacheRules::cyrix:
    case CacheRules::rise:
    case CacheRules::transmeta:
    case CacheRules::nsc:
    case CacheRules::none:
      break;
  }
  return s.l3_kb;
}

void detect_l3_cache(RunContext& ctx) {
  ctx.state.l3_kb = l3_cache_kb(ctx.state, ctx.platform);
}

}  // namespace tavrik
