// ProcessorState: the one record of everything a run finds out about the
// processor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/cache_entries.h"
#include "core/feature_flags.h"
#include "core/vendors.h"
#include "platform/platform.h"

namespace tavrik {

// Cache-size conventions of l2_kb and l3_kb: 0 none, 0xFFFF present but not
// determined. For l1_kb, 0 means not determined.
inline constexpr uint32_t kCacheNone = 0;
inline constexpr uint32_t kCacheUnknown = 0xFFFF;

// The processors the Windows program's 32-bit affinity masks can name.
inline constexpr int kMaxApicIds = 32;

// One group of a cache line that describes every core kind: `count` caches
// of `kb` KB each ("8 x 112 KB").
struct CacheGroup {
  uint32_t count = 0;
  uint32_t kb = 0;
  bool operator==(const CacheGroup&) const = default;
};

// The groups of one cache level, in the order the line writes them.
using CacheGroups = std::vector<CacheGroup>;

// What a cache line says: "Unknown", "None", or sizes, each with its count
// in front ("N x SIZE KB") or alone ("SIZE KB"). A machine whose cores
// differ has several groups, which the line joins with " + ".
enum class CacheSize : uint8_t { unknown, none, sized };
struct CacheLine {
  CacheSize size = CacheSize::unknown;
  bool counted = false;  // the sizes are written with their counts
  CacheGroups groups;    // when sized: one group, or one per kind and size
};

// What the survey read on one visited processor.
struct SurveyedProcessor {
  uint32_t number = 0;          // the processor the thread was bound to
  uint8_t initial_apic_id = 0;  // leaf 1 EBX bits 24-31, as the debug dump shows it
  // The APIC ID: leaf 0xB subleaf 0 EDX (the x2APIC ID) where leaf 0xB
  // describes the topology, else the initial one.
  uint32_t apic_id = 0;
  uint8_t kind = 0;     // the core type of leaf 0x1A or 0x80000026
  CacheEntries caches;  // its deterministic cache leaf: 4, or 0x8000001D on AMD
  // Leaf 0x16 where the vendor's core leaves have it: the base, maximum and
  // bus frequencies in MHz (EAX, EBX and ECX bits 0-15), 0 where not given.
  uint16_t base_mhz = 0;
  uint16_t max_mhz = 0;
  uint16_t bus_mhz = 0;
  // The core-count correction's split of the APIC ID (after a complete
  // survey whose IDs tell the processors apart).
  uint32_t smt_id = 0;
  uint32_t core_id = 0;

