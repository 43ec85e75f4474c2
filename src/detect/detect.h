// The detection steps, run in this order by detect_processor.
#pragma once

#include "core/run_context.h"
#include "detect/cache_walks.h"

namespace tavrik {

// Every detection step, in order, whatever report follows. On a machine
// whose cores differ the thread is then bound to the first processor and the
// steps run again, so that the record is the one a run started there fills.
void detect_processor(RunContext& ctx);

void probe_os(RunContext& ctx);             // os_version, is_wow64
void read_cpuid_snapshot(RunContext& ctx);  // the general CPUID leaves
void identify_vendor(RunContext& ctx);      // vendor
void detect_l1_cache(RunContext& ctx);      // l1_kb
void detect_l2_cache(RunContext& ctx);      // l2_kb, l2_sharing
void detect_l3_cache(RunContext& ctx);      // l3_kb
void count_processors(RunContext& ctx);     // threads, cores, htt, physical_cpus, ...
void settle_cache_lines(RunContext& ctx);   // l2_instances, l1_line, l2_line, l3_line
void describe_caches(RunContext& ctx);      // cache_detail

// Called by count_processors at fixed points. count_threads asks the
// operating system for its logical processors (threads, group_count), by
// the record's is_wow64.
void count_threads(RunContext& ctx);
void survey_apic_ids(RunContext& ctx);
void correct_core_count(RunContext& ctx);

// The cache sizes that the leaves of the processor the thread is on give,
// by the record's vendor, signature and highest leaves; the steps store
// them. A rule that leaves a size as it was returns the record's value.
// The L1 rule tells whether its size came from the extended leaf 0x80000005.
uint32_t l1_cache_kb(const ProcessorState& state, Platform& platform,
                     bool* from_extended_leaf = nullptr);
uint32_t l2_cache_kb(const ProcessorState& state, Platform& platform);
uint32_t l3_cache_kb(const ProcessorState& state, Platform& platform);

// Whether the L2 rule reads 0x80000006 ECX in the layout of the L1 leaf
// (size in bits 24-31, ways in 16-23): the Centaur C3 before Nehemiah.
bool l2_in_l1_layout(const ProcessorState& state);

// Logical processors sharing the L2, from leaf 4, where the vendor's L2
// count reads it (Centaur processors with leaf 4); 0 otherwise.
uint32_t l2_sharing(const ProcessorState& state, Platform& platform);

// The L1 of a deterministic cache list: its level-1 data and instruction
// entries together, as the L1 step counts them.
uint32_t l1_entries_kb(const CacheEntries& entries);

// Whether the processor has a usable leaf 4: the highest standard leaf is 4
// or more and subleaf 0 describes a cache.
bool has_leaf4(const ProcessorState& state, Platform& platform);

// The core-id field of the APIC ID: core_smt_bits - smt_bits bits wide, the
// width clamped to 0..32, the width of the recorded (x2APIC) IDs (wider
// fields cover the whole ID).
uint32_t clamped_id_width(int width);
inline uint32_t core_id_width(const ProcessorState& s) {
  return clamped_id_width(int{s.core_smt_bits} - int{s.smt_bits});
}

}  // namespace tavrik
