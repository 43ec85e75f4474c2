// A saved CPUID dump in the raw text form of the Debian `cpuid -r` tool:
// blocks headed "CPU N:" (or "CPU:" for one processor), each holding lines
//    0xLLLLLLLL 0xSS: eax=0x... ebx=0x... ecx=0x... edx=0x...
// Lines starting with "#" are comments; blank lines are ignored. One comment
// line may begin "# settings:" and hold replay settings, separated by blanks,
// which the replay tool takes as the dump's own defaults. A dump whose
// settings line holds --no-cpuid may have no "CPU N:" block.
//
// The format is ASCII. A dump saved as UTF-16 with its byte-order mark
// (little- or big-endian, as Windows PowerShell 5.1's ">" writes it) or as
// UTF-8 with one reads as the same text; a character beyond ASCII may stand
// in a comment line only. A NUL byte (or NUL character) is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tavrik {

struct DumpProcessor {
  std::map<std::pair<uint32_t, uint32_t>, CpuidRegs> leaves;  // (leaf, subleaf)
};

struct CpuidDump {
  std::vector<DumpProcessor> processors;  // block i is processor i
  std::vector<std::string> settings;      // the words of the settings line
  size_t settings_line = 0;               // its number (1-based); 0 without one
};

// The text that begins a settings line.
inline constexpr const char* kSettingsLinePrefix = "# settings:";

struct DumpError {
  size_t line = 0;  // 1-based; 0 for an error about the whole file
  std::string message;
};

// The dump as the program's /A writes it: the heading as a comment line,
// the settings line (always, with the settings words after its prefix), then
// each processor's block "CPU i:" with one line per leaf and subleaf in
// ascending order, all in lower-case hexadecimal, CR LF line ends.
std::string format_cpuid_dump(const CpuidDump& dump, const std::string& heading);

// Parses the dump file's bytes. On failure returns false and describes the
// first fault.
bool parse_cpuid_dump(const std::string& bytes, CpuidDump& dump, DumpError& error);

}  // namespace tavrik
