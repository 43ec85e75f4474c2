// The APIC-ID survey across the processors the process may use, and the
// core-count correction from the recorded IDs.
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "detect/detect.h"
#include "detect/os_topology.h"
#include "detect/survey.h"

namespace tavrik {

// Widths above 32 cover the whole 32-bit APIC ID.
uint32_t clamped_id_width(int width) {
  return static_cast<uint32_t>(width < 0 ? 0 : (width > 32 ? 32 : width));
}

namespace {

uint32_t low_bits_mask(uint32_t width) {
  return static_cast<uint32_t>((uint64_t{1} << width) - 1);
}

// The APIC ID of the processor the thread is on: the x2APIC ID of leaf 0xB
// where that leaf describes the topology (its subleaf 0 EBX counts
// processors), else the initial APIC ID of leaf 1. Below 256 the two agree.
uint32_t apic_id_here(const ProcessorState& s, Platform& p, uint8_t initial) {
  if (s.max_std_leaf >= 0xB) {
    const CpuidRegs topology = p.cpuid(0xB, 0);
    if (topology.ebx != 0) {
      return topology.edx;
    }
  }
  return initial;
}

// The correction where the records are the operating system's: its cores
// tell Hyper-Threading (a core of two or more processors) and the cores of
// the largest package. That count lowers the leaf rules' count, and on a
// machine whose cores differ it stands in any case: there the leaves of the
// processor where the visits end count only its own kind's threads.
void correct_by_os_records(ProcessorState& s) {
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> threads_of_core;
  for (const SurveyedProcessor& p : s.surveyed) {
    ++threads_of_core[{record_package(s, p), record_core(s, p)}];
  }
  const bool shared =
      std::ranges::any_of(threads_of_core, [](const auto& c) { return c.second > 1; });
  if (s.htt != 0 && !shared) {
    s.htt = 0;
  }
  if (s.survey.mixed && s.htt == 0 && shared) {
    s.htt = 1;
  }
  std::map<uint32_t, uint32_t> cores_of_package;
  for (const auto& [core, threads] : threads_of_core) {
    ++cores_of_package[core.first];
  }
  uint32_t found = 0;
  for (const auto& [package, cores] : cores_of_package) {
    found = cores > found ? cores : found;
  }
  if (found > 0 && (found <= s.cores || s.survey.mixed)) {
    s.cores = static_cast<uint8_t>(found > 255 ? 255 : found);
  }
}

}  // namespace

void survey_apic_ids(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;
  // Every processor the process may use, lowest first, up to the first
  // that the thread cannot be bound to; the thread stays on the last one
  // visited. At each, the APIC IDs, and the core kind and caches, which tell
  // whether the cores differ.
  std::vector<uint32_t> allowed(p.allowed_processors(nullptr, 0));
  allowed.resize(p.allowed_processors(allowed.data(), static_cast<uint32_t>(allowed.size())));
  s.surveyed.reserve(allowed.size());
  bool hybrid = false;
  for (const uint32_t number : allowed) {
    if (!p.bind_thread_to_processor(number)) {
      break;
    }
    p.yield();
    SurveyedProcessor& visited = s.surveyed.emplace_back();
    visited.number = number;
    visited.initial_apic_id = static_cast<uint8_t>(p.cpuid(1, 0).ebx >> 24);
    visited.apic_id = apic_id_here(s, p, visited.initial_apic_id);
    read_visited_core(s, p, visited);
    hybrid = hybrid || (s.surveyed.size() == 1 && reports_hybrid(s, p));
  }
  s.survey = judge_survey(leaves, s.surveyed, s.threads);
  s.survey.hybrid = hybrid;
  // Where CPUID alone leaves the survey incomplete, the operating system's
  // topology names the processors the process may not use.
  if (!s.survey.complete) {
    take_os_records(s, read_os_topology(ctx));
  }
}

void correct_core_count(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  std::vector<SurveyedProcessor>& recorded = s.surveyed;
  const size_t count = recorded.size();
  // After an incomplete survey the counts of the leaf rules stand, and the
  // IDs are not split.
  if (!s.survey.complete) {
    return;
  }
  if (s.survey.os_records) {
    correct_by_os_records(s);
    return;
  }
  // Nothing recorded, or the first two IDs both 0 (a single recorded ID of 0
  // included): the IDs tell nothing.
  if (count == 0 || (recorded[0].apic_id == 0 && (count == 1 || recorded[1].apic_id == 0))) {
    return;
  }
  const uint32_t smt_width = clamped_id_width(s.smt_bits);
  const uint32_t core_width = core_id_width(s);
  for (SurveyedProcessor& p : recorded) {
    p.smt_id = p.apic_id & low_bits_mask(smt_width);
    p.core_id =
        static_cast<uint32_t>((uint64_t{p.apic_id} >> smt_width) & low_bits_mask(core_width));
  }

  // Every recorded processor with the same SMT id: no Hyper-Threading. One
  // recorded ID has nothing to compare with and leaves the flag.
  if (s.htt != 0 && count >= 2) {
    const bool differs = std::ranges::any_of(
        recorded, [&](const SurveyedProcessor& p) { return p.smt_id != recorded[0].smt_id; });
    if (!differs) {
      s.htt = 0;
    }
  }

  // Cores whose kinds differ may differ in threads too (a hybrid part's
  // performance cores have two, its efficient cores one), so leaf 0xB read
  // on the processor where the survey ended can say no: two processors of
  // one core say yes.
  if (s.survey.mixed && s.htt == 0) {
    for (size_t i = 0; i < count && s.htt == 0; ++i) {
      for (size_t j = i + 1; j < count; ++j) {
        if (package_of(s, recorded[i].apic_id) == package_of(s, recorded[j].apic_id) &&
            core_of(s, recorded[i].apic_id) == core_of(s, recorded[j].apic_id)) {
          s.htt = 1;
          break;
        }
      }
    }
  }

  // Distinct core ids: every one lies within the span of values the
  // core-id field holds.
  std::set<uint32_t> core_ids;
  for (const SurveyedProcessor& p : recorded) {
    core_ids.insert(p.core_id);
  }
  const auto found = static_cast<uint32_t>(core_ids.size());
  // The correction only lowers the count.
  if (found > 0 && found <= s.cores) {
    s.cores = static_cast<uint8_t>(found);
  }
}

}  // namespace tavrik
