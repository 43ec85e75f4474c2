// The size of the level-2 cache integrated in the processor.
#include "detect/cache_descriptors.h"
#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

using namespace descriptor_rows;

constexpr uint32_t kL2Descriptor49Kb = kL2Descriptor49.kb;

bool has_extended_l2_leaf(Platform& p) {
  return p.cpuid(0x80000000, 0).eax >= 0x80000006;
}

// The L2 size that leaf 0x80000006 reports in ECX bits 16-31, or 0 when the
// leaf is absent.
uint32_t extended_l2_kb(Platform& p) {
  return has_extended_l2_leaf(p) ? p.cpuid(0x80000006, 0).ecx >> 16 : 0;
}

// The Intel L2 descriptors of leaf 2; the first register that settles the
// size wins, and "none" settles it too. Unsettled: kCacheUnknown.
uint32_t intel_descriptor_l2_kb(Platform& p, uint32_t sig, uint32_t max_std_leaf) {
  const bool below_family_f = short_signature(sig) < 0xF00;
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    // The nibble rule: 0x40-0x45 and 0x80-0x85, recognised in the lowest
    // byte only, give none or 64 KB times a power of two.
    const uint8_t lowest = static_cast<uint8_t>(value & 0xFF);
    const uint8_t high = lowest >> 4;
    const uint8_t n = lowest & 0x0F;
    if (below_family_f && (high == 4 || high == 8) && n <= 5) {
      return n == 0 ? kCacheNone : 64u << n;
    }
    for (const uint8_t byte : descriptor_bytes(value)) {
      if (byte == kDescriptorUseLeaf4) {
        if (const uint32_t kb = leaf4_handover_kb(p, max_std_leaf, kKindL2Unified);
            kb != kCacheUnknown) {
          return kb;
        }
        break;
      }
      if (byte == kDescriptor49) {
        if (below_family_f) {
          return kL2Descriptor49Kb;
        }
        continue;
      }
      if (const uint32_t kb = descriptor_kb(kL2Descriptors, byte); kb != 0) {
        return kb;
      }
    }
  }
  return kCacheUnknown;
}

uint32_t intel_l2_kb(Platform& p, uint32_t sig, uint32_t max_std_leaf) {
  if (short_signature(sig) < 0x600) {
    return kCacheNone;
  }
  const uint32_t kb = extended_l2_kb(p);
  if (kb == 0) {
    return intel_descriptor_l2_kb(p, sig, max_std_leaf);
  }
  // From Skylake-SP to Rocket Lake the extended leaf keeps 256 KB whatever
  // the L2 is: a level-2 cache that leaf 4 describes stands before it.
  if (max_std_leaf >= 4) {
    const CacheEntries entries = deterministic_cache_entries(p, 4);
    for (const CacheEntry& entry : entries.span()) {
      if (entry.level() == 2) {
        return entry.kb;
      }
    }
  }
  return kb;
}

uint32_t amd_l2_kb(Platform& p, uint32_t sig) {
  if (!has_extended_l2_leaf(p)) {
    return kCacheNone;
  }
  const uint32_t kb = p.cpuid(0x80000006, 0).ecx >> 16;
  if (kb == 0) {
    return kCacheUnknown;
  }
  // The first Duron reports 1 KB for its 64 KB L2.
  return short_signature(sig) == 0x630 ? 64 : kb;
}

// Cyrix and Transmeta share one rule: from 0x650 the extended leaf, else
// unknown. Below 0x650 a Cyrix has none; a Transmeta (the TM5800 is 0x543)
// has the one the extended leaf gives, where it gives one.
uint32_t cyrix_transmeta_l2_kb(Platform& p, uint32_t sig, CacheRules rules) {
  if (short_signature(sig) < 0x650) {
    return rules == CacheRules::transmeta ? extended_l2_kb(p) : kCacheNone;
  }
  const uint32_t kb = extended_l2_kb(p);
  return kb != 0 ? kb : kCacheUnknown;
}

// The C3 before Nehemiah holds its L2 size in bits 24-31. A later model
// with an extended model (the CNS, 0x40672) has a short signature in that
// range too, and reports bits 16-31 like every other.
bool centaur_l1_layout(uint32_t sign) {
  const bool extended_model = ((sign >> 16) & 0xF) != 0;
  return short_signature(sign) < 0x690 && !extended_model;
}

uint32_t centaur_l2_kb(Platform& p, uint32_t sign) {
  const uint32_t sig = short_signature(sign);
  if (sig < 0x660) {
    return kCacheNone;
  }
  if (!has_extended_l2_leaf(p)) {
    return kCacheUnknown;
  }
  const uint32_t ecx = p.cpuid(0x80000006, 0).ecx;
  if ((ecx >> 16) == 0) {
    return kCacheUnknown;
  }
  return centaur_l1_layout(sign) ? ecx >> 24 : ecx >> 16;
}

// The descriptor-only rule: the extended leaf where it states a size, else
// the first L2 descriptor of leaf 2, 0x49 included.
uint32_t descriptor_l2_kb(Platform& p) {
  if (const uint32_t kb = extended_l2_kb(p); kb != 0) {
    return kb;
  }
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    for (const uint8_t byte : descriptor_bytes(value)) {
      if (byte == kDescriptor49) {
        return kL2Descriptor49Kb;
      }
      uint32_t kb = descriptor_kb(kL2Descriptors, byte);
      if (kb == 0) {
        kb = descriptor_kb(kL2NibbleDescriptors, byte);
      }
      if (kb != 0) {
        return kb;
      }
    }
  }
  return kCacheNone;
}

}  // namespace

uint32_t l2_cache_kb(const ProcessorState& s, Platform& p) {
  switch (vendor_rules(s.vendor).caches) {
    case CacheRules::intel:
      return intel_l2_kb(p, s.cpuid_sign, s.max_std_leaf);
    case CacheRules::amd:
      return amd_l2_kb(p, s.cpuid_sign);
    case CacheRules::cyrix:
    case CacheRules::transmeta:
      return cyrix_transmeta_l2_kb(p, s.cpuid_sign, vendor_rules(s.vendor).caches);
    case CacheRules::centaur:
      return centaur_l2_kb(p, s.cpuid_sign);
    case CacheRules::descriptor:
      return s.max_std_leaf >= 2 ? descriptor_l2_kb(p) : kCacheNone;
    case CacheRules::nsc:
      // No leaf, or a size of 0: no L2.
      return extended_l2_kb(p);
    case CacheRules::rise:
    case CacheRules::none:
      break;
  }
  return s.l2_kb;
}

bool l2_in_l1_layout(const ProcessorState& s) {
  return vendor_rules(s.vendor).caches == CacheRules::centaur && centaur_l1_layout(s.cpuid_sign);
}

uint32_t l2_sharing(const ProcessorState& s, Platform& p) {
  if (vendor_rules(s.vendor).caches != CacheRules::centaur || !has_leaf4(s, p)) {
    return 0;
  }
  uint32_t sharing = 0;
  const CacheEntries entries = deterministic_cache_entries(p, 4);
  for (const CacheEntry& entry : entries.span()) {
    if (entry.level() == 2) {
      sharing = entry.sharing;
    }
  }
  return sharing;
}

void detect_l2_cache(RunContext& ctx) {
  ctx.state.l2_kb = l2_cache_kb(ctx.state, ctx.platform);
  ctx.state.l2_sharing = l2_sharing(ctx.state, ctx.platform);
}

}  // namespace tavrik
