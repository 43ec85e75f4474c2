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

#include <cstddef>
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
// the settings line (always, with the settings words after its prefix), the
// `comments` as comment lines, then each processor's block "CPU i:" with
// one line per leaf and subleaf in ascending order, all in lower-case
// hexadecimal, CR LF line ends.
std::string format_cpuid_dump(const CpuidDump& dump, const std::string& heading,
                              const std::vector<std::string>& comments = {});

// The largest dump taken: a dump of every processor Windows can give a
// process (64 in one group; Linux up to 4096) is a few MB.
inline constexpr size_t kMaxDumpBytes = size_t{64} << 20;
inline constexpr size_t kMaxDumpBlocks = 4096;

// Reads a dump as its bytes arrive, piece by piece: only the line being read
// is kept, besides the leaves. Refuses the first fault it finds, also a dump
// larger than kMaxDumpBytes or of more than kMaxDumpBlocks blocks. A
// register value has exactly eight hexadecimal digits (so that a line cut
// short is refused), a block holds at least one leaf, and a leaf given
// twice in a block has the same values both times.
class DumpReader {
 public:
  // Takes the next bytes of the file. False once a fault is found: error()
  // describes it, and nothing more is taken.
  bool add(const char* data, size_t length);
  // After the last bytes: the last line and the checks of the whole dump.
  // On success `dump` receives what was read.
  bool finish(CpuidDump& dump);
  const DumpError& error() const { return error_; }

 private:
  enum class Encoding : uint8_t { undecided, bytes, utf16_little, utf16_big };

  bool decide_encoding(bool at_end);
  bool add_utf16(const char* data, size_t length);
  bool add_text(const char* data, size_t length);
  bool take_line();
  bool end_block();
  bool fail(size_t line, std::string message);

  CpuidDump dump_;
  DumpError error_;
  bool failed_ = false;
  size_t bytes_ = 0;  // of the file so far
  Encoding encoding_ = Encoding::undecided;
  std::string head_;  // the first bytes, until they tell the encoding
  // UTF-16: the first byte of a unit not yet whole, and a high surrogate
  // waiting for its pair.
  int odd_byte_ = -1;
  uint32_t high_surrogate_ = 0;
  std::string line_;  // the line being read, without its line end
  size_t line_number_ = 1;
  bool in_block_ = false;
  bool seen_unnumbered_ = false;
  size_t block_line_ = 0;  // the header line of the current block
};

// Parses the dump file's bytes. On failure returns false and describes the
// first fault.
bool parse_cpuid_dump(const std::string& bytes, CpuidDump& dump, DumpError& error);

}  // namespace tavrik
