// The internal clock: the time-stamp counter timed against the performance
// counter over one twentieth of a second, or the registry's "~MHz" value.
#pragma once

#include "core/run_context.h"

namespace tavrik {

// Sets speed_mhz (0 = no value) and, on a successful measurement,
// speed_tenths. On a failure it writes one explanatory line (not in XML
// mode). Returns true when it wrote such a line, so that a caller whose line
// is still open knows whether it must end the line itself.
bool measure_clock_speed(RunContext& ctx);

}  // namespace tavrik
