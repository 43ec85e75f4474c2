// The extended facts: the leaves of the feature-flag table, XCR0, AVX10, the
// hypervisor's text and the microcode revision, and the x86-64 level.
#include "detect/extended_facts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "detect/hypervisor.h"
#include "detect/survey.h"
#include "platform/text_bytes.h"

namespace tavrik {

namespace {

constexpr uint32_t kHypervisorLeaf = 0x40000000;
constexpr uint32_t kAvx10Leaf = 0x24;
constexpr uint32_t kXcr0 = 0;

// The highest standard, extended and Centaur leaves of the processor the
// facts are read on (the extended one 0 below 0x80000001, the Centaur one 0
// below 0xC0000000, as the snapshot keeps them). They may be below the
// record's, which come from the processor the program started on.
struct OwnHighest {
  uint32_t standard = 0;
  uint32_t extended = 0;
  uint32_t centaur = 0;
};

OwnHighest own_highest(Platform& p) {
  const uint32_t extended = p.cpuid(0x80000000, 0).eax;
  const uint32_t centaur = p.cpuid(0xC0000000, 0).eax;
  return {p.cpuid(0, 0).eax, extended >= 0x80000001 ? extended : 0,
          centaur >= 0xC0000000 ? centaur : 0};
}

// Whether the highest leaves (and, for leaf 7, the highest subleaf that
// subleaf 0 gives in EAX) reach a leaf.
// The Centaur range's flags are the maker's from the family its row names.
bool reaches(const ProcessorState& s, const OwnHighest& highest, const FlagLeaf& at,
             uint32_t leaf7_subleaves) {
  if (at.leaf >= 0xC0000000) {
    const uint8_t from = vendor_rules(s.vendor).centaur_flags_family;
    return from != 0 && ((s.cpuid_sign >> 8) & 0xF) >= from && highest.centaur >= at.leaf;
  }
  if (at.leaf >= 0x80000000) {
    return highest.extended != 0 && at.leaf <= highest.extended;
  }
  if (at.leaf > highest.standard) {
    return false;
  }
  return at.leaf != 7 || at.subleaf <= leaf7_subleaves;
}

bool all_set(const ProcessorState& s, std::span<const FeatureFlag> flags) {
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
constexpr uint64_t kAmxState = 0x3u << 17;    // XTILECFG, XTILEDATA
constexpr uint64_t kApxState = 1u << 19;

// The flags each level adds, as glibc's get_isa_level tests them.
using namespace flag;
constexpr FeatureFlag kBaselineFlags[] = {kLm, kCmov, kCx8, kFpu, kFxsr, kMmx, kSse, kSse2};
constexpr FeatureFlag kV2Flags[] = {kCx16, kLahfLm, kPopcnt, kPni, kSse41, kSse42, kSsse3};
constexpr FeatureFlag kV3Flags[] = {kAvx, kAvx2, kBmi1, kBmi2, kF16c, kFma, kAbm, kMovbe};
constexpr FeatureFlag kV4Flags[] = {kAvx512f, kAvx512bw, kAvx512cd, kAvx512dq, kAvx512vl};

// The state a flag's instructions need: a name, or the beginning of names
// ending in "*". The VEX-encoded instructions fault without the SSE and AVX
// state, the EVEX-encoded ones without the AVX-512 state too.
struct FlagState {
  const char* name;
  uint64_t bits;
};
// clang-format off
constexpr FlagState kFlagStates[] = {
    {"avx", kSseState | kAvxState},
    {"avx2", kSseState | kAvxState},
    {"avx_*", kSseState | kAvxState},  // avx_vnni, avx_ifma, avx_vnni_int8, ...
    {"fma", kSseState | kAvxState},
    {"fma4", kSseState | kAvxState},
    {"f16c", kSseState | kAvxState},
    {"xop", kSseState | kAvxState},
    {"vaes", kSseState | kAvxState},
    {"vpclmulqdq", kSseState | kAvxState},
    {"sha512", kSseState | kAvxState},
    {"sm3", kSseState | kAvxState},
    {"sm4", kSseState | kAvxState},
    {"avx512*", kSseState | kAvxState | kAvx512State},
    {"avx10", kSseState | kAvxState | kAvx512State},
    {"amx_*", kAmxState},
    {"apx_*", kApxState},
};
// clang-format on

constexpr bool names_flag(const FlagState& row, std::string_view name) {
  const std::string_view pattern = row.name;
  if (pattern.ends_with('*')) {
    return name.starts_with(pattern.substr(0, pattern.size() - 1));
  }
  return name == pattern;
}

constexpr uint64_t state_of_flag(const FeatureFlag& flag) {
  for (const FlagState& row : kFlagStates) {
    if (names_flag(row, flag.name)) {
      return row.bits;
    }
  }
  return 0;
}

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

constexpr uint64_t kVexState = kSseState | kAvxState;
constexpr uint64_t kEvexState = kVexState | kAvx512State;

consteval VectorMember member(std::string_view flag, const char* name) {
  return {flag_named(flag), name};
}

constexpr VectorMember kAvx512Members[] = {
    member("avx512f", "F"),
    member("avx512cd", "CD"),
    member("avx512er", "ER"),
    member("avx512pf", "PF"),
    member("avx512bw", "BW"),
    member("avx512dq", "DQ"),
    member("avx512vl", "VL"),
    member("avx512ifma", "IFMA"),
    member("avx512vbmi", "VBMI"),
    member("avx512_vbmi2", "VBMI2"),
    member("avx512_vnni", "VNNI"),
    member("avx512_bitalg", "BITALG"),
    member("avx512_vpopcntdq", "VPOPCNTDQ"),
    member("avx512_4vnniw", "4VNNIW"),
    member("avx512_4fmaps", "4FMAPS"),
    member("avx512_vp2intersect", "VP2INTERSECT"),
    member("avx512_bf16", "BF16"),
    member("avx512_fp16", "FP16"),
};
constexpr VectorMember kAvxVnni[] = {member("avx_vnni", "AVX-VNNI")};
constexpr VectorMember kAvxVnniInt8[] = {member("avx_vnni_int8", "AVX-VNNI-INT8")};
constexpr VectorMember kAvxVnniInt16[] = {member("avx_vnni_int16", "AVX-VNNI-INT16")};
constexpr VectorMember kAvxIfma[] = {member("avx_ifma", "AVX-IFMA")};
constexpr VectorMember kAvxNeConvert[] = {member("avx_ne_convert", "AVX-NE-CONVERT")};
constexpr VectorMember kAmxMembers[] = {
    member("amx_tile", "TILE"), member("amx_int8", "INT8"),       member("amx_bf16", "BF16"),
    member("amx_fp16", "FP16"), member("amx_complex", "COMPLEX"),
};
constexpr VectorMember kAvx10[] = {member("avx10", "AVX10")};

constexpr VectorGroup kVectorGroups[] = {
    {"AVX-512", kEvexState, kAvx512Members, true, false},
    {"AVX-VNNI", kVexState, kAvxVnni, false, false},
    {"AVX-VNNI-INT8", kVexState, kAvxVnniInt8, false, false},
    {"AVX-VNNI-INT16", kVexState, kAvxVnniInt16, false, false},
    {"AVX-IFMA", kVexState, kAvxIfma, false, false},
    {"AVX-NE-CONVERT", kVexState, kAvxNeConvert, false, false},
    {"AMX", kAmxState, kAmxMembers, true, false},
    // AVX10 at any vector length uses the AVX-512 state (opmasks, 32
    // registers).
    {"AVX10", kEvexState, kAvx10, false, true},
};

// clang-format off
constexpr FeatureFlag kIsaExtensions[] = {
    flag_named("sse4_2"),
    flag_named("popcnt"),
    flag_named("aes"),
    flag_named("pclmulqdq"),
    flag_named("sha_ni"),
    flag_named("movbe"),
    flag_named("bmi1"),
    flag_named("bmi2"),
    flag_named("avx"),
    flag_named("avx2"),
    flag_named("fma"),
    flag_named("f16c"),
    flag_named("vaes"),
    flag_named("vpclmulqdq"),
    flag_named("gfni"),
    flag_named("avx_vnni"),
    flag_named("avx_ifma"),
    flag_named("avx_vnni_int8"),
    flag_named("avx512f"),
    flag_named("avx512cd"),
    flag_named("avx512bw"),
    flag_named("avx512dq"),
    flag_named("avx512vl"),
    flag_named("avx512_vnni"),
    flag_named("avx512_bf16"),
    flag_named("avx512_fp16"),
    flag_named("avx10"),
    flag_named("amx_tile"),
    flag_named("amx_int8"),
    flag_named("amx_bf16"),
    flag_named("amx_fp16"),
    flag_named("apx_f"),
};
// clang-format on

// Leaf 0x16's frequencies of each kind of core, the first surveyed
// processor of the kind giving them (one the survey took from the operating
// system's records gives those of a visited one it describes alike; the
// processor the thread is on stands in where the survey visited none);
// where the leaf gives none, what the operating system states for the
// first processor the survey visited.
Frequencies read_frequencies(const ProcessorState& s, Platform& p) {
  Frequencies out;
  std::vector<SurveyedProcessor> here;
  std::span<const SurveyedProcessor> records = s.surveyed;
  if (records.empty()) {
    read_visited_core(s, p, here.emplace_back());
    records = here;
  }
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;
  std::array<const SurveyedProcessor*, 3> first_of_kind = {};
  for (const SurveyedProcessor& record : records) {
    const auto k = static_cast<size_t>(kind_of(leaves, record));
    if (first_of_kind[k] == nullptr) {
      first_of_kind[k] = &record;
    }
  }
  const bool one_kind = std::ranges::count(first_of_kind, nullptr) >= 2;
  bool any_value = false;
  for (size_t k = 0; k < first_of_kind.size(); ++k) {
    const SurveyedProcessor* r = first_of_kind[k];
    if (r == nullptr) {
      continue;
    }
    const bool values = r->base_mhz != 0 || r->max_mhz != 0 || r->bus_mhz != 0;
    // A kind the operating system's records alone name has its place with
    // no value, so that no other kind's value reads as the machine's.
    if (values || (!one_kind && !r->visited)) {
      out.kinds.push_back(
          {one_kind ? std::nullopt : std::optional<CoreKind>(static_cast<CoreKind>(k)), r->base_mhz,
           r->max_mhz, r->bus_mhz});
    }
    any_value = any_value || values;
  }
  if (any_value) {
    out.source = FrequencySource::cpuid;
    return out;
  }
  const FrequencyAnswer os = p.processor_frequencies(s.survey.first_processor);
  if (os.base_mhz != 0 || os.max_mhz != 0) {
    out.source = FrequencySource::os;
    out.kinds.push_back({std::nullopt, os.base_mhz, os.max_mhz, 0});
  }
  return out;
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
    if (reaches(s, highest, at, leaf7_subleaves)) {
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

  facts.virtualization = identify_hypervisor(s, p);
  facts.frequencies = read_frequencies(s, p);

  // The revision of the processor the record is bound to: the first one the
  // survey visited of the first core kind (processor 0 where it visited
  // none).
  facts.has_microcode = microcode_revision_of(p.microcode_revision(s.survey.first_processor),
                                              s.vendor, facts.microcode);
  ctx.state.extended = facts;
}

std::span<const FeatureFlag> level_flags(X86Level level) {
  switch (level) {
    case X86Level::none:
      break;
    case X86Level::baseline:
      return kBaselineFlags;
    case X86Level::v2:
      return kV2Flags;
    case X86Level::v3:
      return kV3Flags;
    case X86Level::v4:
      return kV4Flags;
  }
  return {};
}

std::vector<const char*> missing_level_flags(const ProcessorState& s, X86Level level) {
  std::vector<const char*> missing;
  for (auto l = X86Level::baseline; l <= level; l = static_cast<X86Level>(uint8_t(l) + 1)) {
    for (const FeatureFlag& flag : level_flags(l)) {
      if (!has_flag(s, flag)) {
        missing.push_back(flag.name);
      }
    }
  }
  return missing;
}

X86Level processor_level(const ProcessorState& s) {
  X86Level level = X86Level::none;
  for (const X86Level next : {X86Level::baseline, X86Level::v2, X86Level::v3, X86Level::v4}) {
    if (!all_set(s, level_flags(next))) {
      break;
    }
    level = next;
  }
  return level;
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

bool state_bits_enabled(const ExtendedFacts& facts, uint64_t bits) {
  return xcr0_enables(facts, bits);
}

std::span<const VectorGroup> vector_groups() {
  return kVectorGroups;
}

std::span<const FeatureFlag> isa_extensions() {
  return kIsaExtensions;
}

std::span<const StateGroup> state_groups() {
  return kStateGroups;
}

bool state_enabled(const ExtendedFacts& facts, const StateGroup& group) {
  return xcr0_enables(facts, group.bits);
}

bool flag_usable(const ProcessorState& s, const FeatureFlag& flag) {
  const uint64_t state = state_of_flag(flag);
  return has_flag(s, flag) && (state == 0 || xcr0_enables(s.extended, state));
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
