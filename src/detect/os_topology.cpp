// Decoding the operating system's topology: sysfs on Linux, the processor
// records of Windows.
#include "detect/os_topology.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "platform/cpu_list.h"

namespace tavrik {

namespace {

// A whole decimal number, with its line end; false for anything else.
bool parse_number(const std::string& text, uint32_t& value) {
  std::vector<uint32_t> numbers;
  if (text.find_first_of(",-") != std::string::npos || !parse_cpu_list(text, numbers, ~0u) ||
      numbers.size() != 1) {
    return false;
  }
  value = numbers.front();
  return true;
}

// A cache size as sysfs writes it: "32K", or "1M" in older kernels.
bool parse_size_kb(std::string text, uint32_t& kb) {
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  uint32_t scale = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'M')) {
    scale = text.back() == 'M' ? 1024 : 1;
    text.pop_back();
  }
  uint32_t value = 0;
  if (!parse_number(text, value)) {
    return false;
  }
  kb = value * scale;
  return true;
}

uint8_t sysfs_cache_type(const std::string& text) {
  if (text.rfind("Data", 0) == 0) {
    return 1;
  }
  if (text.rfind("Instruction", 0) == 0) {
    return 2;
  }
  return 3;
}

uint32_t read_le(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
  uint32_t value = 0;
  for (size_t i = 0; i < width && i < 4; ++i) {
    value |= uint32_t{bytes[at + i]} << (8 * i);
  }
  return value;
}

// The processors of a mask of `group`: group * 64 plus each set bit.
void add_mask(std::vector<uint32_t>& processors, uint64_t mask, uint32_t group) {
  for (uint32_t bit = 0; bit < 64; ++bit) {
    if (((mask >> bit) & 1) != 0) {
      processors.push_back(group * 64 + bit);
    }
  }
}

uint64_t read_mask(const std::vector<uint8_t>& bytes, size_t at, size_t width) {
  uint64_t mask = read_le(bytes, at, width);
  if (width == 8) {
    mask |= uint64_t{read_le(bytes, at + 4, 4)} << 32;
  }
  return mask;
}

// Windows' cache type (CacheUnified 0, CacheInstruction 1, CacheData 2,
// CacheTrace 3) as the cache leaves give it.
uint8_t windows_cache_type(uint32_t type) {
  switch (type) {
    case 1:
      return 2;
    case 2:
      return 1;
    case 3:
      return 4;
    default:
      return 3;
  }
}

// A Windows cache record's Associativity (CACHE_FULLY_ASSOCIATIVE 0xFF) and
// LineSize; 0 in either states nothing.
void set_windows_geometry(OsCache& cache, uint8_t associativity, uint32_t line_size) {
  cache.fully_associative = associativity == 0xFF;
  cache.ways = cache.fully_associative ? 0 : associativity;
  cache.line_bytes = static_cast<uint16_t>(line_size);
}

// The package of each core: of the package records that hold a core's first
// processor, the one as far down the list as that processor's occurrences
// among the cores (a folded mask names one number for two processors, in
// the order the system lists them).
void assign_packages(OsTopology& t, const std::vector<std::vector<uint32_t>>& packages) {
  std::map<uint32_t, std::vector<uint32_t>> packages_of;
  for (uint32_t i = 0; i < packages.size(); ++i) {
    for (uint32_t n : packages[i]) {
      packages_of[n].push_back(i);
    }
  }
  std::map<uint32_t, uint32_t> seen;
  for (OsCore& core : t.cores) {
    if (core.processors.empty()) {
      continue;
    }
    const uint32_t first = core.processors.front();
    const uint32_t k = seen[first]++;
    const auto it = packages_of.find(first);
    if (it != packages_of.end()) {
      core.package = it->second[k < it->second.size() ? k : it->second.size() - 1];
    }
  }
}

void finish(OsTopology& t) {
  uint32_t highest = 0;
  uint32_t lowest = ~0u;
  for (const OsCore& core : t.cores) {
    t.logical += static_cast<uint32_t>(core.processors.size());
    highest = core.rank > highest ? core.rank : highest;
    lowest = core.rank < lowest ? core.rank : lowest;
  }
  t.present = !t.cores.empty();
  t.kinds = t.present && highest > lowest;
}

