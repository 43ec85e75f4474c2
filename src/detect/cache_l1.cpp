// The L1 cache size of one core: data and instruction cache together.
#include <span>

#include "detect/cache_walks.h"
#include "detect/detect.h"

namespace tavrik {

namespace {

// Level-1 data and instruction caches, and the trace caches (0x70-0x73),
// whose thousands of micro-operations count as KB.
constexpr DescriptorSize kL1Descriptors[] = {
    {0x06, 8},  {0x08, 16}, {0x09, 32}, {0x0A, 8},  {0x0C, 16}, {0x0D, 16},
    {0x0E, 24}, {0x2C, 32}, {0x30, 32}, {0x60, 16}, {0x66, 8},  {0x67, 16},
    {0x68, 32}, {0x70, 12}, {0x71, 16}, {0x72, 32}, {0x73, 64},
};

void add_kb(ProcessorState& s, uint64_t kb) {
  s.l1_kb = cache_field_kb(s.l1_kb + kb);
}

void add_leaf4_l1(RunContext& ctx, uint8_t kind, uint32_t ebx, uint32_t ecx) {
  // A unified level-1 cache (0x23) is not counted.
  if (kind == kKindL1Data || kind == kKindL1Instruction) {
    add_kb(ctx.state, leaf4_cache_size(ebx, ecx));
  }
}

void l1_descriptor_handler(RunContext& ctx, uint32_t value) {
  ProcessorState& s = ctx.state;
  for (const uint8_t byte : descriptor_bytes(value)) {
    if (byte == kDescriptorUseLeaf4) {
      if (s.max_std_leaf >= 4) {
        s.l1_kb = 0;
        leaf4_cache_walk(ctx, add_leaf4_l1);
      }
      return;
    }
    add_kb(s, descriptor_kb(kL1Descriptors, byte));
  }
}

// The data and instruction sizes of the extended leaf 0x80000005.
void extended_l1(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  s.l1_kb = 0;
  if (ctx.platform.cpuid(0x80000000, 0).eax < 0x80000005) {
    return;
  }
  const CpuidRegs r = ctx.platform.cpuid(0x80000005, 0);
  uint32_t instruction = r.edx >> 24;
  // Family 15h reports the instruction cache that two cores share.
  const uint32_t family_model = family_and_model(s);
  if (family_model >= 0x600F00 && family_model < 0x700F00) {
    instruction /= 2;
  }
  s.l1_kb = (r.ecx >> 24) + instruction;
}

// The fixed sizes of the processors before the size could be read: below
// each short signature, its size.
struct FixedSize {
  uint32_t below;
  uint32_t kb;
};

constexpr FixedSize kIntelFixedSizes[] = {{0x480, 8}, {0x530, 16}, {0x600, 32}};
constexpr FixedSize kAmdFixedSizes[] = {{0x4E0, 8}, {0x500, 16}, {0x510, 24}};

// Sets the fixed size of the first row the signature is below; false when it
// is above them all.
bool fixed_size(ProcessorState& s, uint32_t sig, std::span<const FixedSize> sizes) {
  for (const FixedSize& row : sizes) {
    if (sig < row.below) {
      s.l1_kb = row.kb;
      return true;
    }
  }
  return false;
}

}  // namespace

void detect_l1_cache(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  const uint32_t sig = short_signature(s);
  switch (s.vendor) {
    case VendorId::intel:
      if (!fixed_size(s, sig, kIntelFixedSizes)) {
        s.l1_kb = 0;
        leaf2_register_walk(ctx, l1_descriptor_handler);
      }
      break;
    case VendorId::amd:
      if (!fixed_size(s, sig, kAmdFixedSizes)) {
        extended_l1(ctx);
      }
      break;
    case VendorId::cyrix:
      if (sig >= 0x490) {
        s.l1_kb = sig < 0x600 ? 16 : 64;
      }
      break;
    case VendorId::centaur:
      if (sig >= 0x580) {
        extended_l1(ctx);
      } else if (sig >= 0x540) {
        s.l1_kb = 64;
      }
      break;
    case VendorId::rise:
      if (sig >= 0x500) {
        s.l1_kb = sig < 0x530 ? 16 : 0;
      }
      break;
    case VendorId::transmeta:
      if (sig >= 0x500) {
        extended_l1(ctx);
      }
      break;
    case VendorId::unknown:
      break;
  }
}

}  // namespace tavrik
