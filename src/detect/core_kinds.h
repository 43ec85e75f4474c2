// Processors whose cores differ: the core kind and the caches that each
// logical processor reports, which the APIC-ID survey reads at every
// processor it visits, and what follows from them for the whole machine.
#pragma once

#include <cstdint>
#include <span>

#include "core/processor_state.h"
#include "detect/cache_walks.h"
#include "platform/platform.h"

namespace tavrik {

// What one visited processor reports besides its APIC ID.
struct VisitedCore {
  uint8_t apic_id = 0;
  uint8_t kind = 0;     // leaf 0x1A EAX bits 24-31, or leaf 0x80000026 EBX bits 28-31 on AMD
  CacheEntries caches;  // leaf 4, or leaf 0x8000001D on AMD
};

// The core kind and the deterministic cache entries of the processor the
// thread is on, by the leaves the record's vendor has and the record's
// highest leaves; 0 and no entries without them.
VisitedCore read_visited_core(const ProcessorState& state, Platform& platform);

// The place of a core kind in the order that chooses the first processor
// and orders the cache groups: Intel's Core (0x40) first, then Atom (0x20),
// then any other kind by its value; on AMD by the value.
uint32_t core_kind_rank(CoreLeaves leaves, uint8_t kind);

// What the survey keeps of a visited processor: its APIC ID, its kind and
// its first level-2 and level-3 caches.
SurveyedProcessor surveyed_processor(const VisitedCore& core);

// What the visited processors say about the machine.
struct CoreDescription {
  bool mixed = false;           // they differ in kind or caches
  uint8_t first_processor = 0;  // the lowest-numbered of the first kind
  CacheGroups l1_groups;
  CacheGroups l2_groups;
  uint16_t l3_caches = 0;
  uint32_t l3_total_kb = 0;
};

// The processors are the visited ones in visiting order, which is their
// number. The cache groups are worked out for a mixed machine only:
// - a cache instance is its level, its shift s = ceil(log2(sharing)) and the
//   APIC ID shifted right by s;
// - L1: the processors grouped by kind and L1 size (level-1 data and
//   instruction entries), each group counting its distinct level-1 data
//   caches, a processor without one counting as one;
// - L2: the distinct level-2 caches, each of the kind of its lowest-numbered
//   processor, grouped by kind and size;
// - groups ordered by kind, then larger size first;
// - L3: the distinct level-3 caches and the sum of their sizes.
CoreDescription describe_cores(CoreLeaves leaves, std::span<const VisitedCore> visited);

// The package of an APIC ID and its core within the package, by the
// record's widths (an ID is 8 bits: wider fields cover all of it).
uint32_t package_of(const ProcessorState& state, uint8_t apic_id);
uint32_t core_of(const ProcessorState& state, uint8_t apic_id);

// The caches of the first visited processor's package and the core kinds,
// from a complete survey of the record (see ProcessorState), once the
// counts and the APIC-ID widths are known.
void describe_packages(ProcessorState& state);

}  // namespace tavrik