// Calls `ask` with a buffer that grows to the length the call asks for.
bool read_records(const std::function<LookupCall(uint8_t*, uint32_t&)>& ask,
                  std::vector<uint8_t>& records) {
  records.assign(0x10000, 0);
  for (int attempt = 0; attempt < 4; ++attempt) {
    uint32_t length = static_cast<uint32_t>(records.size());
    const LookupCall result = ask(records.data(), length);
    if (result == LookupCall::ok && length <= records.size()) {
      records.resize(length);
      return true;
    }
    if (result != LookupCall::failed || length <= records.size() || length > (1u << 24)) {
      return false;
    }
    records.assign(length, 0);
  }
  return false;
}

}  // namespace

OsTopology linux_topology(const std::function<bool(const std::string&, std::string&)>& read) {
  OsTopology t;
  const std::string cpu = "/sys/devices/system/cpu/";
  std::string text;
  std::vector<uint32_t> online;
  if (!read(cpu + "online", text) || !parse_cpu_list(text, online)) {
    return t;
  }
  // Intel's hybrid parts: the performance cores' PMU and the Atom cores'.
  std::vector<uint32_t> core_pmu;
  std::vector<uint32_t> atom_pmu;
  const bool pmus = read("/sys/devices/cpu_core/cpus", text) && parse_cpu_list(text, core_pmu) &&
                    read("/sys/devices/cpu_atom/cpus", text) && parse_cpu_list(text, atom_pmu);
  std::map<uint32_t, uint32_t> package_index;
  std::map<std::pair<uint32_t, std::string>, size_t> core_index;
  std::map<std::tuple<uint8_t, uint8_t, std::string>, size_t> cache_index;
  for (const uint32_t n : online) {
    const std::string dir = cpu + "cpu" + std::to_string(n) + "/";
    uint32_t package = 0;
    if (read(dir + "topology/physical_package_id", text)) {
      parse_number(text, package);
    }
    const auto [p, added] =
        package_index.try_emplace(package, static_cast<uint32_t>(package_index.size()));
    std::vector<uint32_t> siblings;
    if (!(read(dir + "topology/thread_siblings_list", text) && parse_cpu_list(text, siblings)) &&
        !(read(dir + "topology/core_cpus_list", text) && parse_cpu_list(text, siblings))) {
      siblings = {n};
    }
    const auto [c, core_added] =
        core_index.try_emplace({p->second, format_cpu_list(siblings)}, t.cores.size());
    if (core_added) {
      OsCore core;
      core.package = p->second;
      core.rank = pmus && std::binary_search(core_pmu.begin(), core_pmu.end(), n) ? 1 : 0;
      t.cores.push_back(core);
    }
    t.cores[c->second].processors.push_back(n);
    for (uint32_t index = 0; index < 32; ++index) {
      const std::string cache = dir + "cache/index" + std::to_string(index) + "/";
      uint32_t level = 0;
      uint32_t kb = 0;
      std::string type;
      std::string shared;
      std::vector<uint32_t> sharing;
      if (!read(cache + "level", text) || !parse_number(text, level)) {
        break;
      }
      if (!read(cache + "type", type) || !read(cache + "size", text) || !parse_size_kb(text, kb) ||
          !read(cache + "shared_cpu_list", shared) || !parse_cpu_list(shared, sharing)) {
        continue;
      }
      const auto key = std::make_tuple(static_cast<uint8_t>(level), sysfs_cache_type(type),
                                       format_cpu_list(sharing));
      const auto [it, cache_added] = cache_index.try_emplace(key, t.caches.size());
      if (cache_added) {
        OsCache added;
        added.level = std::get<0>(key);
        added.type = std::get<1>(key);
        added.kb = kb;
        // The geometry is optional: an older kernel or a cache that states
        // none leaves it unknown.
        uint32_t value = 0;
        if (read(cache + "ways_of_associativity", text) && parse_number(text, value) &&
            value <= 0xFFFF) {
          added.ways = static_cast<uint16_t>(value);
        }
        if (read(cache + "coherency_line_size", text) && parse_number(text, value) &&
            value <= 0xFFFF) {
          added.line_bytes = static_cast<uint16_t>(value);
        }
        added.processors = sharing;
        t.caches.push_back(std::move(added));
      }
    }
  }
  finish(t);
  return t;
}