  // Where the survey took the operating system's records: whether CPUID was
  // read there (else its kind and caches are those of a visited processor
  // the system describes alike, or the system's own); whether the system
  // names it by a number of its own (a folded mask can count a processor it
  // cannot name); and the system's package, core and cache of each entry of
  // `caches`, which stand for the APIC ID's.
  bool visited = true;
  bool named = true;
  bool os_identity = false;
  uint32_t os_package = 0;
  uint32_t os_core = 0;
  std::vector<uint32_t> os_caches;
};

// An entry of `caches` that the operating system does not describe.
inline constexpr uint32_t kNoOsCache = 0xFFFFFFFF;

// The survey's verdict, once every processor is visited.
struct SurveyVerdict {
  // A record for every logical processor of the system (at least as many
  // as the operating system counts). An incomplete survey (a restricted
  // affinity mask, a processor the thread could not be bound to, more than
  // 32 processors or more than one group) can neither count the cores nor
  // describe them.
  bool complete = false;
  // The records include the operating system's (of processors the process
  // may not use), `from_os` of them of processors it names.
  bool os_records = false;
  uint32_t from_os = 0;
  // The visited processors do not all report the same core kind and the
  // same deterministic cache entries (hybrid processors, stacked caches).
  bool mixed = false;
  // The first visited processor says that the cores differ: Intel's hybrid
  // flag (leaf 7 EDX bit 15), AMD's heterogeneous core level (0x80000026).
  bool hybrid = false;
  // The processor a run on such a machine binds to before it detects again:
  // the lowest-numbered visited processor of the first core kind.
  uint32_t first_processor = 0;
  // Set only by a complete survey of such a machine, whose cache lines then
  // describe every core: the L1 and L2 groups and the sum of the distinct L3
  // caches. A level without entries has no groups and keeps its usual text.
  CacheGroups l1_groups;
  CacheGroups l2_groups;
  uint16_t l3_caches = 0;  // distinct L3 caches found
  uint32_t l3_total_kb = 0;
};

// A kind of core as the reports name it.
enum class CoreKind : uint8_t { performance, efficient, low_power_efficient };

// The cores and threads of one kind that a complete survey saw.
struct CoreKindCount {
  CoreKind kind = CoreKind::performance;
  uint32_t cores = 0;
  uint32_t threads = 0;
};

// What a complete survey tells of the package, once the core count is
// corrected.
struct PackageFacts {
  // The distinct L2 and L3 caches of the first visited processor's package
  // and the sum of the L3 sizes; 0 where the survey is incomplete or saw
  // fewer of the package's processors than it has cores.
  uint16_t l2_caches = 0;
  uint16_t l3_caches = 0;
  uint32_t l3_kb = 0;
  // The core kinds, in the order performance, efficient, low-power
  // efficient; a machine of one kind has one group.
  std::vector<CoreKindCount> core_kinds;
};

// One cache of the machine as the extended forms describe it: a level and
// type, the kind of core whose processors use it, its size and geometry,
// and how the processors share it. A fact that is not known is empty.
struct CacheDetail {
  uint8_t level = 0;
  CacheType type = CacheType::none;
  // The kind of core of the processors that use it; none on a machine of
  // one kind, and for a cache that cores of several kinds share.
  std::optional<CoreKind> kind;
  uint32_t kb = 0;               // thousands of micro-operations for a trace cache
  std::optional<uint32_t> ways;  // 0: fully associative
  std::optional<uint32_t> line_bytes;
  std::optional<uint32_t> shared_by;  // logical processors sharing one
  std::optional<uint32_t> cores;      // cores sharing one: 1 is one core's
  std::optional<uint32_t> instances;  // in one physical processor
  bool operator==(const CacheDetail&) const = default;
};

// The frequencies of one kind of core, in MHz; 0 where not known.
struct KindFrequencies {
  std::optional<CoreKind> kind;  // none on a machine of one kind
  uint32_t base_mhz = 0;
  uint32_t max_mhz = 0;
  uint32_t bus_mhz = 0;
};

// Where the frequencies come from: leaf 0x16, or the operating system
// where the leaf gives none.
enum class FrequencySource : uint8_t { none, cpuid, os };

struct Frequencies {
  FrequencySource source = FrequencySource::none;
  std::vector<KindFrequencies> kinds;  // in the order of the core kinds
};

// The role of the operating system under a hypervisor.
enum class VirtualRole : uint8_t { unknown, guest, root };

// A confidential guest: Intel TDX (leaf 0x21), or the isolation Hyper-V
// states (leaf 0x4000000C).
enum class ConfidentialGuest : uint8_t { none, tdx, hyperv_vbs, hyperv_snp, hyperv_tdx };

// The hypervisor by name and role, where leaf 1 says one is present.
struct Virtualization {
  bool present = false;
  const char* name = nullptr;  // nullptr: no known signature
  VirtualRole role = VirtualRole::unknown;
  ConfidentialGuest confidential = ConfidentialGuest::none;
};

// What the extended, JSON and metrics reports add to the other forms' facts,
// read from the processor the thread is bound to after detection.
struct ExtendedFacts {
  // Whether they were read (the record's feature leaves then hold the
  // leaves as they read them).
  bool read = false;
  // XCR0, only where leaf 1 ECX bit 27 (OSXSAVE) is set.
  bool has_xcr0 = false;
  uint64_t xcr0 = 0;
  // Leaf 0x24 subleaf 0 (the AVX10 version and vector lengths), where the
  // processor has AVX10.
  CpuidRegs avx10_leaf;
  // The hypervisor's vendor text of leaf 0x40000000, where leaf 1 says a
  // hypervisor is present; `hypervisor_length` bytes, trailing NULs removed.
  bool has_hypervisor = false;
  std::array<char, 12> hypervisor = {};
  uint8_t hypervisor_length = 0;
  bool has_microcode = false;
  uint32_t microcode = 0;
  Virtualization virtualization;
  Frequencies frequencies;
};

inline constexpr int kNameBytes = 48;
inline constexpr int kVendorBytes = 12;

struct ProcessorState {
  // --- CPUID snapshot -------------------------------------------------
  uint32_t max_std_leaf = 0;
  std::array<char, kVendorBytes> vendor_string = {'-', ' ', 'N', 'o', ' ', 'C',
                                                  'P', 'U', 'I', 'D', ' ', '-'};
  uint32_t cpuid_sign = 0;  // leaf 1 EAX; bits 28-31 later hold the product class
  uint8_t brand_index = 0;
  uint32_t max_ext_leaf = 0;
  std::array<char, kNameBytes> cpu_name = {};  // may hold 48 bytes and no NUL
  uint32_t max_centaur_leaf = 0;
  // The registers of the leaves the feature-flag table reads, each kept
  // once. The snapshot stores leaf 1 (its ECX and EBX only from signature
  // 0x670 on: older processors return undefined values there), 0x80000001
  // and leaf 7 subleaf 0; the extended facts read every leaf of the table
  // again, on the processor the record is bound to after detection.
  FeatureLeaves leaves;
  CpuidRegs& leaf1() { return leaves.leaf<1>(); }
  const CpuidRegs& leaf1() const { return leaves.leaf<1>(); }
  CpuidRegs& ext1() { return leaves.leaf<0x80000001>(); }
  const CpuidRegs& ext1() const { return leaves.leaf<0x80000001>(); }
  CpuidRegs& leaf7() { return leaves.leaf<7>(); }
  const CpuidRegs& leaf7() const { return leaves.leaf<7>(); }

