// The operating system's topology of every logical processor, whatever the
// process's affinity: its cores (with their packages and, where the system
// tells them, their kinds) and its caches, decoded from what the platform
// hands back: Linux's sysfs files, or the records of Windows'
// GetLogicalProcessorInformationEx and, before Windows 7,
// GetLogicalProcessorInformation.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/run_context.h"

namespace tavrik {

// A processor as the operating system numbers it: on Linux its number, on
// Windows its group times 64 plus its place in the group. A 32-bit
// Windows program sees 32-bit masks, in which a group's processors 32 to 63
// fold onto 0 to 31: such a number stands for two processors.
struct OsCore {
  uint32_t package = 0;              // in the order the system lists packages
  std::vector<uint32_t> processors;  // ascending
  // The kind's rank where the system tells kinds: Linux's cpu_core PMU 1,
  // cpu_atom 0; Windows' EfficiencyClass. Higher is faster.
  uint32_t rank = 0;
};

struct OsCache {
  uint8_t level = 0;
  uint8_t type = 0;  // as the cache leaves give it: 1 data, 2 instruction, 3 unified
  uint32_t kb = 0;
  // Its ways and line size, 0 where the system does not state them.
  uint16_t ways = 0;
  bool fully_associative = false;
  uint16_t line_bytes = 0;
  std::vector<uint32_t> processors;  // the processors that share it, ascending
};

struct OsTopology {
  bool present = false;
  bool kinds = false;  // the cores are of several ranks
  // Processors the records count: the sum of the cores' processors.
  uint32_t logical = 0;
  std::vector<OsCore> cores;    // in the system's order
  std::vector<OsCache> caches;  // in the system's order
};

// The topology, from the first source the platform answers: sysfs, then
// the Ex records, then the records of Windows XP SP3; none where the system
// tells none (or its answer does not hold together).
OsTopology read_os_topology(RunContext& ctx);

// The decoders, for the tests: Linux's files by the reader given; the
// records of the two Windows calls as bytes.
OsTopology linux_topology(const std::function<bool(const std::string&, std::string&)>& read);
OsTopology windows_ex_topology(const std::vector<uint8_t>& records);
OsTopology windows_topology(const std::vector<uint8_t>& records);

}  // namespace tavrik
