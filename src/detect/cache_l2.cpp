// The size of the level-2 cache integrated in the processor.
#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

// Level-2 descriptors outside the nibble rule. 0x49 is handled apart: it
// names the L2 only below family 0xF.
constexpr DescriptorSize kL2Descriptors[] = {
    {0x21, 256}, {0x39, 128},  {0x3A, 192},  {0x3B, 128},  {0x3C, 256}, {0x3D, 384},
    {0x3E, 512}, {0x48, 3072}, {0x4E, 6144}, {0x78, 1024}, {0x79, 128}, {0x7A, 256},
    {0x7B, 512}, {0x7C, 1024}, {0x7D, 2048}, {0x7F, 512},  {0x86, 512}, {0x87, 1024},
};

constexpr uint8_t kDescriptor49 = 0x49;
constexpr uint32_t kL2Descriptor49Kb = 4096;

bool has_extended_l2_leaf(RunContext& ctx) {
  return ctx.platform.cpuid(0x80000000, 0).eax >= 0x80000006;
}

// The L2 size that leaf 0x80000006 reports in ECX bits 16-31, or 0 when the
// leaf is absent.
uint32_t extended_l2_kb(RunContext& ctx) {
  return has_extended_l2_leaf(ctx) ? ctx.platform.cpuid(0x80000006, 0).ecx >> 16 : 0;
}

void l2_descriptor_handler(RunContext& ctx, uint32_t value) {
  ProcessorState& s = ctx.state;
  // The first value that settles the size wins; "none" settles it too.
  if (s.l2_kb != kCacheUnknown) {
    return;
  }
  const bool below_family_f = short_signature(s) < 0xF00;

  // The nibble rule: 0x40-0x45 and 0x80-0x85, recognised in the lowest byte
  // only, give none or 64 KB times a power of two.
  const uint8_t lowest = static_cast<uint8_t>(value & 0xFF);
  const uint8_t high = lowest >> 4;
  const uint8_t n = lowest & 0x0F;
  if (below_family_f && (high == 4 || high == 8) && n <= 5) {
    s.l2_kb = n == 0 ? kCacheNone : 64u << n;
    return;
  }

  for (const uint8_t byte : descriptor_bytes(value)) {
    if (byte == kDescriptorUseLeaf4) {
      if (s.max_std_leaf >= 4) {
        take_leaf4_size(ctx, kKindL2Unified, s.l2_kb);
      }
      return;
    }
    if (byte == kDescriptor49) {
      if (below_family_f) {
        s.l2_kb = kL2Descriptor49Kb;
        return;
      }
      continue;
    }
    if (const uint32_t kb = descriptor_kb(kL2Descriptors, byte); kb != 0) {
      s.l2_kb = kb;
      return;
    }
  }
}

void intel_l2(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (short_signature(s) < 0x600) {
    return;
  }
  s.l2_kb = kCacheUnknown;
  const uint32_t kb = extended_l2_kb(ctx);
  if (kb != 0) {
    s.l2_kb = kb;
    return;
  }
  leaf2_register_walk(ctx, l2_descriptor_handler);
}

void amd_l2(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (!has_extended_l2_leaf(ctx)) {
    return;
  }
  const uint32_t kb = ctx.platform.cpuid(0x80000006, 0).ecx >> 16;
  if (kb == 0) {
    s.l2_kb = kCacheUnknown;
  } else if (short_signature(s) == 0x630) {
    // The first Duron reports 1 KB for its 64 KB L2.
    s.l2_kb = 64;
  } else {
    s.l2_kb = kb;
  }
}

// Cyrix and Transmeta share one rule.
void cyrix_transmeta_l2(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (short_signature(s) < 0x650) {
    return;
  }
  const uint32_t kb = extended_l2_kb(ctx);
  s.l2_kb = kb != 0 ? kb : kCacheUnknown;
}

void centaur_l2(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  const uint32_t sig = short_signature(s);
  if (sig < 0x660) {
    return;
  }
  if (!has_extended_l2_leaf(ctx)) {
    s.l2_kb = kCacheUnknown;
    return;
  }
  const uint32_t ecx = ctx.platform.cpuid(0x80000006, 0).ecx;
  if ((ecx >> 16) == 0) {
    s.l2_kb = kCacheUnknown;
  } else if (sig < 0x690) {
    // The C3 before Nehemiah holds its L2 size in bits 24-31.
    s.l2_kb = ecx >> 24;
  } else {
    s.l2_kb = ecx >> 16;
  }
}

}  // namespace

void detect_l2_cache(RunContext& ctx) {
  switch (ctx.state.vendor) {
    case VendorId::intel:
      intel_l2(ctx);
      break;
    case VendorId::amd:
      amd_l2(ctx);
      break;
    case VendorId::cyrix:
    case VendorId::transmeta:
      cyrix_transmeta_l2(ctx);
      break;
    case VendorId::centaur:
      centaur_l2(ctx);
      break;
    case VendorId::unknown:
    case VendorId::rise:
      break;
  }
}

}  // namespace tavrik
