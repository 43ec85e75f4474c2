// The L1 cache size of one core: data and instruction cache together.
#include <span>

#include "detect/cache_descriptors.h"
#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

using namespace descriptor_rows;

uint32_t add_kb(uint32_t sum, uint64_t kb) {
  return cache_field_kb(sum + kb);
}

// Whether the leaf-2 descriptor 0xFF hands the L1 over to leaf 4 (Intel), or
// is a byte like any other that names nothing (the descriptor-only rule).
enum class Leaf4Handover { yes, no };

// The sum of the L1 descriptors of leaf 2. With the hand-over, 0xFF ends the
// examination of its register and, where leaf 4 exists, replaces the sum so
// far by the leaf-4 data and instruction entries; registers examined later
// still add their descriptors.
uint32_t descriptor_l1_kb(Platform& p, uint32_t max_std_leaf, Leaf4Handover handover) {
  uint32_t kb = 0;
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    for (const uint8_t byte : descriptor_bytes(value)) {
      if (byte == kDescriptorUseLeaf4 && handover == Leaf4Handover::yes) {
        if (max_std_leaf >= 4) {
          kb = l1_entries_kb(deterministic_cache_entries(p, 4));
        }
        break;
      }
      kb = add_kb(kb, descriptor_kb(kL1Descriptors, byte));
    }
  }
  return kb;
}

// The data and instruction sizes of the extended leaf 0x80000005, or 0
// without the leaf.
uint32_t extended_l1_kb(Platform& p, uint32_t sign) {
  if (p.cpuid(0x80000000, 0).eax < 0x80000005) {
    return 0;
  }
  const CpuidRegs r = p.cpuid(0x80000005, 0);
  uint32_t instruction = r.edx >> 24;
  // Family 15h reports the instruction cache that two cores share.
  const uint32_t family_model = family_and_model(sign);
  if (family_model >= 0x600F00 && family_model < 0x700F00) {
    instruction /= 2;
  }
  return (r.ecx >> 24) + instruction;
}

// The fixed sizes of the processors before the size could be read: below
// each short signature, its size.
struct FixedSize {
  uint32_t below;
  uint32_t kb;
};

constexpr FixedSize kIntelFixedSizes[] = {{0x480, 8}, {0x530, 16}, {0x600, 32}};
constexpr FixedSize kAmdFixedSizes[] = {{0x4E0, 8}, {0x500, 16}, {0x510, 24}};

// The fixed size of the first row the signature is below; false when it is
// above them all.
bool fixed_size(uint32_t sig, std::span<const FixedSize> sizes, uint32_t& kb) {
  for (const FixedSize& row : sizes) {
    if (sig < row.below) {
      kb = row.kb;
      return true;
    }
  }
  return false;
}

// The Cyrix sizes: none known before the 5x86, 16 KB to the 6x86, 64 KB from
// the 6x86MX on.
uint32_t cyrix_l1_kb(uint32_t sig, uint32_t kb) {
  if (sig >= 0x490) {
    return sig < 0x600 ? 16 : 64;
  }
  return kb;
}

}  // namespace

uint32_t l1_entries_kb(const CacheEntries& entries) {
  uint32_t kb = 0;
  for (const CacheEntry& entry : entries.span()) {
    // A unified level-1 cache (0x23) is not counted.
    if (entry.kind == kKindL1Data || entry.kind == kKindL1Instruction) {
      kb = add_kb(kb, entry.kb);
    }
  }
  return kb;
}

uint32_t l1_cache_kb(const ProcessorState& s, Platform& p, bool* from_extended_leaf) {
  const uint32_t sig = short_signature(s);
  uint32_t kb = s.l1_kb;
  bool extended = false;
  switch (vendor_rules(s.vendor).caches) {
    case CacheRules::intel:
      if (!fixed_size(sig, kIntelFixedSizes, kb)) {
        kb = descriptor_l1_kb(p, s.max_std_leaf, Leaf4Handover::yes);
      }
      break;
    case CacheRules::amd:
      extended = !fixed_size(sig, kAmdFixedSizes, kb);
      break;
    case CacheRules::cyrix:
      kb = cyrix_l1_kb(sig, kb);
      break;
    case CacheRules::centaur:
      extended = sig >= 0x580;
      if (!extended && sig >= 0x540) {
        kb = 64;
      }
      break;
    case CacheRules::rise:
      if (sig >= 0x500) {
        kb = sig < 0x530 ? 16 : 0;
      }
      break;
    case CacheRules::transmeta:
      extended = sig >= 0x500;
      break;
    case CacheRules::descriptor:
      kb = s.max_std_leaf >= 2 ? descriptor_l1_kb(p, s.max_std_leaf, Leaf4Handover::no) : 0;
      break;
    case CacheRules::nsc:
      // The GX1 keeps the Cyrix sizes; from the GX2 on the extended leaf.
      extended = sig >= 0x550;
      if (!extended) {
        kb = cyrix_l1_kb(sig, kb);
      }
      break;
    case CacheRules::none:
      break;
  }
  if (extended) {
    kb = extended_l1_kb(p, s.cpuid_sign);
  }
  if (from_extended_leaf != nullptr) {
    *from_extended_leaf = extended;
  }
  return kb;
}

void detect_l1_cache(RunContext& ctx) {
  bool extended = false;
  ctx.state.l1_kb = l1_cache_kb(ctx.state, ctx.platform, &extended);
  ctx.state.l1_from_extended_leaf = extended;
}

}  // namespace tavrik
