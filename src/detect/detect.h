// The detection steps, run once each in this order by start-up.
#pragma once

#include "core/run_context.h"

namespace tavrik {

void probe_os(RunContext& ctx);             // os_version, is_wow64
void read_cpuid_snapshot(RunContext& ctx);  // the general CPUID leaves
void identify_vendor(RunContext& ctx);      // vendor
void detect_l1_cache(RunContext& ctx);      // l1_kb
void detect_l2_cache(RunContext& ctx);      // l2_kb
void detect_l3_cache(RunContext& ctx);      // l3_kb
void count_processors(RunContext& ctx);     // threads, cores, htt, physical_cpus, ...

// Called by count_processors at fixed points.
void survey_apic_ids(RunContext& ctx);
void correct_core_count(RunContext& ctx);

// The core-id field of the APIC ID: core_smt_bits - smt_bits bits wide, the
// width clamped to 0..8, the width of the recorded APIC IDs (wider fields
// cover the whole ID).
uint32_t clamped_id_width(int width);
inline uint32_t core_id_width(const ProcessorState& s) {
  return clamped_id_width(int{s.core_smt_bits} - int{s.smt_bits});
}

}  // namespace tavrik
