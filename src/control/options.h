// The option scan of the command line.
#pragma once

#include "detect/processor_state.h"

namespace tavrik {

struct OptionScan {
  OptionFlags flags;
  bool help = false;  // /? or /H: banner and help text, then the run ends
};

// Scans the option text (the command line after the program's own name).
// Each "/" consumes the character after it; that character, upper-cased by
// clearing bit 5, selects an option. Anything else is ignored.
OptionScan scan_options(const char* text);

// The command line as the operating system holds it, with the program's own
// name (its first token: quoted, or up to the first blank) skipped.
const char* skip_program_name(const char* command_line);

}  // namespace tavrik
