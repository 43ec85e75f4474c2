// The APIC-ID survey across the processors the process may use, and the
// core-count correction from the recorded IDs.
#include <algorithm>
#include <vector>

#include "detect/detect.h"
#include "detect/survey.h"

namespace tavrik {

// Widths above 8 cover the whole 8-bit APIC ID.
uint32_t clamped_id_width(int width) {
  return static_cast<uint32_t>(width < 0 ? 0 : (width > 8 ? 8 : width));
}

namespace {

uint8_t low_bits_mask(uint32_t width) {
  return static_cast<uint8_t>((1u << width) - 1);
}

}  // namespace

void survey_apic_ids(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  if (!p.process_affinity_mask(process_mask, system_mask)) {
    s.survey = judge_survey(leaves, s.surveyed, s.threads);
    return;
  }
  // From processor 0 upward to the first processor the process may not use;
  // the thread stays on the last one visited. At each, the APIC ID, and the
  // core kind and caches, which tell whether the cores differ.
  uint32_t number = 0;
  for (uint64_t bit = 1; (process_mask & bit) != 0; bit <<= 1, ++number) {
    if (p.set_thread_affinity_mask(bit) == 0) {
      break;
    }
    p.yield();
    SurveyedProcessor& visited = s.surveyed.emplace_back();
    visited.number = number;
    visited.apic_id = static_cast<uint8_t>(p.cpuid(1, 0).ebx >> 24);
    read_visited_core(s, p, visited);
    if (s.surveyed.size() == kMaxApicIds) {
      break;
    }
  }
  s.survey = judge_survey(leaves, s.surveyed, s.threads);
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
  // Nothing recorded, or the first two IDs both 0 (a single recorded ID of 0
  // included): the IDs tell nothing.
  if (count == 0 || (recorded[0].apic_id == 0 && (count == 1 || recorded[1].apic_id == 0))) {
    return;
  }
  const uint32_t smt_width = clamped_id_width(s.smt_bits);
  const uint32_t core_width = core_id_width(s);
  for (SurveyedProcessor& p : recorded) {
    p.smt_id = static_cast<uint8_t>(p.apic_id & low_bits_mask(smt_width));
    p.core_id = static_cast<uint8_t>((p.apic_id >> smt_width) & low_bits_mask(core_width));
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

  // Distinct core ids among the span of values (0 stands for 256).
  const uint32_t span = s.core_id_span == 0 ? 256 : s.core_id_span;
  uint32_t found = 0;
  for (uint32_t v = 0; v < span; ++v) {
    if (std::ranges::any_of(recorded, [&](const SurveyedProcessor& p) { return p.core_id == v; })) {
      ++found;
    }
  }
  // The correction only lowers the count.
  if (found > 0 && found <= s.cores) {
    s.cores = static_cast<uint8_t>(found);
  }
}

}  // namespace tavrik