  // --- vendor and operating system ---------------------------------------
  VendorId vendor = VendorId::unknown;
  OsFamily os_family = OsFamily::windows;  // the system the program runs on
  uint16_t os_version = 0;                 // major * 256 + minor
  uint32_t is_wow64 = 0;

  // --- cache sizes in KB (32 bits wide so that large leaf-4 sizes fit) ---
  uint32_t l1_kb = 0;
  bool l1_from_extended_leaf = false;  // the L1 step read 0x80000005
  uint32_t l2_kb = 0;
  uint32_t l3_kb = 0;
  // Logical processors that share one L2, where the vendor's L2 count reads
  // it from leaf 4; 0 when it is not read.
  uint32_t l2_sharing = 0;

  // --- topology ---------------------------------------------------------
  uint8_t physical_cpus = 1;
  uint8_t cores = 1;
  uint16_t threads = 1;
  uint8_t htt = 0;
  uint16_t group_count = 1;
  uint16_t threads_per_core = 1;
  uint8_t smt_bits = 0;
  uint8_t core_smt_bits = 0;
  uint8_t core_id_span = 1;  // 0 stands for 256

  // --- the APIC-ID survey -----------------------------------------------
  // One record per visited processor, in visiting order.
  std::vector<SurveyedProcessor> surveyed;
  SurveyVerdict survey;
  PackageFacts package;

  // --- the settled cache lines (settle_cache_lines) -----------------------
  // How many L2 caches one physical processor has, never 0: the survey's
  // count of the package's, else the vendor's rule by the core count.
  uint32_t l2_instances = 1;
  CacheLine l1_line;
  CacheLine l2_line;
  CacheLine l3_line;
  // Whether the verbose report has an L3 line: a known L2 and a signature
  // from 0x6E0 on.
  bool l3_line_shown = false;
  // Every cache of the machine, by level, type, kind and size
  // (describe_caches); empty where no cache leaf describes one.
  std::vector<CacheDetail> cache_detail;

  // --- the extended report's facts (read_extended_facts) ------------------
  ExtendedFacts extended;

  // --- clock ------------------------------------------------------------
  uint16_t speed_mhz = 0;  // 0 means no value
  uint16_t speed_tenths = 0;
  uint16_t speed_attempts = 0;  // shared budget of the whole run
};

// --- the signature forms that the rules compare ----------------------------
// Each takes the whole signature word (leaf 1 EAX, or cpuid_sign with its
// product class).

// Family, model and stepping (bits 0-11) read as the number 0xFMS.
constexpr uint32_t short_signature(uint32_t sign) {
  return sign & 0x00000FFF;
}

// Without the processor-type bits and the product class, but with the
// extended model and family.
constexpr uint32_t masked_signature(uint32_t sign) {
  return sign & 0x0FFF0FFF;
}

// The masked signature without the stepping.
constexpr uint32_t masked_signature_no_stepping(uint32_t sign) {
  return sign & 0x0FFF0FF0;
}

// Bits 4-23: model, family, processor type and the extended model and
// family; neither the stepping nor the product class.
constexpr uint32_t family_and_model(uint32_t sign) {
  return sign & 0x00FFFFF0;
}

// Whether the row's bit is set in the record's feature leaves.
inline bool has_flag(const ProcessorState& s, const FeatureFlag& flag) {
  return flag_set(s.leaves, flag);
}

inline uint32_t short_signature(const ProcessorState& s) {
  return short_signature(s.cpuid_sign);
}
inline uint32_t masked_signature(const ProcessorState& s) {
  return masked_signature(s.cpuid_sign);
}
inline uint32_t masked_signature_no_stepping(const ProcessorState& s) {
  return masked_signature_no_stepping(s.cpuid_sign);
}
inline uint32_t family_and_model(const ProcessorState& s) {
  return family_and_model(s.cpuid_sign);
}

}  // namespace tavrik