OsTopology windows_ex_topology(const std::vector<uint8_t>& bytes) {
  OsTopology t;
  std::vector<std::vector<uint32_t>> packages;
  // Each record: Relationship, Size, then its facts. A group mask (a
  // GROUP_AFFINITY) is a pointer-wide mask, the group and 6 reserved bytes:
  // its width follows from the record's size.
  for (size_t at = 0; at + 8 <= bytes.size();) {
    const uint32_t relationship = read_le(bytes, at, 4);
    const uint32_t size = read_le(bytes, at + 4, 4);
    if (size < 8 || at + size > bytes.size()) {
      return {};
    }
    if ((relationship == 0 || relationship == 3) && size >= 32) {
      const uint32_t groups = read_le(bytes, at + 30, 2);
      const size_t each = groups == 0 ? 0 : (size - 32) / groups;
      const size_t width = each >= 16 ? 8 : 4;
      std::vector<uint32_t> processors;
      for (uint32_t g = 0; g < groups && each >= 12; ++g) {
        const size_t mask_at = at + 32 + each * g;
        add_mask(processors, read_mask(bytes, mask_at, width), read_le(bytes, mask_at + width, 2));
      }
      if (relationship == 0) {
        OsCore core;
        core.processors = processors;
        core.rank = bytes[at + 9];  // EfficiencyClass
        t.cores.push_back(core);
      } else {
        packages.push_back(processors);
      }
    } else if (relationship == 2 && size >= 52) {
      const uint32_t groups_field = read_le(bytes, at + 38, 2);
      const uint32_t groups = groups_field == 0 ? 1 : groups_field;
      const size_t each = (size - 40) / groups;
      const size_t width = each >= 16 ? 8 : 4;
      OsCache cache;
      cache.level = bytes[at + 8];
      set_windows_geometry(cache, bytes[at + 9], read_le(bytes, at + 10, 2));
      cache.kb = read_le(bytes, at + 12, 4) / 1024;
      cache.type = windows_cache_type(read_le(bytes, at + 16, 4));
      for (uint32_t g = 0; g < groups; ++g) {
        const size_t mask_at = at + 40 + each * g;
        add_mask(cache.processors, read_mask(bytes, mask_at, width),
                 read_le(bytes, mask_at + width, 2));
      }
      t.caches.push_back(cache);
    }
    at += size;
  }
  assign_packages(t, packages);
  finish(t);
  return t;
}

OsTopology windows_topology(const std::vector<uint8_t>& bytes) {
  OsTopology t;
  std::vector<std::vector<uint32_t>> packages;
  // ProcessorMask (pointer wide), Relationship, then a 16-byte union aligned
  // as its ULONGLONG.
  constexpr size_t kWidth = sizeof(uintptr_t);
  constexpr size_t kUnion = kWidth == 4 ? 8 : 16;
  constexpr size_t kRecord = kUnion + 16;
  for (size_t at = 0; at + kRecord <= bytes.size(); at += kRecord) {
    std::vector<uint32_t> processors;
    add_mask(processors, read_mask(bytes, at, kWidth), 0);
    const uint32_t relationship = read_le(bytes, at + kWidth, 4);
    const size_t facts = at + kUnion;
    if (relationship == 0) {
      OsCore core;
      core.processors = processors;
      t.cores.push_back(core);
    } else if (relationship == 2) {
      OsCache cache;
      cache.level = bytes[facts];
      set_windows_geometry(cache, bytes[facts + 1], read_le(bytes, facts + 2, 2));
      cache.kb = read_le(bytes, facts + 4, 4) / 1024;
      cache.type = windows_cache_type(read_le(bytes, facts + 8, 4));
      cache.processors = processors;
      t.caches.push_back(cache);
    } else if (relationship == 3) {
      packages.push_back(processors);
    }
  }
  assign_packages(t, packages);
  finish(t);
  return t;
}

OsTopology read_os_topology(RunContext& ctx) {
  Platform& p = ctx.platform;
  OsTopology t = linux_topology([&](const std::string& path, std::string& text) {
    return p.read_os_file(path.c_str(), text);
  });
  if (t.present) {
    return t;
  }
  std::vector<uint8_t> records;
  if (read_records(
          [&](uint8_t* buffer, uint32_t& length) {
            return p.logical_processor_information_ex(ProcessorRelation::all, buffer, length);
          },
          records)) {
    t = windows_ex_topology(records);
    if (t.present) {
      return t;
    }
  }
  if (read_records(
          [&](uint8_t* buffer, uint32_t& length) {
            return p.logical_processor_information(buffer, length);
          },
          records)) {
    t = windows_topology(records);
  }
  return t;
}

}  // namespace tavrik
