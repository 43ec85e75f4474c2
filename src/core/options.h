// The option bits of the command line and their scan.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tavrik {

// Option bits of the command line.
enum OptionBit : uint16_t {
  kCpuidOnly = 0x01,      // /C
  kDebugMode = 0x02,      // /D
  kShortDisplay = 0x04,   // /S
  kVerbose = 0x08,        // /V
  kFrequencyOnly = 0x10,  // /F
  kXml = 0x20,            // /X
  kRegistrySpeed = 0x40,  // /R
  kAllDump = 0x80,        // /A
  kJson = 0x100,          // /J
  kExtended = 0x200,      // /E
  kPrometheus = 0x400,    // /P
};

struct OptionFlags {
  uint16_t bits = 0;
  bool has(OptionBit bit) const { return (bits & bit) != 0; }
};

struct OptionScan {
  OptionFlags flags;
  bool help = false;       // /?, /H or --help: banner and help text, then the run ends
  bool long_help = false;  // --help: the help text's block of long options follows it
  bool version = false;    // --version: the program's name and version, then the run ends
  // --require=LIST: the checks of the list's items, then the run ends with
  // their verdict as the exit code. "--require" without "=" names no item.
  bool require = false;
  std::string require_list;  // the text after "--require=", quotes removed
};

// A long option that acts as its slash option: it sets the option's bit and
// the scan goes on.
struct LongOption {
  const char* name;  // "--verbose"
  OptionBit bit;
};

// The long options, in the order the help text lists them.
std::span<const LongOption> long_options();

// The letter of an option bit ('V' for kVerbose).
char option_letter(OptionBit bit);

// Scans the option text (the command line after the program's own name).
// Each "/" consumes the character after it; that character, upper-cased by
// clearing bit 5, selects an option. An argument that is exactly a long
// option ("--verbose") sets its option as well. The text is split into
// arguments as the Windows C runtime splits a command line, simplified:
// blanks and tabs separate them, a double quote begins or ends a quoted
// part in which they do not, and the quotes are no part of the argument
// ("--json" in quotes is --json). Anything else is ignored. /?, /H and the
// arguments "--help", "--version" and "--require=LIST" each end the scan:
// the first of them in the text wins.
OptionScan scan_options(const char* text);

// The command line as the operating system holds it, with the program's own
// name (its first token: quoted, or up to the first blank) skipped.
const char* skip_program_name(const char* command_line);

}  // namespace tavrik
