// The APIC-ID survey across the processors the process may use, and the
// core-count correction from the recorded IDs.
#include <array>

#include "detect/core_kinds.h"
#include "detect/detect.h"

namespace tavrik {

// Widths above 8 cover the whole 8-bit APIC ID.
uint32_t clamped_id_width(int width) {
  return static_cast<uint32_t>(width < 0 ? 0 : (width > 8 ? 8 : width));
}

namespace {

uint8_t low_bits_mask(uint32_t width) {
  return static_cast<uint8_t>((1u << width) - 1);
}

// What the survey found of the cores, stored in the record. A mixed
// machine's cache lines need every logical processor: an incomplete survey
// leaves them in their usual form.
void store_core_description(ProcessorState& s, std::span<const VisitedCore> visited) {
  const CoreDescription d = describe_cores(vendor_rules(s.vendor).core_leaves, visited);
  s.mixed_cores = d.mixed;
  s.first_processor = d.first_processor;
  if (d.mixed && survey_is_complete(s)) {
    s.l1_groups = d.l1_groups;
    s.l2_groups = d.l2_groups;
    s.l3_caches = d.l3_caches;
    s.l3_total_kb = d.l3_total_kb;
  }
}

}  // namespace

bool survey_is_complete(const ProcessorState& s) {
  const uint32_t count = s.apic_count > kMaxApicIds ? kMaxApicIds : s.apic_count;
  return count >= s.threads;
}

void survey_apic_ids(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  uint64_t process_mask = 0;
  uint64_t system_mask = 0;
  if (!p.process_affinity_mask(process_mask, system_mask)) {
    return;
  }
  // From processor 0 upward to the first processor the process may not use;
  // the thread stays on the last one visited. At each, the APIC ID, and the
  // core kind and caches, which tell whether the cores differ.
  std::array<VisitedCore, kMaxApicIds> visited;
  for (uint64_t bit = 1; (process_mask & bit) != 0; bit <<= 1) {
    if (p.set_thread_affinity_mask(bit) == 0) {
      break;
    }
    p.yield();
    const uint8_t apic_id = static_cast<uint8_t>(p.cpuid(1, 0).ebx >> 24);
    s.apic_ids[s.apic_count] = apic_id;
    visited[s.apic_count] = read_visited_core(s, p);
    visited[s.apic_count].apic_id = apic_id;
    s.surveyed[s.apic_count] = surveyed_processor(visited[s.apic_count]);
    ++s.apic_count;
    if (s.apic_count == kMaxApicIds) {
      break;
    }
  }
  store_core_description(s, std::span<const VisitedCore>(visited.data(), s.apic_count));
}

void correct_core_count(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  const uint32_t count = s.apic_count > kMaxApicIds ? kMaxApicIds : s.apic_count;
  // After an incomplete survey the counts of the leaf rules stand, and the
  // IDs are not split.
  if (!survey_is_complete(s)) {
    return;
  }
  // Nothing recorded, or the first two IDs both 0 (a single recorded ID of 0
  // included): the IDs tell nothing.
  if (count == 0 || (s.apic_ids[0] == 0 && (count == 1 || s.apic_ids[1] == 0))) {
    return;
  }
  const uint32_t smt_width = clamped_id_width(s.smt_bits);
  const uint32_t core_width = core_id_width(s);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = s.apic_ids[i];
    s.smt_ids[i] = static_cast<uint8_t>(id & low_bits_mask(smt_width));
    s.core_ids[i] = static_cast<uint8_t>((id >> smt_width) & low_bits_mask(core_width));
  }

  // Every recorded processor with the same SMT id: no Hyper-Threading. One
  // recorded ID has nothing to compare with and leaves the flag.
  if (s.htt != 0 && count >= 2) {
    bool differs = false;
    for (uint32_t i = 1; i < count; ++i) {
      differs = differs || s.smt_ids[i] != s.smt_ids[0];
    }
    if (!differs) {
      s.htt = 0;
    }
  }

  // Cores whose kinds differ may differ in threads too (a hybrid part's
  // performance cores have two, its efficient cores one), so leaf 0xB read
  // on the processor where the survey ended can say no: two processors of
  // one core say yes.
  if (s.mixed_cores && s.htt == 0) {
    for (uint32_t i = 0; i < count && s.htt == 0; ++i) {
      for (uint32_t j = i + 1; j < count; ++j) {
        if (package_of(s, s.apic_ids[i]) == package_of(s, s.apic_ids[j]) &&
            core_of(s, s.apic_ids[i]) == core_of(s, s.apic_ids[j])) {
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
    for (uint32_t i = 0; i < count; ++i) {
      if (s.core_ids[i] == v) {
        ++found;
        break;
      }
    }
  }
  // The correction only lowers the count.
  if (found > 0 && found <= s.cores) {
    s.cores = static_cast<uint8_t>(found);
  }
}

}  // namespace tavrik
