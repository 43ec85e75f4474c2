// The operating system of the simulated machine: the topology a kernel
// works out at boot from each processor's CPUID leaves (every block of the
// dump is one logical processor), and how Windows and Linux hand it to a
// program: GetLogicalProcessorInformation(Ex) records, and the files of
// sysfs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/cpuid_dump.h"
#include "platform/platform.h"

namespace tavrik {

// A core kind as the operating system tells it.
enum class BootKind : uint8_t {
  none,         // the processor does not say (a machine of one kind)
  performance,  // Intel's Core (leaf 0x1A type 0x40), AMD's core type 0
  efficient,    // Intel's Atom (0x20), AMD's core type 1
};

struct BootProcessor {
  uint32_t number = 0;   // the block of the dump
  uint32_t apic_id = 0;  // the x2APIC ID of leaf 0xB, else the initial one
  uint32_t package = 0;  // the APIC ID above the package shift
  uint32_t core = 0;     // the APIC ID above the SMT shift: unique in the system
  BootKind kind = BootKind::none;
};

// One cache and the processors that share it.
struct BootCache {
  uint8_t level = 0;
  uint8_t type = 0;  // 1 data, 2 instruction, 3 unified, as the cache leaf gives it
  uint32_t kb = 0;
  uint16_t ways = 0;
  uint16_t line = 0;
  std::vector<uint32_t> processors;  // ascending
};

struct BootTopology {
  std::vector<BootProcessor> processors;  // by number
  std::vector<BootCache> caches;          // by level, type, then first processor
  bool kinds = false;                     // the processors report kinds (a hybrid part)
  // The kinds are Intel's, which Linux shows as the two PMUs of a hybrid
  // part.
  bool intel_kinds = false;
};

BootTopology boot_topology(const CpuidDump& dump);

// The records of GetLogicalProcessorInformationEx for a relationship, as a
// process of this build's pointer width receives them from the Windows
// program's system: groups of 64 processors, masks of 32 bits (a 32-bit
// program), processors 32 to 63 of a group folded onto bits 0 to 31; the
// efficiency classes only from Windows 10 (`efficiency_classes`).
std::vector<uint8_t> windows_ex_records(const BootTopology& topology, ProcessorRelation relation,
                                        bool efficiency_classes);

// The records of GetLogicalProcessorInformation: group 0 only, masks as
// above; cores, caches and packages.
std::vector<uint8_t> windows_records(const BootTopology& topology);

// The files of sysfs that describe the topology, by path: online, each
// processor's topology/ and cache/index*/ files, and the hybrid kinds'
// /sys/devices/cpu_core/cpus and /sys/devices/cpu_atom/cpus.
std::map<std::string, std::string> linux_topology_files(const BootTopology& topology);

}  // namespace tavrik
