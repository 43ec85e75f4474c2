// Processor, core and thread counts: logical processors from the operating
// system, cores and Hyper-Threading from CPUID, physical processors from both.
#include <vector>

#include "detect/detect.h"
#include "detect/survey.h"

namespace tavrik {

namespace {

constexpr uint32_t kRelationProcessorCore = 0;
// Relationship (4 bytes), Size (4 bytes) and the Flags byte of a core record.
constexpr uint32_t kCoreRecordHeader = 9;

constexpr uint32_t kLevelTypeSmt = 1;
constexpr uint32_t kLevelTypeCore = 2;

uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint8_t at_most_255(uint32_t value) {
  return static_cast<uint8_t>(value > 255 ? 255 : value);
}

void store_threads(ProcessorState& s, uint32_t count) {
  s.threads = static_cast<uint16_t>(count & 0xFFFF);
}

// The count from the processor-core records: one record per core, all taken
// to have the size of the first, two logical processors each when the first
// core has more than one. False sends the count to the next source.
bool count_from_core_records(RunContext& ctx) {
  // On the heap: 17 KB would be the largest frame of the program.
  std::vector<uint8_t> records(kCoreRecordBufferSize);
  uint8_t* const buffer = records.data();
  uint32_t length = kCoreRecordBufferSize;
  if (ctx.platform.logical_processor_information_ex(ProcessorRelation::core, buffer, length) !=
      LookupCall::ok) {
    return false;
  }
  // Only bytes inside the returned length are read.
  if (length > kCoreRecordBufferSize || length < kCoreRecordHeader) {
    return false;
  }
  const uint32_t relationship = read_u32(buffer);
  const uint32_t size = read_u32(buffer + 4);
  if (relationship != kRelationProcessorCore || size < kCoreRecordHeader || size > length) {
    return false;
  }
  uint32_t count = length / size;
  if (buffer[8] != 0) {
    count *= 2;
  }
  store_threads(ctx.state, count);
  return true;
}

// The first of leaf 0xB's subleaves 0 and 1 whose level type is `type`.
bool find_leaf_b_level(RunContext& ctx, uint32_t type, CpuidRegs& level) {
  for (uint32_t subleaf = 0; subleaf < 2; ++subleaf) {
    level = ctx.platform.cpuid(0xB, subleaf);
    if (((level.ecx >> 8) & 0xFF) == type) {
      return true;
    }
  }
  return false;
}

// Significant bits of a value: 0 for 0, 1 for 1, 2 for 2 and 3, ...
uint8_t significant_bits(uint32_t value) {
  uint8_t bits = 0;
  while (value != 0) {
    ++bits;
    value >>= 1;
  }
  return bits;
}

// The package's logical count of leaf 1 (EBX bits 16-23).
uint32_t leaf1_package_logical(const ProcessorState& s) {
  return (s.leaf1().ebx >> 16) & 0xFF;
}

// The shared Hyper-Threading rule: the package's logical count against the
// core count. `cores` is the count before it is narrowed.
void shared_hyper_threading_rule(ProcessorState& s, uint32_t cores, uint32_t package_logical) {
  const uint8_t core_bits = significant_bits(cores - 1);
  s.core_smt_bits = core_bits < 1 ? 1 : core_bits;
  // A quotient of 0 counts as Hyper-Threading too.
  const uint32_t quotient = cores == 0 ? 0 : package_logical / cores;
  if (quotient != 1) {
    s.htt = 1;
    s.smt_bits = 1;
    s.core_smt_bits = static_cast<uint8_t>(s.core_smt_bits + 1);
  }
}

void intel_cores(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (s.max_std_leaf >= 0xB) {
    CpuidRegs level;
    if (find_leaf_b_level(ctx, kLevelTypeSmt, level)) {
      s.threads_per_core = static_cast<uint16_t>(level.ebx & 0xFFFF);
      s.smt_bits = static_cast<uint8_t>(level.eax & 0x1F);
      if (find_leaf_b_level(ctx, kLevelTypeCore, level)) {
        const uint32_t package_logical = level.ebx & 0xFFFF;
        s.core_smt_bits = static_cast<uint8_t>(level.eax & 0x1F);
        if (s.threads_per_core >= 2) {
          s.htt = 1;
        }
        if (s.threads_per_core != 0) {
          // A quotient of 0 leaves the core count as it was.
          const uint32_t quotient = package_logical / s.threads_per_core;
          if (quotient != 0) {
            s.cores = at_most_255(quotient);
          }
        }
        return;
      }
    }
  }
  if (s.max_std_leaf >= 4) {
    s.cores = static_cast<uint8_t>((ctx.platform.cpuid(4, 0).eax >> 26) + 1);
  }
  if (has_flag(s, flag::kHtt)) {
    shared_hyper_threading_rule(s, s.cores, leaf1_package_logical(s));
  }
}

void amd_cores(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  // Without the HTT flag or leaf 0x80000008 the processor has one core.
  if (!has_flag(s, flag::kHtt) || s.max_ext_leaf < 0x80000008) {
    return;
  }
  // Up to 256 cores: counted in 32 bits and narrowed after the halving.
  const uint32_t ecx = ctx.platform.cpuid(0x80000008, 0).ecx;
  const uint32_t package_threads = (ecx & 0xFF) + 1;
  uint32_t cores = package_threads;
  if (cores != 1 && s.cpuid_sign >= 0x800F00) {
    // From family 17h on the count is of threads; two threads sharing the
    // level-1 data cache mean two per core.
    const uint32_t eax = ctx.platform.cpuid(0x8000001D, 0).eax;
    if ((eax & 0xFF) == 0x21 && (eax & (1u << 14)) != 0) {
      cores /= 2;
    }
  }
  // Leaf 1's count stops at 255: a package of 256 threads has its count in
  // 0x80000008.
  const uint32_t leaf1_logical = leaf1_package_logical(s);
  shared_hyper_threading_rule(s, cores, leaf1_logical == 255 ? package_threads : leaf1_logical);
  s.cores = at_most_255(cores);
  // A package whose cores are numbered with gaps (CCDs partly populated)
  // needs the wider core-ID field that 0x80000008 ECX bits 12-15 state.
  const auto id_size = static_cast<uint8_t>((ecx >> 12) & 0xF);
  if (id_size > s.core_smt_bits) {
    s.core_smt_bits = id_size;
  }
}

// 2 to the power of the core-id width, kept in 8 bits (256 stores 0).
void set_core_id_span(ProcessorState& s) {
  s.core_id_span = static_cast<uint8_t>((uint64_t{1} << core_id_width(s)) & 0xFF);
}

void count_physical_processors(ProcessorState& s) {
  if (s.threads == 1 || s.cores == 0) {
    return;
  }
  uint32_t logical = s.threads;
  if (s.htt != 0) {
    // Two logical processors per core, or the threads per core of leaf 0xB
    // where it states more (a Xeon Phi has four).
    logical /= s.threads_per_core > 2 ? s.threads_per_core : 2u;
  }
  const uint32_t quotient = logical / s.cores;
  if (quotient != 0) {
    s.physical_cpus = at_most_255(quotient);
  }
}

}  // namespace

// Logical processors in the system, from the first source that answers.
void count_threads(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  if (s.is_wow64 == 1 && p.kernel32_present()) {
    uint32_t groups = 0;
    if (p.active_processor_group_count(groups) == LookupCall::ok) {
      const uint16_t active = static_cast<uint16_t>(groups & 0xFFFF);  // a WORD
      if (active > 1) {
        s.group_count = active;
        if (count_from_core_records(ctx)) {
          return;
        }
      }
    }
    uint32_t native = 0;
    if (p.native_system_info_processor_count(native) == LookupCall::ok) {
      store_threads(s, native);
      return;
    }
  }
  store_threads(s, p.system_info_processor_count());
}

bool has_leaf4(const ProcessorState& state, Platform& platform) {
  return state.max_std_leaf >= 4 && (platform.cpuid(4, 0).eax & 0x1F) != 0;
}

void count_processors(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  count_threads(ctx);
  survey_apic_ids(ctx);
  const CountRules rules = vendor_rules(s.vendor).counts;
  switch (rules) {
    case CountRules::intel:
      intel_cores(ctx);
      break;
    case CountRules::amd:
      amd_cores(ctx);
      break;
    case CountRules::centaur:
      // The multi-core processors (Zhaoxin, the VIA QuadCore) describe their
      // cores as Intel's do.
      if (has_leaf4(s, ctx.platform)) {
        intel_cores(ctx);
      }
      break;
    case CountRules::one_package:
    case CountRules::other:
      break;
  }
  set_core_id_span(s);
  correct_core_count(ctx);
  if (rules == CountRules::one_package) {
    // Leaves that tell no topology: every logical processor is a core of one
    // package.
    s.cores = at_most_255(s.threads == 0 ? 1 : s.threads);
    s.htt = 0;
    s.physical_cpus = 1;
  } else {
    count_physical_processors(s);
  }
  s.package = describe_packages(s);
}

}  // namespace tavrik
