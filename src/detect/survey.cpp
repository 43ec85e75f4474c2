// The survey's records combined: the verdict after the visits and the
// package facts after the core-count correction, both counting caches by
// one notion of a cache instance.
#include "detect/survey.h"

#include <algorithm>
#include <compare>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "detect/detect.h"
#include "platform/bit_width.h"

namespace tavrik {

namespace {

constexpr uint8_t kIntelCore = 0x40;
constexpr uint8_t kIntelAtom = 0x20;

using Instance = CacheInstance;

// The operating system's caches stand apart from any the APIC ID numbers.
constexpr uint32_t kOsInstance = 0xFFFF;

}  // namespace

CacheInstance cache_instance(const SurveyedProcessor& p, size_t entry) {
  const CacheEntry& e = p.caches.entries[entry];
  if (p.os_identity) {
    const uint32_t id = entry < p.os_caches.size() ? p.os_caches[entry] : kNoOsCache;
    return id == kNoOsCache ? CacheInstance{e.level(), kOsInstance + 1, p.number}
                            : CacheInstance{e.level(), kOsInstance, id};
  }
  const uint32_t shift = sharing_shift(e.sharing);
  return {e.level(), shift, shift >= 32 ? 0 : p.apic_id >> shift};
}

namespace {

size_t entry_index(const SurveyedProcessor& p, const CacheEntry& entry) {
  return static_cast<size_t>(&entry - p.caches.entries.data());
}

// Whether two processors report the same caches: the same entries, or
// where the operating system's records number the caches, the same sizes
// (the system's sharing and the leaf's addressable sharing are not
// compared).
bool alike_caches(const SurveyedProcessor& a, const SurveyedProcessor& b) {
  if (!a.os_identity || !b.os_identity) {
    return a.caches == b.caches;
  }
  return std::ranges::equal(
      a.caches.span(), b.caches.span(),
      [](const CacheEntry& x, const CacheEntry& y) { return x.kind == y.kind && x.kb == y.kb; });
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
        counted.insert({rank, kb, cache_instance(core, entry_index(core, *data))})) {
      tallies.add(rank, kb);
    }
  }
  return tallies.groups();
}

// A core: its package and its core within the package.
struct CoreId {
  uint32_t package = 0;
  uint32_t core = 0;
  auto operator<=>(const CoreId&) const = default;
};

}  // namespace

uint32_t sharing_shift(uint32_t sharing) {
  return ceil_log2(sharing);
}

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

