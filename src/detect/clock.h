// The internal clock: the time-stamp counter timed against the performance
// counter over one twentieth of a second, or the registry's "~MHz" value.
#pragma once

#include <cstdint>

#include "core/run_context.h"

namespace tavrik {

// What a measurement did. The failures leave no value (speed_mhz 0); the
// report that asked for the value writes their line.
enum class ClockResult : uint8_t {
  not_measured,    // no measurement was made
  measured,        // timed over the interval; below 1 MHz gives no value
  direct,          // the performance counter runs at the clock itself
  registry,        // the registry's value; none where there is no usable one
  timer_failure,   // a performance-counter query failed
  task_switching,  // the run's attempts are spent
  invalid_data,    // the time-stamp counter went backwards, or no value fits
};

struct ClockOutcome {
  ClockResult result = ClockResult::not_measured;
  uint32_t last_error = 0;  // of the failing query, for timer_failure
};

// Sets speed_mhz (0 = no value) and, on a successful measurement,
// speed_tenths, and says what happened. Writes no output.
ClockOutcome measure_clock_speed(RunContext& ctx);

}  // namespace tavrik
