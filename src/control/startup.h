// The whole life of a run: option scan, banner or prologue, the CPUID test,
// detection in its fixed order, and one report.
#pragma once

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

// Runs the program on the platform and returns its exit code: 0 for every
// run whose output was written whole, whatever it found; else
// kExitOutputLost.
int run_program(Platform& platform);

}  // namespace tavrik
