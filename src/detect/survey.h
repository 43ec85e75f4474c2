// The APIC-ID survey's records and their combination: what each visited
// processor reports (its APIC ID, core kind and deterministic cache
// entries), the verdict once every processor is visited, and what a
// complete survey tells of the package once the core count is corrected.
#pragma once

#include <cstdint>
#include <span>

#include "core/processor_state.h"
#include "platform/platform.h"

namespace tavrik {

// The core kind, the deterministic cache entries and leaf 0x16's
// frequencies of the processor the thread is on, by the leaves the record's
// vendor has and the record's highest leaves, stored in `visited`; 0 and no
// entries without them.
void read_visited_core(const ProcessorState& state, Platform& platform, SurveyedProcessor& visited);

// The bits of the APIC ID that number the processors sharing a cache of
// `sharing` logical processors: ceil(log2(sharing)). A cache instance is its
// level, this shift and the APIC ID shifted right by it.
uint32_t sharing_shift(uint32_t sharing);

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
// record's widths (an ID is 8 bits: wider fields cover all of it).
uint32_t package_of(const ProcessorState& state, uint8_t apic_id);
uint32_t core_of(const ProcessorState& state, uint8_t apic_id);

// The package facts of a complete survey of the record (see PackageFacts),
// once the counts and the APIC-ID widths are known.
PackageFacts describe_packages(const ProcessorState& state);

}  // namespace tavrik
