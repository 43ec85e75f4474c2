// The whole life of a run: option scan, banner or prologue, the CPUID test,
// detection in its fixed order, and one report.
#pragma once

#include <string>

#include "platform/platform.h"

namespace tavrik {

struct BuildTexts {
  const char* version;          // shown in the banner
  const char* release_version;  // shown in the XML head
  const char* maker_notice;     // shown in both
};

// The texts this build was configured with.
BuildTexts build_texts();

// The exit code of a run whose output was not written whole: a write
// failed (with one message on standard error), or the output is closed or
// its reader has gone (without one).
inline constexpr int kExitOutputLost = 1;

// Runs the program on the platform and returns its exit code: for
// --require 0 when every item is met, 1 when one is not and 2 for a list
// that names an unknown, empty or blank item; 0 for every other run,
// whatever it found; and kExitOutputLost for any run whose output was not
// written whole.
int run_program(Platform& platform);

// tavrik32-replay --diff: the two machines' extended facts (without the
// clock) and what differs between them, as a text with LF line ends; the
// exit code 0 when nothing differs, 1 when something does.
int run_difference(Platform& first, const std::string& first_name, Platform& second,
                   const std::string& second_name, std::string& text);

}  // namespace tavrik
