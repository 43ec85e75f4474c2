// The per-cache detail: every cache of the machine as it is (level, type,
// size, ways, line size, the processors sharing one and the instances in a
// package), from the deterministic cache entries the survey read, and for
// the levels and types they do not describe, from the leaves the cache
// steps read (the leaf-2 descriptors, 0x80000005 and 0x80000006).
#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "detect/cache_descriptors.h"
#include "detect/cache_walks.h"
#include "detect/detect.h"
#include "detect/survey.h"

namespace tavrik {

namespace {

using namespace descriptor_rows;

// One cache of a type as the processors that share it see it.
struct InstanceId {
  uint8_t type = 0;
  CacheInstance instance;
  auto operator<=>(const InstanceId&) const = default;
};

// What the processors of one instance have in common.
struct Instance {
  size_t first = 0;  // the lowest-numbered record that uses it
  CacheEntry entry;
  uint32_t processors = 0;
  uint32_t cores = 0;  // distinct package and core
  uint8_t kinds = 0;   // a bit for each CoreKind
};

uint8_t kind_bit(CoreKind kind) {
  return static_cast<uint8_t>(1u << static_cast<uint8_t>(kind));
}

struct InstanceIdHash {
  size_t operator()(const InstanceId& i) const {
    uint64_t h = uint64_t{i.type} << 56 ^ uint64_t { i.instance.level } << 48 ^
                 uint64_t { i.instance.shift } << 32 ^ i.instance.id;
    h *= 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(h ^ (h >> 29));
  }
};

// A core of one instance: the instance's place, the package and the core.
struct InstanceCore {
  uint32_t instance = 0;
  uint32_t package = 0;
  uint32_t core = 0;
  bool operator==(const InstanceCore&) const = default;
};

struct InstanceCoreHash {
  size_t operator()(const InstanceCore& c) const {
    uint64_t h = (uint64_t{c.instance} << 32 | c.package) * 0x9E3779B97F4A7C15u ^ c.core;
    h *= 0xBF58476D1CE4E5B9u;
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

// The instances the records' entries name, in the order of their first
// use. Hashed, so that a machine of thousands of processors costs no more
// per processor than a small one.
std::vector<Instance> instances_of(const ProcessorState& s, CoreLeaves leaves,
                                   std::span<const SurveyedProcessor> records) {
  std::vector<Instance> out;
  std::unordered_map<InstanceId, uint32_t, InstanceIdHash> index;
  std::unordered_set<InstanceCore, InstanceCoreHash> cores;
  index.reserve(records.size() * 2);
  cores.reserve(records.size() * 4);
  std::vector<uint32_t> last_record;  // of each instance, to count each record once
  for (size_t i = 0; i < records.size(); ++i) {
    const SurveyedProcessor& p = records[i];
    const std::span<const CacheEntry> entries = p.caches.span();
    const uint32_t package = record_package(s, p);
    const uint32_t core = record_core(s, p);
    const uint8_t kind = kind_bit(kind_of(leaves, p));
    for (size_t e = 0; e < entries.size(); ++e) {
      // No cache: a size of 0, or a type the leaf reserves (4 to 31).
      if (entries[e].kb == 0 || entries[e].type() < 1 || entries[e].type() > 3) {
        continue;
      }
      const auto [it, added] = index.try_emplace({entries[e].type(), cache_instance(p, e)},
                                                 static_cast<uint32_t>(out.size()));
      if (added) {
        Instance inst;
        inst.first = i;
        inst.entry = entries[e];
        out.push_back(inst);
        last_record.push_back(UINT32_MAX);
      }
      Instance& inst = out[it->second];
      if (last_record[it->second] != i) {
        last_record[it->second] = static_cast<uint32_t>(i);
        ++inst.processors;
      }
      if (cores.insert({it->second, package, core}).second) {
        ++inst.cores;
      }
      inst.kinds |= kind;
    }
  }
  return out;
}

// The description that groups caches: what a line states of each.
struct GroupKey {
  uint8_t level = 0;
  uint8_t type = 0;
  uint8_t kind = 0;  // CoreKind + 1; 0: none
  uint32_t kb = 0;
  uint32_t ways = 0;  // 0 fully associative, kNotStated
  uint32_t line = 0;  // or kNotStated
  uint32_t shared_by = 0;
  uint32_t cores = 0;
  auto operator<=>(const GroupKey&) const = default;
};

// A fact of an entry that is not known: the ways and the line size of a
// cache the operating system described without them.
constexpr uint32_t kNotStated = 0xFFFFFFFF;

uint32_t entry_ways(const CacheEntry& e) {
  if (e.fully_associative) {
    return 0;
  }
  return e.ways == 0 ? kNotStated : e.ways;
}

std::optional<uint32_t> stated(uint32_t value) {
  return value == kNotStated ? std::nullopt : std::optional<uint32_t>(value);
}

std::optional<CoreKind> key_kind(uint8_t kind) {
  return kind == 0 ? std::nullopt : std::optional<CoreKind>(static_cast<CoreKind>(kind - 1));
}

uint8_t kind_key(std::optional<CoreKind> kind) {
  return kind.has_value() ? static_cast<uint8_t>(static_cast<uint8_t>(*kind) + 1) : 0;
}

// Whether the records tell their processors apart: a complete survey whose
// APIC IDs differ, or that took the operating system's records (which
// always do).
bool instances_known(const ProcessorState& s) {
  const auto& visited = s.surveyed;
  return s.survey.complete && !visited.empty() &&
         (s.survey.os_records || std::ranges::any_of(visited, [&](const SurveyedProcessor& p) {
            return p.apic_id != visited[0].apic_id;
          }));
}

// The caches the deterministic entries of the records describe.
std::vector<CacheDetail> surveyed_caches(const ProcessorState& s,
                                         std::span<const SurveyedProcessor> records, bool known) {
  const CoreLeaves leaves = vendor_rules(s.vendor).core_leaves;
  std::set<CoreKind> machine_kinds;
  for (const SurveyedProcessor& p : records) {
    machine_kinds.insert(kind_of(leaves, p));
  }
  const bool one_kind = machine_kinds.size() <= 1;

  const std::vector<Instance> instances = instances_of(s, leaves, records);

  // Each instance in the group of its description; a group counts its
  // instances in the package of its lowest-numbered processor.
  struct Keyed {
    GroupKey key;
    size_t first = 0;
    uint32_t package = 0;
  };
  std::vector<Keyed> keyed;
  for (const Instance& inst : instances) {
    const CacheEntry& e = inst.entry;
    // The kind of an instance that cores of one kind use.
    std::optional<CoreKind> kind;
    for (const CoreKind k :
         {CoreKind::performance, CoreKind::efficient, CoreKind::low_power_efficient}) {
      if (!one_kind && inst.kinds == kind_bit(k)) {
        kind = k;
      }
    }
    const GroupKey key{e.level(),
                       e.type(),
                       kind_key(kind),
                       e.kb,
                       entry_ways(e),
                       e.line_bytes == 0 ? kNotStated : e.line_bytes,
                       known ? inst.processors : 0,
                       known ? inst.cores : 0};
    keyed.push_back({key, inst.first, record_package(s, records[inst.first])});
  }
  struct Group {
    size_t first = 0;
    uint32_t package = 0;
    uint32_t instances = 0;
  };
  std::map<GroupKey, Group> groups;
  for (const Keyed& k : keyed) {
    auto [it, added] = groups.try_emplace(k.key, Group{k.first, k.package, 0});
    if (!added && k.first < it->second.first) {
      it->second = {k.first, k.package, 0};
    }
  }
  for (const Keyed& k : keyed) {
    Group& group = groups.at(k.key);
    if (k.package == group.package) {
      ++group.instances;
    }
  }

  std::vector<CacheDetail> out;
  for (const auto& [key, group] : groups) {
    CacheDetail d;
    d.level = key.level;
    d.type = static_cast<CacheType>(key.type);
    d.kind = key_kind(key.kind);
    d.kb = key.kb;
    d.ways = stated(key.ways);
    d.line_bytes = stated(key.line);
    if (known) {
      d.shared_by = key.shared_by;
      d.cores = key.cores;
      d.instances = group.instances;
    }
    out.push_back(d);
  }
  return out;
}

bool has(const std::vector<CacheDetail>& caches, uint8_t level, CacheType type) {
  return std::ranges::any_of(
      caches, [&](const CacheDetail& d) { return d.level == level && d.type == type; });
}

// What the cache steps' leaves say of one core's caches, the counts aside.
struct LegacyCache {
  uint8_t level = 0;
  CacheType type = CacheType::none;
  uint32_t kb = 0;
  std::optional<uint32_t> ways;
  std::optional<uint32_t> line_bytes;
};

std::optional<uint32_t> known(uint32_t value) {
  return value == 0 ? std::nullopt : std::optional<uint32_t>(value);
}

LegacyCache from_descriptor(uint8_t level, const DescriptorSize& row) {
  return {level, row.type, row.kb, known(row.ways), known(row.line_bytes)};
}

// The caches of the leaf-2 descriptors, each level and type once (the
// first descriptor that names it). 0x49 is the L3 of family 0xF model 6,
// an L2 elsewhere.
std::vector<LegacyCache> descriptor_caches(const ProcessorState& s, Platform& p) {
  std::vector<LegacyCache> out;
  const bool xeon_mp_49 = ((s.cpuid_sign >> 8) & 0xF) == 0xF && ((s.cpuid_sign >> 4) & 0xF) == 6;
  const Leaf2Registers registers = leaf2_registers(p);
  for (const uint32_t value : registers.span()) {
    for (const uint8_t byte : descriptor_bytes(value)) {
      LegacyCache cache;
      if (const DescriptorSize* row = find_descriptor(kL1Descriptors, byte)) {
        cache = from_descriptor(1, *row);
      } else if (byte == kDescriptor49) {
        cache = from_descriptor(xeon_mp_49 ? 3 : 2, kL2Descriptor49);
      } else if (const DescriptorSize* l2 = find_descriptor(kL2Descriptors, byte)) {
        cache = from_descriptor(2, *l2);
      } else if (const DescriptorSize* nibble = find_descriptor(kL2NibbleDescriptors, byte)) {
        cache = from_descriptor(2, *nibble);
      } else if (const DescriptorSize* l3 = find_descriptor(kL3Descriptors, byte)) {
        cache = from_descriptor(3, *l3);
      } else {
        continue;
      }
      if (std::ranges::none_of(out, [&](const LegacyCache& c) {
            return c.level == cache.level && c.type == cache.type;
          })) {
        out.push_back(cache);
      }
    }
  }
  return out;
}

// The ways of an associativity code of 0x80000006 (AMD's APM, CPUID
// Fn8000_0006): 0 fully associative; empty for "disabled", reserved codes
// and 9 (described by 0x8000001D).
std::optional<uint32_t> extended_ways(uint32_t code) {
  constexpr int32_t kWays[16] = {-1, 1, 2, 3, 4, 6, 8, -1, 16, -1, 32, 48, 64, 96, 128, 0};
  const int32_t ways = kWays[code & 0xF];
  return ways < 0 ? std::nullopt : std::optional<uint32_t>(static_cast<uint32_t>(ways));
}

// The ways of an L1 field of 0x80000005: 0xFF fully associative, 0
// reserved.
std::optional<uint32_t> l1_ways(uint32_t field) {
  if (field == 0xFF) {
    return 0;
  }
  return known(field);
}

// The caches of the extended leaves, for the levels whose step read them
// and found a size.
std::vector<LegacyCache> extended_caches(const ProcessorState& s, Platform& p) {
  std::vector<LegacyCache> out;
  const uint32_t max_ext = p.cpuid(0x80000000, 0).eax;
  if (s.l1_from_extended_leaf && s.l1_kb != 0 && max_ext >= 0x80000005) {
    const CpuidRegs r = p.cpuid(0x80000005, 0);
    for (const auto& [reg, type] :
         {std::pair{r.ecx, CacheType::data}, std::pair{r.edx, CacheType::instruction}}) {
      if ((reg >> 24) != 0) {
        out.push_back({1, type, reg >> 24, l1_ways((reg >> 16) & 0xFF), known(reg & 0xFF)});
      }
    }
  }
  const auto determined = [](uint32_t kb) { return kb != kCacheNone && kb != kCacheUnknown; };
  if (determined(s.l2_kb) && max_ext >= 0x80000006) {
    const CpuidRegs r = p.cpuid(0x80000006, 0);
    const std::optional<uint32_t> ways =
        l2_in_l1_layout(s) ? known((r.ecx >> 16) & 0xFF) : extended_ways(r.ecx >> 12);
    out.push_back({2, CacheType::unified, s.l2_kb, ways, known(r.ecx & 0xFF)});
    if (vendor_rules(s.vendor).caches == CacheRules::amd && determined(s.l3_kb) &&
        (r.edx >> 18) != 0) {
      out.push_back({3, CacheType::unified, (r.edx >> 18) * 512, extended_ways(r.edx >> 12),
                     known(r.edx & 0xFF)});
    }
  }
  return out;
}

// The legacy caches of the vendor's cache rules, each with the counts the
// leaves imply: the extended leaves and the descriptors describe the caches
// of one core, and AMD's L3 leaf the package's one L3. Sharing is stated
// where it follows: every cache of a package of one core is that core's.
void add_legacy_caches(const ProcessorState& s, Platform& p, std::vector<CacheDetail>& out) {
  std::vector<LegacyCache> caches;
  bool per_core_leaves = false;
  switch (vendor_rules(s.vendor).caches) {
    case CacheRules::intel:
    case CacheRules::descriptor:
      if (s.max_std_leaf >= 2) {
        caches = descriptor_caches(s, p);
      }
      break;
    case CacheRules::amd:
    case CacheRules::centaur:
    case CacheRules::transmeta:
    case CacheRules::cyrix:
    case CacheRules::nsc:
      caches = extended_caches(s, p);
      per_core_leaves = true;
      break;
    case CacheRules::rise:
    case CacheRules::none:
      break;
  }
  const uint32_t packages = s.physical_cpus == 0 ? 1 : s.physical_cpus;
  const uint32_t cores = s.cores == 0 ? 1 : s.cores;
  const uint32_t threads = std::max<uint32_t>(s.threads / packages, cores);
  for (const LegacyCache& c : caches) {
    if (has(out, c.level, c.type)) {
      continue;
    }
    CacheDetail d;
    d.level = c.level;
    d.type = c.type;
    d.kb = c.kb;
    d.ways = c.ways;
    d.line_bytes = c.line_bytes;
    const bool package_cache = per_core_leaves && c.level == 3;
    if (package_cache) {
      d.instances = 1;
      d.shared_by = threads;
      d.cores = cores;
    } else if (per_core_leaves || cores == 1) {
      d.instances = c.level == 1 ? cores : (c.level == 2 ? s.l2_instances : 1);
      d.shared_by = threads / cores;
      d.cores = 1;
    } else if (c.level == 1) {
      d.instances = cores;
      d.shared_by = threads / cores;
      d.cores = 1;
    }
    out.push_back(d);
  }
}

// Levels first, then data, instruction, unified and trace caches, then the
// kinds (performance first, a cache of no one kind before them), then the
// larger size first.
bool detail_before(const CacheDetail& a, const CacheDetail& b) {
  if (a.level != b.level) {
    return a.level < b.level;
  }
  if (a.type != b.type) {
    return a.type < b.type;
  }
  if (kind_key(a.kind) != kind_key(b.kind)) {
    return kind_key(a.kind) < kind_key(b.kind);
  }
  return a.kb > b.kb;
}

}  // namespace

void describe_caches(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  std::vector<CacheDetail> caches;
  const bool surveyed_entries =
      std::ranges::any_of(s.surveyed, [](const SurveyedProcessor& p) { return !p.caches.empty(); });
  if (surveyed_entries) {
    caches = surveyed_caches(s, s.surveyed, instances_known(s));
  } else if (vendor_rules(s.vendor).core_leaves != CoreLeaves::none) {
    // The processor the thread is on, where the survey read none.
    SurveyedProcessor here;
    read_visited_core(s, ctx.platform, here);
    if (!here.caches.empty()) {
      caches = surveyed_caches(s, std::span<const SurveyedProcessor>(&here, 1), false);
    }
  }
  add_legacy_caches(s, ctx.platform, caches);
  std::ranges::sort(caches, detail_before);
  s.cache_detail = std::move(caches);
}

}  // namespace tavrik
