// The survey's records combined: the verdict after the visits and the
// package facts after the core-count correction, both counting caches by
// one notion of a cache instance.
#include "detect/survey.h"

#include <algorithm>
#include <compare>
#include <set>
#include <vector>

#include "detect/detect.h"

namespace tavrik {

namespace {

constexpr uint8_t kIntelCore = 0x40;
constexpr uint8_t kIntelAtom = 0x20;

// Bits that number `n` values: ceil(log2(n)).
uint32_t sharing_shift(uint32_t sharing) {
  uint32_t shift = 0;
  while (shift < 31 && (uint32_t{1} << shift) < sharing) {
    ++shift;
  }
  return shift;
}

// One cache as the processors that share it see it.
struct Instance {
  uint8_t level = 0;
  uint32_t shift = 0;
  uint32_t id = 0;  // the APIC ID shifted right by `shift`
  auto operator<=>(const Instance&) const = default;
};

Instance instance_of(const CacheEntry& entry, uint8_t apic_id) {
  const uint32_t shift = sharing_shift(entry.sharing);
  return {entry.level(), shift, shift >= 8 ? 0 : uint32_t{apic_id} >> shift};
}

// The first entry of a level in a processor's list, or nullptr.
const CacheEntry* first_entry(const CacheEntries& caches, uint8_t level) {
  const auto found = std::ranges::find(caches.span(), level, &CacheEntry::level);
  return found == caches.span().end() ? nullptr : &*found;
}

// The items seen so far: caches, caches with their group, cores.
template <typename Item>
struct DistinctSet {
  std::set<Item> items;
  // False when the item was there already.
  bool insert(const Item& item) { return items.insert(item).second; }
  uint32_t count() const { return static_cast<uint32_t>(items.size()); }
};

// Groups being counted: a kind, a size, and how many caches.
struct Tally {
  uint32_t rank = 0;
  uint32_t kb = 0;
  uint32_t count = 0;
};

struct Tallies {
  std::vector<Tally> rows;

  void add(uint32_t rank, uint32_t kb) {
    for (Tally& row : rows) {
      if (row.rank == rank && row.kb == kb) {
        ++row.count;
        return;
      }
    }
    rows.push_back({rank, kb, 1});
  }