void read_visited_core(const ProcessorState& s, Platform& p, SurveyedProcessor& visited) {
  switch (vendor_rules(s.vendor).core_leaves) {
    case CoreLeaves::intel:
      if (s.max_std_leaf >= 0x1A) {
        visited.kind = static_cast<uint8_t>(p.cpuid(0x1A, 0).eax >> 24);
      }
      if (s.max_std_leaf >= 4) {
        visited.caches = sized_cache_entries(deterministic_cache_entries(p, 4));
      }
      if (s.max_std_leaf >= 0x16) {
        const CpuidRegs frequencies = p.cpuid(0x16, 0);
        visited.base_mhz = static_cast<uint16_t>(frequencies.eax & 0xFFFF);
        visited.max_mhz = static_cast<uint16_t>(frequencies.ebx & 0xFFFF);
        visited.bus_mhz = static_cast<uint16_t>(frequencies.ecx & 0xFFFF);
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

bool reports_hybrid(const ProcessorState& s, Platform& p) {
  switch (vendor_rules(s.vendor).core_leaves) {
    case CoreLeaves::intel:
      return has_flag(s, flag_named("hybrid_cpu"));
    case CoreLeaves::amd:
      // Each level of 0x80000026 up to the first without a level type: EAX
      // bit 30 marks a level whose cores are of different types.
      if (s.max_ext_leaf >= 0x80000026) {
        for (uint32_t sub = 0; sub < 8; ++sub) {
          const CpuidRegs level = p.cpuid(0x80000026, sub);
          if (((level.ecx >> 8) & 0xFF) == 0) {
            break;
          }
          if (((level.eax >> 30) & 1) != 0) {
            return true;
          }
        }
      }
      break;
    case CoreLeaves::none:
      break;
  }
  return false;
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
    if (core.kind != visited[0].kind || !alike_caches(core, visited[0])) {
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
      if (entry.level() == 2 && seen.insert(cache_instance(core, entry_index(core, entry)))) {
        l2.add(core_kind_rank(leaves, core.kind), entry.kb);
      } else if (entry.level() == 3 &&
                 seen.insert(cache_instance(core, entry_index(core, entry)))) {
        ++d.l3_caches;
        d.l3_total_kb = cache_field_kb(uint64_t{d.l3_total_kb} + entry.kb);
      }
    }
  }
  d.l2_groups = l2.groups();
  return d;
}

uint32_t package_of(const ProcessorState& s, uint32_t apic_id) {
  return s.core_smt_bits >= 32 ? 0 : apic_id >> s.core_smt_bits;
}

uint32_t core_of(const ProcessorState& s, uint32_t apic_id) {
  const uint32_t smt = clamped_id_width(s.smt_bits);
  const uint64_t mask = (uint64_t{1} << core_id_width(s)) - 1;
  return static_cast<uint32_t>((uint64_t{apic_id} >> smt) & mask);
}

namespace {

// Whether the processors an incomplete survey visited speak for the
// others: they report one kind and the same caches, and the first of them
// does not say that the cores differ.
bool visited_speak_for_all(const ProcessorState& s) {
  return !s.surveyed.empty() && !s.survey.mixed && !s.survey.hybrid;
}

// The package's caches that an incomplete survey tells: each level-2 and
// level-3 cache of the first visited processor, as many times as the
// package's cores hold it: the cores over 2^(ceil(log2(sharing)) - the SMT
// width), rounded up. Not where the visited processors differ in kind or
// caches: one processor then speaks for none of the others.
PackageFacts package_caches_by_sharing(const ProcessorState& s) {
  PackageFacts facts;
  if (!visited_speak_for_all(s)) {
    return facts;
  }
  const uint32_t cores = cores_in_package(s);
  const SurveyedProcessor& p = s.surveyed.front();
  const auto instances = [&](const CacheEntry& entry) {
    const uint32_t shift = sharing_shift(entry.sharing);
    const uint32_t core_bits = shift > s.smt_bits ? shift - s.smt_bits : 0;
    const uint64_t cores_per_cache = uint64_t{1} << (core_bits < 32 ? core_bits : 32);
    return static_cast<uint32_t>((uint64_t{cores} + cores_per_cache - 1) / cores_per_cache);
  };
  if (const CacheEntry* entry = first_entry(p.caches, 2); entry != nullptr) {
    facts.l2_caches = static_cast<uint16_t>(instances(*entry));
  }
  if (const CacheEntry* entry = first_entry(p.caches, 3); entry != nullptr) {
    facts.l3_caches = static_cast<uint16_t>(instances(*entry));
    facts.l3_kb = cache_field_kb(uint64_t{facts.l3_caches} * entry->kb);
  }
  return facts;
}

}  // namespace

uint32_t cores_in_package(const ProcessorState& s) {
  const uint32_t per_core = s.htt == 0 ? 1 : (s.threads_per_core > 2 ? s.threads_per_core : 2u);
  const uint32_t packages = s.physical_cpus == 0 ? 1 : s.physical_cpus;
  const uint32_t logical_cores = s.threads / packages / per_core;
  return logical_cores != 0 && logical_cores < s.cores ? logical_cores : s.cores;
}

std::optional<CoreKindCount> one_kind_of_incomplete_survey(const ProcessorState& s) {
  if (s.survey.complete || !visited_speak_for_all(s)) {
    return std::nullopt;
  }
  const CoreKind kind = kind_of(vendor_rules(s.vendor).core_leaves, s.surveyed.front());
  const uint32_t packages = s.physical_cpus == 0 ? 1 : s.physical_cpus;
  return CoreKindCount{kind, cores_in_package(s) * packages, s.threads};
}

uint32_t record_package(const ProcessorState& s, const SurveyedProcessor& p) {
  return p.os_identity ? p.os_package : package_of(s, p.apic_id);
}

uint32_t record_core(const ProcessorState& s, const SurveyedProcessor& p) {
  return p.os_identity ? p.os_core : core_of(s, p.apic_id);
}

PackageFacts describe_packages(const ProcessorState& s) {
  PackageFacts facts;
  if (!s.survey.complete) {
    return package_caches_by_sharing(s);
  }
  if (s.surveyed.empty()) {
    return facts;
  }
  const std::span<const SurveyedProcessor> visited = s.surveyed;
  // IDs that do not tell the processors apart make each one a core; the
  // operating system's always tell them apart, and one processor has no
  // other to be told apart from. A maker whose leaves tell no topology has
  // each logical processor a core of its own.
  const CountRules counts = vendor_rules(s.vendor).counts;
  const bool topology_told = counts != CountRules::other && counts != CountRules::one_package;
  const bool ids_differ =
      visited.size() == 1 ||
      (topology_told && (s.survey.os_records || std::ranges::any_of(visited, [&](const auto& p) {
                           return p.apic_id != visited[0].apic_id;
                         })));
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;

  // The core kinds: cores (distinct package and core) and threads of each.
  std::array<DistinctSet<CoreId>, 3> cores_of_kind;
  std::array<uint32_t, 3> threads_of_kind = {};
  for (size_t i = 0; i < visited.size(); ++i) {
    const SurveyedProcessor& p = visited[i];
    const auto k = static_cast<size_t>(kind_of(leaves, p));
    ++threads_of_kind[k];
    cores_of_kind[k].insert(ids_differ ? CoreId{record_package(s, p), record_core(s, p)}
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
  const uint32_t package = record_package(s, visited[0]);
  uint32_t seen = 0;
  DistinctSet<Instance> l2;
  DistinctSet<Instance> l3;
  uint64_t l3_kb = 0;
  for (const SurveyedProcessor& p : visited) {
    if (record_package(s, p) != package) {
      continue;
    }
    ++seen;
    if (const CacheEntry* entry = first_entry(p.caches, 2); entry != nullptr) {
      l2.insert(cache_instance(p, entry_index(p, *entry)));
    }
    if (const CacheEntry* entry = first_entry(p.caches, 3);
        entry != nullptr && l3.insert(cache_instance(p, entry_index(p, *entry)))) {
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

namespace {

// The vendor's core-type code of an operating system's rank: the highest
// rank is the performance cores', a lower one the efficient cores'.
uint8_t kind_code_of_rank(CoreLeaves leaves, bool performance) {
  switch (leaves) {
    case CoreLeaves::intel:
      return performance ? kIntelCore : kIntelAtom;
    case CoreLeaves::amd:
      return performance ? 0 : 1;
    case CoreLeaves::none:
      break;
  }
  return 0;
}

// One processor as the operating system's cores list it: a number that a
// folded mask may give two processors (`occurrence` tells them apart, in the
// system's order), its core and package, and its caches.
struct OsProcessor {
  uint32_t number = 0;
  uint32_t occurrence = 0;
  uint32_t core = 0;
  const OsCore* os_core = nullptr;
  std::vector<size_t> caches;  // indices of the system's caches
};

// The operating system's description of a processor, to find a visited
// processor it describes alike: its rank and its caches' levels, types and
// sizes.
using OsDescription = std::pair<uint32_t, std::vector<std::tuple<uint8_t, uint8_t, uint32_t>>>;

OsDescription description_of(const OsTopology& os, const OsProcessor& p) {
  OsDescription d{p.os_core->rank, {}};
  for (const size_t i : p.caches) {
    d.second.emplace_back(os.caches[i].level, os.caches[i].type, os.caches[i].kb);
  }
  std::sort(d.second.begin(), d.second.end());
  return d;
}

// Every processor occurrence of the system's cores, with the caches that
// hold it: of the caches of a level and type that hold its number, the one
// as far down the system's list as its occurrence.
std::vector<OsProcessor> os_processors(const OsTopology& os) {
  std::map<uint32_t, std::vector<size_t>> caches_holding;
  for (size_t i = 0; i < os.caches.size(); ++i) {
    for (const uint32_t n : os.caches[i].processors) {
      caches_holding[n].push_back(i);
    }
  }
  std::vector<OsProcessor> processors;
  std::map<uint32_t, uint32_t> seen;
  for (size_t c = 0; c < os.cores.size(); ++c) {
    for (const uint32_t n : os.cores[c].processors) {
      OsProcessor p;
      p.number = n;
      p.occurrence = seen[n]++;
      p.core = static_cast<uint32_t>(c);
      p.os_core = &os.cores[c];
      std::map<std::pair<uint8_t, uint8_t>, std::vector<size_t>> by_kind;
      for (const size_t i : caches_holding[n]) {
        by_kind[{os.caches[i].level, os.caches[i].type}].push_back(i);
      }
      for (const auto& [key, list] : by_kind) {
        p.caches.push_back(list[p.occurrence < list.size() ? p.occurrence : list.size() - 1]);
      }
      processors.push_back(p);
    }
  }
  return processors;
}

// The system's cache of each of a record's entries: the one of the same
// level and type.
void match_os_caches(SurveyedProcessor& r, const OsTopology& os, const OsProcessor& p) {
  r.os_caches.clear();
  for (const CacheEntry& entry : r.caches.span()) {
    uint32_t id = kNoOsCache;
    for (const size_t i : p.caches) {
      if (os.caches[i].level == entry.level() && os.caches[i].type == entry.type()) {
        id = static_cast<uint32_t>(i);
      }
    }
    r.os_caches.push_back(id);
  }
}

}  // namespace

bool take_os_records(ProcessorState& s, const OsTopology& os) {
  if (!os.present || os.logical < s.threads || s.surveyed.empty()) {
    return false;
  }
  const bool hybrid = s.survey.hybrid;
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;
  const std::vector<OsProcessor> processors = os_processors(os);
  std::map<uint32_t, size_t> named;  // number -> its first occurrence
  for (size_t i = 0; i < processors.size(); ++i) {
    if (processors[i].occurrence == 0) {
      named.emplace(processors[i].number, i);
    }
  }
  // Every visited processor is one the system names.
  std::map<uint32_t, const SurveyedProcessor*> visited;
  for (const SurveyedProcessor& v : s.surveyed) {
    if (named.count(v.number) == 0) {
      return false;
    }
    visited.emplace(v.number, &v);
  }
  // The visited processors by what the system says of them.
  std::map<OsDescription, const SurveyedProcessor*> twins;
  for (const auto& [number, v] : visited) {
    twins.emplace(description_of(os, processors[named[number]]), v);
  }
  uint32_t highest_rank = 0;
  for (const OsCore& core : os.cores) {
    highest_rank = core.rank > highest_rank ? core.rank : highest_rank;
  }

  std::vector<SurveyedProcessor> records;
  uint32_t unnamed = 0;
  uint32_t from_os = 0;
  for (const OsProcessor& p : processors) {
    SurveyedProcessor r;
    const auto v = p.occurrence == 0 ? visited.find(p.number) : visited.end();
    if (v != visited.end()) {
      r = *v->second;
    } else {
      // A processor the process may not use: the kind and caches of a
      // visited processor the system describes alike, else the system's own.
      r.visited = false;
      r.named = p.occurrence == 0;
      r.number = r.named ? p.number : 0x80000000u + unnamed++;
      from_os += r.named ? 1 : 0;
      const auto twin = twins.find(description_of(os, p));
      if (twin != twins.end()) {
        r.kind = twin->second->kind;
        r.caches = twin->second->caches;
        r.base_mhz = twin->second->base_mhz;
        r.max_mhz = twin->second->max_mhz;
        r.bus_mhz = twin->second->bus_mhz;
      } else {
        // A system that tells no kinds: on a processor that says its cores
        // differ, the vendor's other kind than the visited processors'
        // (the system describes this one otherwise); else theirs.
        const uint8_t visited_kind = s.surveyed.front().kind;
        const bool visited_performance = visited_kind == kind_code_of_rank(leaves, true);
        r.kind = os.kinds ? kind_code_of_rank(leaves, p.os_core->rank == highest_rank)
                 : hybrid ? kind_code_of_rank(leaves, !visited_performance)
                          : visited_kind;
        for (const size_t i : p.caches) {
          const OsCache& cache = os.caches[i];
          if (!r.caches.full()) {
            CacheEntry& entry = r.caches.entries.emplace_back();
            entry.kind = static_cast<uint8_t>(cache.level << 5 | cache.type);
            entry.kb = cache.kb;
            entry.sharing = static_cast<uint32_t>(cache.processors.size());
            entry.fully_associative = cache.fully_associative;
            entry.ways = cache.ways;
            entry.line_bytes = cache.line_bytes;
          }
        }
      }
    }
    r.os_identity = true;
    r.os_package = p.os_core->package;
    r.os_core = p.core;
    match_os_caches(r, os, p);
    records.push_back(std::move(r));
  }
  // By number; the processors a folded mask cannot name last.
  std::stable_sort(records.begin(), records.end(),
                   [](const SurveyedProcessor& a, const SurveyedProcessor& b) {
                     return a.named != b.named ? a.named : a.number < b.number;
                   });
  s.surveyed = std::move(records);
  s.survey = judge_survey(leaves, s.surveyed, s.threads);
  s.survey.hybrid = hybrid;
  s.survey.os_records = true;
  s.survey.from_os = from_os;
  return true;
}

}  // namespace tavrik
