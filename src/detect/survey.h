// The APIC-ID survey's records and their combination: what each visited
// processor reports (its APIC ID, core kind and deterministic cache
// entries), the verdict once every processor is visited, and what a
// complete survey tells of the package once the core count is corrected.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/processor_state.h"
#include "detect/os_topology.h"
#include "platform/platform.h"

namespace tavrik {

// The core kind, the deterministic cache entries and leaf 0x16's
// frequencies of the processor the thread is on, by the leaves the record's
// vendor has and the record's highest leaves, stored in `visited`; 0 and no
// entries without them.
void read_visited_core(const ProcessorState& state, Platform& platform, SurveyedProcessor& visited);

// Whether the processor the thread is on says that the cores of its
// package differ: Intel's hybrid flag (leaf 7 EDX bit 15), or a level of
// AMD's 0x80000026 whose cores are of different types (EAX bit 30).
bool reports_hybrid(const ProcessorState& state, Platform& platform);

// The bits of the APIC ID that number the processors sharing a cache of
// `sharing` logical processors: ceil(log2(sharing)). A cache instance is its
// level, this shift and the APIC ID shifted right by it.
uint32_t sharing_shift(uint32_t sharing);

// One cache as the processors that share it see it: its level, and the
// APIC ID shifted right by the bits that number its sharers; or, where the
// survey took the operating system's records, the system's cache (an entry
// the system does not describe being the processor's own).
struct CacheInstance {
  uint8_t level = 0;
  uint32_t shift = 0;
  uint32_t id = 0;
  auto operator<=>(const CacheInstance&) const = default;
};

// The cache instance of entry `entry` (its place in the list) of a record.
CacheInstance cache_instance(const SurveyedProcessor& processor, size_t entry);

// The kind a report names: Intel's Atom cores are efficient, and those that
// reach no L3 low-power efficient; AMD's compact cores are efficient; every
// other core is a performance core.
CoreKind kind_of(CoreLeaves leaves, const SurveyedProcessor& processor);

// The place of a core kind in the order that chooses the first processor
// and orders the cache groups: Intel's Core (0x40) first, then Atom (0x20),
// then any other kind by its value; on AMD by the value.
uint32_t core_kind_rank(CoreLeaves leaves, uint8_t kind);

// The verdict of the visited processors (in visiting order) of a system of
// `threads` logical processors. The cache groups are worked out for a
// mixed machine that the survey saw whole:
// - a cache instance is its level, its shift s = ceil(log2(sharing)) and the
//   APIC ID shifted right by s;
// - L1: the processors grouped by kind and L1 size (level-1 data and
//   instruction entries), each group counting its distinct level-1 data
//   caches, a processor without one counting as one;
// - L2: the distinct level-2 caches, each of the kind of its lowest-numbered
//   processor, grouped by kind and size;
// - groups ordered by kind, then larger size first;
// - L3: the distinct level-3 caches and the sum of their sizes.
SurveyVerdict judge_survey(CoreLeaves leaves, std::span<const SurveyedProcessor> visited,
                           uint32_t threads);

// The package of an APIC ID and its core within the package, by the
// record's widths (an ID is 32 bits: wider fields cover all of it).
uint32_t package_of(const ProcessorState& state, uint32_t apic_id);
uint32_t core_of(const ProcessorState& state, uint32_t apic_id);

// The package facts of a complete survey of the record (see PackageFacts),
// once the counts and the APIC-ID widths are known. An incomplete survey
// whose visited processors speak for the others (one kind, the same
// caches, no processor that says the cores differ) tells the package's L2
// and L3 caches by their sharing: each cache of the first visited
// processor, as many times as the package's cores hold it.
PackageFacts describe_packages(const ProcessorState& state);

// Takes the operating system's records for the processors the survey did
// not visit: where the system's topology counts at least the system's
// logical processors and names every visited one, every processor gets a
// record (a processor the process may not use takes the kind and caches of
// a visited processor the system describes alike, else the system's own),
// every record the system's package, core and caches, and the verdict is
// judged again. False, with the records as they were, otherwise.
bool take_os_records(ProcessorState& state, const OsTopology& os);

// The package and the core of a record: the operating system's where the
// survey took its records, else those of the APIC ID.
uint32_t record_package(const ProcessorState& state, const SurveyedProcessor& processor);
uint32_t record_core(const ProcessorState& state, const SurveyedProcessor& processor);

// The cores of one package: the leaf rules' count, or fewer where the
// operating system's logical processors are fewer (a leaf that counts the
// IDs its package could address rather than the cores it has).
uint32_t cores_in_package(const ProcessorState& state);

// The one kind of core an incomplete survey whose visited processors speak
// for the others tells: the first visited processor's, with the package's
// cores times the packages and the system's threads. The facts take it
// only where the die has one core design.
std::optional<CoreKindCount> one_kind_of_incomplete_survey(const ProcessorState& state);

}  // namespace tavrik
