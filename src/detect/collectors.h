// The collectors of the two raw forms: they read what the all-processor dump
// (/A) and the debug dump (/D) write, and the forms only write it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/run_context.h"
#include "platform/cpuid_dump.h"

namespace tavrik {

// Every processor the process may use, bound in turn: the leaves of each as
// the raw dump format and the program's own walks read them, and the
// system's answers as replay settings. Runs on its own: no detection before
// it. Without CPUID, the settings alone.
CpuidDump collect_all_processor_dump(RunContext& ctx);

}  // namespace tavrik
