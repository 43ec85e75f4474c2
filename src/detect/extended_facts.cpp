// The extended facts: the leaves of the feature-flag table, XCR0, AVX10, the
// hypervisor's text and the microcode revision, and the x86-64 level.
#include "detect/extended_facts.h"

#include <array>
#include <cstring>

#include "platform/text_bytes.h"

namespace tavrik {

namespace {

constexpr uint32_t kHypervisorLeaf = 0x40000000;
constexpr uint32_t kAvx10Leaf = 0x24;
constexpr uint32_t kXcr0 = 0;

// The highest standard and extended leaves of the processor the facts are
// read on (the extended one 0 below 0x80000001, as the snapshot keeps it).
// They may be below the record's, which come from the processor the
// program started on.
struct OwnHighest {
  uint32_t standard = 0;
  uint32_t extended = 0;
};

OwnHighest own_highest(Platform& p) {
  const uint32_t extended = p.cpuid(0x80000000, 0).eax;
  return {p.cpuid(0, 0).eax, extended >= 0x80000001 ? extended : 0};
}

// Whether the highest leaves (and, for leaf 7, the highest subleaf that
// subleaf 0 gives in EAX) reach a leaf.
bool reaches(const OwnHighest& highest, const FlagLeaf& at, uint32_t leaf7_subleaves) {
  if (at.leaf >= 0x80000000) {
    return highest.extended != 0 && at.leaf <= highest.extended;
  }
  if (at.leaf > highest.standard) {
    return false;
  }
  return at.leaf != 7 || at.subleaf <= leaf7_subleaves;
}

bool all_set(const ProcessorState& s, std::initializer_list<FeatureFlag> flags) {
  for (const FeatureFlag& flag : flags) {
    if (!has_flag(s, flag)) {
      return false;
    }
  }
  return true;
}

constexpr uint64_t kSseState = 1u << 1;
constexpr uint64_t kAvxState = 1u << 2;
constexpr uint64_t kAvx512State = 0x7u << 5;  // opmask, ZMM0-15 upper halves, ZMM16-31

constexpr StateGroup kStateGroups[] = {
    {"x87", "x87", 1u << 0},
    {"SSE", "sse", kSseState},
    {"AVX", "avx", kAvxState},
    {"MPX", "mpx", 0x3u << 3},
    {"AVX-512", "avx512", kAvx512State},
    {"PKRU", "pkru", 1u << 9},
    {"AMX", "amx", 0x3u << 17},
    {"APX", "apx", 1u << 19},
};

bool xcr0_enables(const ExtendedFacts& facts, uint64_t bits) {
  return facts.has_xcr0 && (facts.xcr0 & bits) == bits;
}

}  // namespace

bool microcode_revision_of(const MicrocodeAnswer& answer, VendorId vendor, uint32_t& revision) {
  const MicrocodeHalf half = vendor_rules(vendor).microcode_half;
  switch (answer.form) {
    case MicrocodeForm::none:
      return false;
    case MicrocodeForm::revision:
      revision = static_cast<uint32_t>(answer.value);
      return true;
    case MicrocodeForm::update_signature_register:
      if (half == MicrocodeHalf::unknown) {
        return false;
      }
      revision = static_cast<uint32_t>(half == MicrocodeHalf::high ? answer.value >> 32
                                                                   : answer.value & 0xFFFFFFFFu);
      return true;
  }
  return false;
}

void read_extended_facts(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  ExtendedFacts facts;
  facts.read = true;
  // Only the leaves that the processor they are read on reports.
  const OwnHighest highest = own_highest(p);

  // The leaves ascend, so leaf 7 subleaf 0, which gives the highest subleaf
  // in EAX, is read before the subleaves it allows.
  FeatureLeaves leaves;
  uint32_t leaf7_subleaves = 0;
  for (const FlagLeaf& at : flag_leaves()) {
    if (reaches(highest, at, leaf7_subleaves)) {
      leaves.store(at, p.cpuid(at.leaf, at.subleaf));
      if (at == FlagLeaf{7, 0}) {
        leaf7_subleaves = leaves[at].eax;
      }
    }
  }
  s.leaves = leaves;

  // XGETBV faults unless the operating system has enabled XSAVE.
  if (has_flag(s, flag::kOsxsave)) {
    facts.has_xcr0 = true;
    facts.xcr0 = p.xgetbv(kXcr0);
  }
  if (has_flag(s, flag::kAvx10) && highest.standard >= kAvx10Leaf) {
    facts.avx10_leaf = p.cpuid(kAvx10Leaf, 0);
  }

  // Its leaf 1 says whether a hypervisor's range is there.
  if (has_flag(s, flag::kHypervisor)) {
    const CpuidRegs regs = p.cpuid(kHypervisorLeaf, 0);
    facts.hypervisor = register_text(regs.ebx, regs.ecx, regs.edx);
    size_t length = facts.hypervisor.size();
    while (length > 0 && facts.hypervisor[length - 1] == '\0') {
      --length;
    }
    facts.has_hypervisor = true;
    facts.hypervisor_length = static_cast<uint8_t>(length);
  }

  // The revision of the processor the record is bound to: the first one the
  // survey visited of the first core kind (processor 0 where it visited
  // none).
  facts.has_microcode = microcode_revision_of(p.microcode_revision(s.survey.first_processor),
                                              s.vendor, facts.microcode);
  ctx.state.extended = facts;
}

X86Level processor_level(const ProcessorState& s) {
  using namespace flag;
  if (!all_set(s, {kLm, kCmov, kCx8, kFpu, kFxsr, kMmx, kSse, kSse2})) {
    return X86Level::none;
  }
  if (!all_set(s, {kCx16, kLahfLm, kPopcnt, kPni, kSse41, kSse42, kSsse3})) {
    return X86Level::baseline;
  }
  if (!all_set(s, {kAvx, kAvx2, kBmi1, kBmi2, kF16c, kFma, kAbm, kMovbe})) {
    return X86Level::v2;
  }
  if (!all_set(s, {kAvx512f, kAvx512bw, kAvx512cd, kAvx512dq, kAvx512vl})) {
    return X86Level::v3;
  }
  return X86Level::v4;
}

X86Level usable_level(const ProcessorState& s) {
  const X86Level level = processor_level(s);
  if (level < X86Level::v3) {
    return level;
  }
  if (!has_flag(s, flag::kOsxsave) || !xcr0_enables(s.extended, kSseState | kAvxState)) {
    return X86Level::v2;
  }
  if (level == X86Level::v4 && !xcr0_enables(s.extended, kAvx512State)) {
    return X86Level::v3;
  }
  return level;
}

const char* level_name(X86Level level) {
  switch (level) {
    case X86Level::none:
      return nullptr;
    case X86Level::baseline:
      return "x86-64";
    case X86Level::v2:
      return "x86-64-v2";
    case X86Level::v3:
      return "x86-64-v3";
    case X86Level::v4:
      return "x86-64-v4";
  }
  return nullptr;
}

std::span<const StateGroup> state_groups() {
  return kStateGroups;
}

bool state_enabled(const ExtendedFacts& facts, const StateGroup& group) {
  return xcr0_enables(facts, group.bits);
}

Avx10 avx10_of(const ProcessorState& s) {
  Avx10 a;
  if (!has_flag(s, flag::kAvx10)) {
    return a;
  }
  const uint32_t ebx = s.extended.avx10_leaf.ebx;
  a.present = true;
  a.version = ebx & 0xFF;
  for (uint32_t i = 0; i < 3; ++i) {
    if (((ebx >> (16 + i)) & 1) != 0) {
      a.vector_bits[a.vector_lengths++] = 128u << i;
    }
  }
  return a;
}

}  // namespace tavrik
