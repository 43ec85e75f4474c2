#include "platform/simulated/boot_topology.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/bit_width.h"
#include "platform/cpu_list.h"

namespace tavrik {

namespace {

CpuidRegs leaf_of(const DumpProcessor& p, uint32_t leaf, uint32_t subleaf = 0) {
  const auto it = p.leaves.find({leaf, subleaf});
  return it == p.leaves.end() ? CpuidRegs{} : it->second;
}

bool vendor_is(const DumpProcessor& p, const char* text) {
  const CpuidRegs leaf0 = leaf_of(p, 0);
  char vendor[12];
  const uint32_t words[] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
  for (int w = 0; w < 3; ++w) {
    for (int i = 0; i < 4; ++i) {
      vendor[4 * w + i] = static_cast<char>((words[w] >> (8 * i)) & 0xFF);
    }
  }
  return std::memcmp(vendor, text, 12) == 0;
}

bool amd_like(const DumpProcessor& p) {
  return vendor_is(p, "AuthenticAMD") || vendor_is(p, "HygonGenuine");
}

// The levels of an extended topology leaf (0xB or 0x1F): the SMT shift and
// the shift of the highest level, where the leaf describes the topology.
bool topology_leaf_shifts(const DumpProcessor& p, uint32_t leaf, uint32_t& smt, uint32_t& package) {
  if (leaf_of(p, 0).eax < leaf || leaf_of(p, leaf).ebx == 0) {
    return false;
  }
  smt = 0;
  package = 0;
  for (uint32_t sub = 0; sub < 8; ++sub) {
    const CpuidRegs level = leaf_of(p, leaf, sub);
    const uint32_t type = (level.ecx >> 8) & 0xFF;
    if (type == 0) {
      break;
    }
    if (type == 1) {
      smt = level.eax & 0x1F;
    }
    package = level.eax & 0x1F;
  }
  return true;
}

// The SMT and package shifts of the APIC ID, as a kernel reads them: the
// extended topology leaves, else AMD's 0x80000008 and 0x8000001E, else the
// logical count of leaf 1 and the cores of leaf 4.
void apic_shifts(const DumpProcessor& p, uint32_t& smt, uint32_t& package) {
  if (topology_leaf_shifts(p, 0x1F, smt, package) || topology_leaf_shifts(p, 0xB, smt, package)) {
    return;
  }
  const uint32_t max_ext = leaf_of(p, 0x80000000).eax;
  const CpuidRegs leaf1 = leaf_of(p, 1);
  if (amd_like(p) && max_ext >= 0x80000008) {
    const uint32_t ecx = leaf_of(p, 0x80000008).ecx;
    package = (ecx >> 12) & 0xF;
    if (package == 0) {
      package = ceil_log2((ecx & 0xFF) + 1);
    }
    // 0x8000001E EBX bits 8-15 count a core's threads from family 17h on;
    // before, a compute unit's cores, each a core of its own.
    smt = 0;
    const bool topoext = ((leaf_of(p, 0x80000001).ecx >> 22) & 1) != 0;
    const uint32_t family = (leaf1.eax >> 8) & 0xF;
    if (topoext && max_ext >= 0x8000001E && family == 0xF && ((leaf1.eax >> 20) & 0xFF) >= 8) {
      smt = ceil_log2(((leaf_of(p, 0x8000001E).ebx >> 8) & 0xFF) + 1);
    }
    return;
  }
  if (((leaf1.edx >> 28) & 1) != 0) {
    const uint32_t logical = (leaf1.ebx >> 16) & 0xFF;
    uint32_t cores = 1;
    if (leaf_of(p, 0).eax >= 4 && (leaf_of(p, 4).eax & 0x1F) != 0) {
      cores = (leaf_of(p, 4).eax >> 26) + 1;
    }
    package = ceil_log2(logical);
    smt = ceil_log2(cores == 0 || logical < cores ? 1 : logical / cores);
    return;
  }
  smt = 0;
  package = 0;
}

// The leaf that lists the processor's caches one by one: 4, or AMD's
// 0x8000001D with the topology extensions; 0 for none.
uint32_t cache_leaf(const DumpProcessor& p) {
  if (amd_like(p)) {
    const bool topoext = ((leaf_of(p, 0x80000001).ecx >> 22) & 1) != 0;
    return topoext && leaf_of(p, 0x80000000).eax >= 0x8000001D ? 0x8000001D : 0;
  }
  if (vendor_is(p, "GenuineIntel") || vendor_is(p, "CentaurHauls") ||
      vendor_is(p, "  Shanghai  ")) {
    return leaf_of(p, 0).eax >= 4 ? 4 : 0;
  }
  return 0;
}

BootKind kind_of(const DumpProcessor& p) {
  if (amd_like(p)) {
    if (leaf_of(p, 0x80000000).eax < 0x80000026) {
      return BootKind::none;
    }
    bool heterogeneous = false;
    for (uint32_t sub = 0; sub < 8; ++sub) {
      const CpuidRegs level = leaf_of(p, 0x80000026, sub);
      if (((level.ecx >> 8) & 0xFF) == 0) {
        break;
      }
      heterogeneous = heterogeneous || ((level.eax >> 30) & 1) != 0;
    }
    if (!heterogeneous) {
      return BootKind::none;
    }
    return (leaf_of(p, 0x80000026).ebx >> 28) == 1 ? BootKind::efficient : BootKind::performance;
  }
  const bool hybrid = leaf_of(p, 0).eax >= 7 && ((leaf_of(p, 7).edx >> 15) & 1) != 0;
  if (!hybrid || leaf_of(p, 0).eax < 0x1A) {
    return BootKind::none;
  }
  switch (leaf_of(p, 0x1A).eax >> 24) {
    case 0x40:
      return BootKind::performance;
    case 0x20:
      return BootKind::efficient;
    default:
      return BootKind::none;
  }
}

constexpr size_t kAffinityBytes = sizeof(uintptr_t);        // KAFFINITY
constexpr size_t kGroupAffinityBytes = kAffinityBytes + 8;  // Mask, Group, Reserved[3]

void put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  put16(out, at, value & 0xFFFF);
  put16(out, at + 2, value >> 16);
}

// The 32-bit program's mask of processors of one group: processor bits 32
// to 63 fold onto 0 to 31.
uint32_t folded_mask(const std::vector<uint32_t>& processors, uint32_t group) {
  uint32_t mask = 0;
  for (uint32_t n : processors) {
    if (n / 64 == group) {
      mask |= 1u << (n % 64 % 32);
    }
  }
  return mask;
}

std::vector<uint32_t> groups_of(const std::vector<uint32_t>& processors) {
  std::vector<uint32_t> groups;
  for (uint32_t n : processors) {
    if (std::find(groups.begin(), groups.end(), n / 64) == groups.end()) {
      groups.push_back(n / 64);
    }
  }
  return groups;
}

void put_group_affinity(std::vector<uint8_t>& out, size_t at, uint32_t mask, uint32_t group) {
  put32(out, at, mask);
  put16(out, at + kAffinityBytes, group);
}

// The processors of each core, cores in the order of their first processor.
std::vector<std::vector<uint32_t>> cores_of(const BootTopology& t) {
  std::vector<std::vector<uint32_t>> cores;
  std::map<std::pair<uint32_t, uint32_t>, size_t> index;
  for (const BootProcessor& p : t.processors) {
    const auto [it, added] = index.try_emplace({p.package, p.core}, cores.size());
    if (added) {
      cores.emplace_back();
    }
    cores[it->second].push_back(p.number);
  }
  return cores;
}

std::vector<std::vector<uint32_t>> packages_of(const BootTopology& t) {
  std::vector<std::vector<uint32_t>> packages;
  std::map<uint32_t, size_t> index;
  for (const BootProcessor& p : t.processors) {
    const auto [it, added] = index.try_emplace(p.package, packages.size());
    if (added) {
      packages.emplace_back();
    }
    packages[it->second].push_back(p.number);
  }
  return packages;
}

// Windows' cache type: CacheUnified 0, CacheInstruction 1, CacheData 2.
uint32_t windows_cache_type(uint8_t leaf_type) {
  switch (leaf_type) {
    case 1:
      return 2;
    case 2:
      return 1;
    default:
      return 0;
  }
}

// A processor (or package) record: relationship, size, Flags,
// EfficiencyClass, GroupCount and the group masks.
void add_processor_record(std::vector<uint8_t>& out, uint32_t relationship,
                          const std::vector<uint32_t>& processors, uint8_t flags,
                          uint8_t efficiency_class) {
  const std::vector<uint32_t> groups = groups_of(processors);
  const size_t at = out.size();
  const size_t size = 32 + kGroupAffinityBytes * groups.size();
  out.resize(at + size, 0);
  put32(out, at, relationship);
  put32(out, at + 4, static_cast<uint32_t>(size));
  out[at + 8] = flags;
  out[at + 9] = efficiency_class;
  put16(out, at + 30, static_cast<uint32_t>(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    put_group_affinity(out, at + 32 + kGroupAffinityBytes * g, folded_mask(processors, groups[g]),
                       groups[g]);
  }
}

// A cache's Associativity as Windows states it: the ways, or
// CACHE_FULLY_ASSOCIATIVE (0xFF) for a fully associative cache (0 ways in
// the boot topology) and for more ways than a byte holds.
uint8_t windows_associativity(const BootCache& cache) {
  return static_cast<uint8_t>(cache.ways == 0 || cache.ways > 0xFF ? 0xFF : cache.ways);
}

void add_cache_record(std::vector<uint8_t>& out, const BootCache& cache) {
  const uint32_t group = cache.processors.empty() ? 0 : cache.processors.front() / 64;
  const size_t at = out.size();
  const size_t size = 40 + kGroupAffinityBytes;
  out.resize(at + size, 0);
  put32(out, at, static_cast<uint32_t>(ProcessorRelation::cache));
  put32(out, at + 4, static_cast<uint32_t>(size));
  out[at + 8] = cache.level;
  out[at + 9] = windows_associativity(cache);
  put16(out, at + 10, cache.line);
  put32(out, at + 12, cache.kb * 1024);
  put32(out, at + 16, windows_cache_type(cache.type));
  put16(out, at + 38, 1);  // GroupCount
  put_group_affinity(out, at + 40, folded_mask(cache.processors, group), group);
}

std::string kb_text(uint32_t kb) {
  return std::to_string(kb) + "K";
}

}  // namespace

BootTopology boot_topology(const CpuidDump& dump) {
  BootTopology t;
  // Caches by level, type and instance: the sharing's width and the APIC ID
  // above it.
  std::map<std::tuple<uint8_t, uint8_t, uint32_t, uint32_t>, size_t> cache_index;
  for (uint32_t n = 0; n < dump.processors.size(); ++n) {
    const DumpProcessor& p = dump.processors[n];
    BootProcessor bp;
    bp.number = n;
    // Leaf 1 has no APIC ID before family 6 model 7: the system numbers such
    // processors by the firmware's tables, one apart from the other.
    const uint32_t leaf1_eax = leaf_of(p, 1).eax;
    const bool has_initial = (leaf1_eax & 0x0FFF0FFF) >= 0x670;
    const uint32_t initial = has_initial ? leaf_of(p, 1).ebx >> 24 : n;
    const CpuidRegs topology = leaf_of(p, 0xB);
    bp.apic_id = leaf_of(p, 0).eax >= 0xB && topology.ebx != 0 ? topology.edx : initial;
    uint32_t smt = 0;
    uint32_t package = 0;
    apic_shifts(p, smt, package);
    bp.package = package >= 32 ? 0 : bp.apic_id >> package;
    bp.core = smt >= 32 ? 0 : bp.apic_id >> smt;
    bp.kind = kind_of(p);
    t.kinds = t.kinds || bp.kind != BootKind::none;
    t.intel_kinds = t.intel_kinds || (bp.kind != BootKind::none && !amd_like(p));
    t.processors.push_back(bp);

    const uint32_t leaf = cache_leaf(p);
    for (uint32_t sub = 0; leaf != 0 && sub < 64; ++sub) {
      const CpuidRegs r = leaf_of(p, leaf, sub);
      const uint8_t type = static_cast<uint8_t>(r.eax & 0x1F);
      if (type == 0) {
        break;
      }
      const auto level = static_cast<uint8_t>((r.eax >> 5) & 0x7);
      const uint32_t sharing = ((r.eax >> 14) & 0xFFF) + 1;
      const uint32_t shift = ceil_log2(sharing);
      const uint32_t id = shift >= 32 ? 0 : bp.apic_id >> shift;
      const auto [it, added] = cache_index.try_emplace({level, type, shift, id}, t.caches.size());
      if (added) {
        BootCache cache;
        cache.level = level;
        cache.type = type;
        const uint64_t ways = ((r.ebx >> 22) & 0x3FF) + 1;
        const uint64_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
        const uint64_t line = (r.ebx & 0xFFF) + 1;
        const uint64_t sets = uint64_t{r.ecx} + 1;
        const uint64_t kb = ways * partitions * line * sets / 1024;
        cache.kb = static_cast<uint32_t>(kb > 0xFFFFFFFFu ? 0xFFFFFFFFu : kb);
        cache.ways = static_cast<uint16_t>(((r.eax >> 9) & 1) != 0 || ways > 0xFFFF ? 0 : ways);
        cache.line = static_cast<uint16_t>(line);
        t.caches.push_back(cache);
      }
      t.caches[it->second].processors.push_back(n);
    }
  }
  // Processors whose IDs do not tell them apart (an emulator's, which report
  // one ID for all) are numbered apart, each a core and a package.
  std::map<uint32_t, uint32_t> ids;
  for (const BootProcessor& p : t.processors) {
    ++ids[p.apic_id];
  }
  if (ids.size() < t.processors.size()) {
    for (BootProcessor& p : t.processors) {
      if (ids[p.apic_id] > 1) {
        p.package = 0x10000 + p.number;
        p.core = p.number;
      }
    }
  }
  std::stable_sort(t.caches.begin(), t.caches.end(), [](const BootCache& a, const BootCache& b) {
    return std::tie(a.level, a.type) < std::tie(b.level, b.type);
  });
  return t;
}

std::vector<uint8_t> windows_ex_records(const BootTopology& t, ProcessorRelation relation,
                                        bool efficiency_classes) {
  std::vector<uint8_t> out;
  const bool all = relation == ProcessorRelation::all;
  if (all || relation == ProcessorRelation::core) {
    for (const std::vector<uint32_t>& core : cores_of(t)) {
      const BootKind kind = t.processors[core.front()].kind;
      const uint8_t efficiency =
          efficiency_classes && t.kinds && kind == BootKind::performance ? 1 : 0;
      add_processor_record(out, static_cast<uint32_t>(ProcessorRelation::core), core,
                           core.size() > 1 ? 1 : 0, efficiency);
    }
  }
  if (all || relation == ProcessorRelation::cache) {
    for (const BootCache& cache : t.caches) {
      add_cache_record(out, cache);
    }
  }
  if (all || relation == ProcessorRelation::package) {
    for (const std::vector<uint32_t>& package : packages_of(t)) {
      add_processor_record(out, static_cast<uint32_t>(ProcessorRelation::package), package, 0, 0);
    }
  }
  return out;
}

std::vector<uint8_t> windows_records(const BootTopology& t) {
  // ProcessorMask (pointer wide), Relationship, and the 16-byte union,
  // aligned as the record's largest member (a ULONGLONG) requires.
  constexpr size_t kUnion = kAffinityBytes == 4 ? 8 : 16;
  constexpr size_t kRecord = kUnion + 16;
  std::vector<uint8_t> out;
  const auto add = [&](uint32_t relationship, const std::vector<uint32_t>& processors) {
    const size_t at = out.size();
    out.resize(at + kRecord, 0);
    put32(out, at, folded_mask(processors, 0));
    put32(out, at + kAffinityBytes, relationship);
    return at + kUnion;
  };
  for (const std::vector<uint32_t>& core : cores_of(t)) {
    if (core.front() < 64) {
      out[add(0, core)] = core.size() > 1 ? 1 : 0;  // Flags
    }
  }
  for (const BootCache& cache : t.caches) {
    if (!cache.processors.empty() && cache.processors.front() < 64) {
      const size_t at = add(2, cache.processors);
      out[at] = cache.level;
      out[at + 1] = windows_associativity(cache);
      put16(out, at + 2, cache.line);
      put32(out, at + 4, cache.kb * 1024);
      put32(out, at + 8, windows_cache_type(cache.type));
    }
  }
  for (const std::vector<uint32_t>& package : packages_of(t)) {
    if (package.front() < 64) {
      add(3, package);
    }
  }
  return out;
}

std::map<std::string, std::string> linux_topology_files(const BootTopology& t) {
  std::map<std::string, std::string> files;
  const std::string cpu = "/sys/devices/system/cpu/";
  std::vector<uint32_t> all;
  for (const BootProcessor& p : t.processors) {
    all.push_back(p.number);
  }
  files[cpu + "online"] = format_cpu_list(all) + "\n";
  // The package and core numbers as the kernel gives them: in order of
  // first appearance, cores counted within their package.
  std::map<uint32_t, uint32_t> package_numbers;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> core_numbers;
  std::map<uint32_t, uint32_t> cores_in_package;
  const std::vector<std::vector<uint32_t>> cores = cores_of(t);
  std::map<uint32_t, const std::vector<uint32_t>*> core_of_processor;
  for (const std::vector<uint32_t>& core : cores) {
    for (uint32_t n : core) {
      core_of_processor[n] = &core;
    }
  }
  std::vector<uint32_t> performance;
  std::vector<uint32_t> efficient;
  for (const BootProcessor& p : t.processors) {
    const auto [package, added] =
        package_numbers.try_emplace(p.package, static_cast<uint32_t>(package_numbers.size()));
    const auto [core, core_added] =
        core_numbers.try_emplace({p.package, p.core}, cores_in_package[p.package]);
    if (core_added) {
      ++cores_in_package[p.package];
    }
    const std::string dir = cpu + "cpu" + std::to_string(p.number) + "/topology/";
    files[dir + "physical_package_id"] = std::to_string(package->second) + "\n";
    files[dir + "core_id"] = std::to_string(core->second) + "\n";
    files[dir + "thread_siblings_list"] = format_cpu_list(*core_of_processor[p.number]) + "\n";
    files[dir + "core_cpus_list"] = files[dir + "thread_siblings_list"];
    if (p.kind == BootKind::performance) {
      performance.push_back(p.number);
    } else if (p.kind == BootKind::efficient) {
      efficient.push_back(p.number);
    }
  }
  // Each processor's caches, index 0 upward in level and type order.
  std::map<uint32_t, uint32_t> next_index;
  std::map<std::pair<uint8_t, uint8_t>, uint32_t> next_id;
  static const char* const kTypes[] = {"", "Data", "Instruction", "Unified"};
  for (const BootCache& cache : t.caches) {
    const uint32_t id = next_id[{cache.level, cache.type}]++;
    for (uint32_t n : cache.processors) {
      const std::string dir =
          cpu + "cpu" + std::to_string(n) + "/cache/index" + std::to_string(next_index[n]++) + "/";
      files[dir + "level"] = std::to_string(cache.level) + "\n";
      files[dir + "type"] = std::string(kTypes[cache.type <= 3 ? cache.type : 3]) + "\n";
      files[dir + "size"] = kb_text(cache.kb) + "\n";
      files[dir + "id"] = std::to_string(id) + "\n";
      files[dir + "shared_cpu_list"] = format_cpu_list(cache.processors) + "\n";
      files[dir + "ways_of_associativity"] = std::to_string(cache.ways) + "\n";
      files[dir + "coherency_line_size"] = std::to_string(cache.line) + "\n";
    }
  }
  // The hybrid kinds, as Intel's hybrid parts have their two PMUs.
  if (t.intel_kinds && !performance.empty() && !efficient.empty()) {
    files["/sys/devices/cpu_core/cpus"] = format_cpu_list(performance) + "\n";
    files["/sys/devices/cpu_atom/cpus"] = format_cpu_list(efficient) + "\n";
  }
  return files;
}

}  // namespace tavrik
