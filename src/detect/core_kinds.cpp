// The core kinds and caches of the visited processors, and the cache lines
// of a machine whose cores differ.
#include "detect/core_kinds.h"

#include <algorithm>
#include <array>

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
  bool operator==(const Instance&) const = default;
};

Instance instance_at(uint8_t level, uint32_t shift, uint8_t apic_id) {
  return {level, shift, shift >= 8 ? 0 : uint32_t{apic_id} >> shift};
}

Instance instance_of(const CacheEntry& entry, uint8_t apic_id) {
  return instance_at(entry.level(), sharing_shift(entry.sharing), apic_id);
}

// Groups being counted: a kind, a size, and how many caches.
struct Tally {
  uint32_t rank = 0;
  uint32_t kb = 0;
  uint32_t count = 0;
};

struct Tallies {
  std::array<Tally, kMaxApicIds> rows = {};
  uint32_t count = 0;

  void add(uint32_t rank, uint32_t kb) {
    for (uint32_t i = 0; i < count; ++i) {
      if (rows[i].rank == rank && rows[i].kb == kb) {
        ++rows[i].count;
        return;
      }
    }
    if (count < rows.size()) {
      rows[count++] = {rank, kb, 1};
    }
  }

  // By kind, then larger size first.
  CacheGroups groups() {
    std::sort(rows.begin(), rows.begin() + count, [](const Tally& a, const Tally& b) {
      return a.rank != b.rank ? a.rank < b.rank : a.kb > b.kb;
    });
    CacheGroups out;
    for (uint32_t i = 0; i < count; ++i) {
      out.groups[i] = {rows[i].count, rows[i].kb};
    }
    out.count = static_cast<uint8_t>(count);
    return out;
  }
};

// The distinct items seen so far (caches, or caches with their group); the
// visited processors bound how many there can be.
template <typename Item, size_t N>
struct DistinctSet {
  std::array<Item, N> items = {};
  uint32_t count = 0;

  // False when the item was there already.
  bool insert(const Item& item) {
    for (uint32_t i = 0; i < count; ++i) {
      if (items[i] == item) {
        return false;
      }
    }
    if (count < N) {
      items[count++] = item;
    }
    return true;
  }
};

constexpr size_t kMaxInstances = kMaxApicIds * kMaxCacheSubleaves;

// A level-1 data cache in the group of its processor's kind and L1 size.
struct GroupedCache {
  uint32_t rank = 0;
  uint32_t kb = 0;
  Instance cache;
  bool operator==(const GroupedCache&) const = default;
};