  // By kind, then larger size first.
  CacheGroups groups() {
    std::sort(rows.begin(), rows.end(), [](const Tally& a, const Tally& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.kb > b.kb;
    });
    CacheGroups out;
    for (const Tally& row : rows) {
      out.push_back({row.count, row.kb});
    }
    return out;
  }
};

// A level-1 data cache in the group of its processor's kind and L1 size.
struct GroupedCache {
  uint32_t rank = 0;
  uint32_t kb = 0;
  Instance cache;
  auto operator<=>(const GroupedCache&) const = default;
};

CacheGroups l1_groups(CoreLeaves leaves, std::span<const SurveyedProcessor> visited) {
  DistinctSet<GroupedCache> counted;
  Tallies tallies;
  for (const SurveyedProcessor& core : visited) {
    const uint32_t kb = l1_entries_kb(core.caches);
    if (kb == 0) {
      continue;  // no level-1 entries: nothing to describe
    }
    const uint32_t rank = core_kind_rank(leaves, core.kind);
    const auto data = std::ranges::find(core.caches.span(), kKindL1Data, &CacheEntry::kind);
    // A processor without a level-1 data entry counts on its own; a data
    // cache counts once in its group.
    if (data == core.caches.span().end() ||
        counted.insert({rank, kb, instance_of(*data, core.apic_id)})) {
      tallies.add(rank, kb);
    }
  }
  return tallies.groups();
}

// The kind a report names: Intel's Atom cores are efficient, and those that
// reach no L3 low-power efficient; AMD's compact cores are efficient; every
// other core is a performance core.
CoreKind kind_of(CoreLeaves leaves, const SurveyedProcessor& p) {
  switch (leaves) {
    case CoreLeaves::intel:
      if (p.kind == kIntelAtom) {
        return first_entry(p.caches, 3) != nullptr ? CoreKind::efficient
                                                   : CoreKind::low_power_efficient;
      }
      break;
    case CoreLeaves::amd:
      if (p.kind == 1) {
        return CoreKind::efficient;
      }
      break;
    case CoreLeaves::none:
      break;
  }
  return CoreKind::performance;
}

// A core: its package and its core within the package.
struct CoreId {
  uint32_t package = 0;
  uint32_t core = 0;
  auto operator<=>(const CoreId&) const = default;
};

}  // namespace

void read_visited_core(const ProcessorState& s, Platform& p, SurveyedProcessor& visited) {
  switch (vendor_rules(s.vendor).core_leaves) {
    case CoreLeaves::intel:
      if (s.max_std_leaf >= 0x1A) {
        visited.kind = static_cast<uint8_t>(p.cpuid(0x1A, 0).eax >> 24);
      }
      if (s.max_std_leaf >= 4) {
        visited.caches = sized_cache_entries(deterministic_cache_entries(p, 4));
      }
      break;
    case CoreLeaves::amd:
      if (s.max_ext_leaf >= 0x80000026) {
        visited.kind = static_cast<uint8_t>(p.cpuid(0x80000026, 0).ebx >> 28);
      }
      if (s.max_ext_leaf >= 0x8000001D && has_flag(s, flag::kTopologyExtensions)) {
        visited.caches = sized_cache_entries(deterministic_cache_entries(p, 0x8000001D));
      }
      break;
    case CoreLeaves::none:
      break;
  }
}

uint32_t core_kind_rank(CoreLeaves leaves, uint8_t kind) {
  if (leaves == CoreLeaves::intel) {
    if (kind == kIntelCore) {
      return 0;
    }
    if (kind == kIntelAtom) {
      return 1;
    }
    return 2 + uint32_t{kind};
  }
  return kind;
}

SurveyVerdict judge_survey(CoreLeaves leaves, std::span<const SurveyedProcessor> visited,
                           uint32_t threads) {
  SurveyVerdict d;
  d.complete = visited.size() >= threads;
  if (visited.empty()) {
    return d;
  }
  uint32_t first_rank = core_kind_rank(leaves, visited[0].kind);
  d.first_processor = visited[0].number;
  for (const SurveyedProcessor& core : visited) {
    if (core.kind != visited[0].kind || !(core.caches == visited[0].caches)) {
      d.mixed = true;
    }
    const uint32_t rank = core_kind_rank(leaves, core.kind);
    if (rank < first_rank) {
      first_rank = rank;
      d.first_processor = core.number;
    }
  }
  // A mixed machine's cache lines need every logical processor: an
  // incomplete survey leaves them in their usual form.
  if (!d.mixed || !d.complete) {
    return d;
  }

  d.l1_groups = l1_groups(leaves, visited);

  // Every distinct L2 and L3 cache, the L2 ones of the kind of the first
  // processor that has them.
  DistinctSet<Instance> seen;
  Tallies l2;
  for (const SurveyedProcessor& core : visited) {
    for (const CacheEntry& entry : core.caches.span()) {
      if (entry.level() == 2 && seen.insert(instance_of(entry, core.apic_id))) {
        l2.add(core_kind_rank(leaves, core.kind), entry.kb);
      } else if (entry.level() == 3 && seen.insert(instance_of(entry, core.apic_id))) {
        ++d.l3_caches;
        d.l3_total_kb = cache_field_kb(uint64_t{d.l3_total_kb} + entry.kb);
      }
    }
  }
  d.l2_groups = l2.groups();
  return d;
}

uint32_t package_of(const ProcessorState& s, uint8_t apic_id) {
  return s.core_smt_bits >= 8 ? 0 : uint32_t{apic_id} >> s.core_smt_bits;
}

uint32_t core_of(const ProcessorState& s, uint8_t apic_id) {
  const uint32_t smt = clamped_id_width(s.smt_bits);
  return (uint32_t{apic_id} >> smt) & ((1u << core_id_width(s)) - 1);
}

PackageFacts describe_packages(const ProcessorState& s) {
  PackageFacts facts;
  if (s.surveyed.empty() || !s.survey.complete) {
    return facts;  // an incomplete survey describes neither
  }
  const std::span<const SurveyedProcessor> visited = s.surveyed;
  // IDs that do not tell the processors apart make each one a core.
  const bool ids_differ = std::ranges::any_of(
      visited, [&](const SurveyedProcessor& p) { return p.apic_id != visited[0].apic_id; });
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;

  // The core kinds: cores (distinct package and core) and threads of each.
  std::array<DistinctSet<CoreId>, 3> cores_of_kind;
  std::array<uint32_t, 3> threads_of_kind = {};
  for (size_t i = 0; i < visited.size(); ++i) {
    const SurveyedProcessor& p = visited[i];
    const auto k = static_cast<size_t>(kind_of(leaves, p));
    ++threads_of_kind[k];
    cores_of_kind[k].insert(ids_differ ? CoreId{package_of(s, p.apic_id), core_of(s, p.apic_id)}
                                       : CoreId{static_cast<uint32_t>(i), 0});
  }
  for (size_t k = 0; k < 3; ++k) {
    if (threads_of_kind[k] != 0) {
      facts.core_kinds.push_back(
          {static_cast<CoreKind>(k), cores_of_kind[k].count(), threads_of_kind[k]});
    }
  }

  // The caches of the first processor's package, where the survey saw at
  // least as many of its processors as it has cores: the first level-2 and
  // level-3 entry of each processor.
  const uint32_t package = package_of(s, visited[0].apic_id);
  uint32_t seen = 0;
  DistinctSet<Instance> l2;
  DistinctSet<Instance> l3;
  uint64_t l3_kb = 0;
  for (const SurveyedProcessor& p : visited) {
    if (package_of(s, p.apic_id) != package) {
      continue;
    }
    ++seen;
    if (const CacheEntry* entry = first_entry(p.caches, 2); entry != nullptr) {
      l2.insert(instance_of(*entry, p.apic_id));
    }
    if (const CacheEntry* entry = first_entry(p.caches, 3);
        entry != nullptr && l3.insert(instance_of(*entry, p.apic_id))) {
      l3_kb += entry->kb;
    }
  }
  if (seen < s.cores || !ids_differ) {
    return facts;
  }
  facts.l2_caches = static_cast<uint16_t>(l2.count());
  facts.l3_caches = static_cast<uint16_t>(l3.count());
  facts.l3_kb = cache_field_kb(l3_kb);
  return facts;
}

}  // namespace tavrik