CacheGroups l1_groups(CoreLeaves leaves, std::span<const VisitedCore> visited) {
  DistinctSet<GroupedCache, kMaxApicIds> counted;
  Tallies tallies;
  for (const VisitedCore& core : visited) {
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

}  // namespace

SurveyedProcessor surveyed_processor(const VisitedCore& core) {
  SurveyedProcessor p;
  p.apic_id = core.apic_id;
  p.kind = core.kind;
  for (const CacheEntry& entry : core.caches.span()) {
    SurveyedCache* cache = entry.level() == 2 ? &p.l2 : (entry.level() == 3 ? &p.l3 : nullptr);
    if (cache != nullptr && !cache->present) {
      *cache = {true, static_cast<uint8_t>(sharing_shift(entry.sharing)), entry.kb};
    }
  }
  return p;
}

VisitedCore read_visited_core(const ProcessorState& s, Platform& p) {
  VisitedCore core;
  switch (vendor_rules(s.vendor).core_leaves) {
    case CoreLeaves::intel:
      if (s.max_std_leaf >= 0x1A) {
        core.kind = static_cast<uint8_t>(p.cpuid(0x1A, 0).eax >> 24);
      }
      if (s.max_std_leaf >= 4) {
        core.caches = deterministic_cache_entries(p, 4);
      }
      break;
    case CoreLeaves::amd:
      if (s.max_ext_leaf >= 0x80000026) {
        core.kind = static_cast<uint8_t>(p.cpuid(0x80000026, 0).ebx >> 28);
      }
      if (s.max_ext_leaf >= 0x8000001D && has_flag(s, flag::kTopologyExtensions)) {
        core.caches = deterministic_cache_entries(p, 0x8000001D);
      }
      break;
    case CoreLeaves::none:
      break;
  }
  return core;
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

CoreDescription describe_cores(CoreLeaves leaves, std::span<const VisitedCore> visited) {
  CoreDescription d;
  if (visited.empty()) {
    return d;
  }
  uint32_t first_rank = core_kind_rank(leaves, visited[0].kind);
  for (size_t i = 0; i < visited.size(); ++i) {
    const VisitedCore& core = visited[i];
    if (core.kind != visited[0].kind || !(core.caches == visited[0].caches)) {
      d.mixed = true;
    }
    const uint32_t rank = core_kind_rank(leaves, core.kind);
    if (rank < first_rank) {
      first_rank = rank;
      d.first_processor = static_cast<uint8_t>(i);
    }
  }
  if (!d.mixed) {
    return d;
  }

  d.l1_groups = l1_groups(leaves, visited);

  // Every distinct L2 and L3 cache, the L2 ones of the kind of the first
  // processor that has them.
  DistinctSet<Instance, kMaxInstances> l2_seen;
  DistinctSet<Instance, kMaxInstances> l3_seen;
  Tallies l2;
  for (const VisitedCore& core : visited) {
    for (const CacheEntry& entry : core.caches.span()) {
      if (entry.level() == 2 && l2_seen.insert(instance_of(entry, core.apic_id))) {
        l2.add(core_kind_rank(leaves, core.kind), entry.kb);
      } else if (entry.level() == 3 && l3_seen.insert(instance_of(entry, core.apic_id))) {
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

namespace {

// The kind a report names: Intel's Atom cores are efficient, and those that
// reach no L3 low-power efficient; AMD's compact cores are efficient; every
// other core is a performance core.
CoreKind kind_of(CoreLeaves leaves, const SurveyedProcessor& p) {
  switch (leaves) {
    case CoreLeaves::intel:
      if (p.kind == kIntelAtom) {
        return p.l3.present ? CoreKind::efficient : CoreKind::low_power_efficient;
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
  bool operator==(const CoreId&) const = default;
};

}  // namespace

void describe_packages(ProcessorState& s) {
  const uint32_t count = s.apic_count > kMaxApicIds ? kMaxApicIds : s.apic_count;
  if (count == 0 || !survey_is_complete(s)) {
    return;  // an incomplete survey describes neither
  }
  const std::span<const SurveyedProcessor> visited(s.surveyed.data(), count);
  // IDs that do not tell the processors apart make each one a core.
  const bool ids_differ = std::ranges::any_of(
      visited, [&](const SurveyedProcessor& p) { return p.apic_id != visited[0].apic_id; });
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;

  // The core kinds: cores (distinct package and core) and threads of each.
  std::array<DistinctSet<CoreId, kMaxApicIds>, 3> cores_of_kind;
  std::array<uint32_t, 3> threads_of_kind = {};
  for (size_t i = 0; i < visited.size(); ++i) {
    const SurveyedProcessor& p = visited[i];
    const auto k = static_cast<size_t>(kind_of(leaves, p));
    ++threads_of_kind[k];
    cores_of_kind[k].insert(ids_differ ? CoreId{package_of(s, p.apic_id), core_of(s, p.apic_id)}
                                       : CoreId{static_cast<uint32_t>(i), 0});
  }
  s.core_kind_count = 0;
  for (size_t k = 0; k < 3; ++k) {
    if (threads_of_kind[k] != 0) {
      s.core_kinds[s.core_kind_count++] = {static_cast<CoreKind>(k), cores_of_kind[k].count,
                                           threads_of_kind[k]};
    }
  }

  // The caches of the first processor's package, where the survey saw at
  // least as many of its processors as it has cores.
  const uint32_t package = package_of(s, visited[0].apic_id);
  uint32_t seen = 0;
  DistinctSet<Instance, kMaxApicIds> l2;
  DistinctSet<Instance, kMaxApicIds> l3;
  uint64_t l3_kb = 0;
  for (const SurveyedProcessor& p : visited) {
    if (package_of(s, p.apic_id) != package) {
      continue;
    }
    ++seen;
    if (p.l2.present) {
      l2.insert(instance_at(2, p.l2.shift, p.apic_id));
    }
    if (p.l3.present && l3.insert(instance_at(3, p.l3.shift, p.apic_id))) {
      l3_kb += p.l3.kb;
    }
  }
  if (seen < s.cores || !ids_differ) {
    return;
  }
  s.package_l2_caches = static_cast<uint16_t>(l2.count);
  s.package_l3_caches = static_cast<uint16_t>(l3.count);
  s.package_l3_kb = cache_field_kb(l3_kb);
}

}  // namespace tavrik
