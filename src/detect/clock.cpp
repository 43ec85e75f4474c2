// The internal clock: the time-stamp counter timed against the performance
// counter over one twentieth of a second, or the registry's "~MHz" value.
#include "detect/clock.h"

#include "core/console.h"

namespace tavrik {

namespace {

// A counter frequency at or above this is taken as the clock itself.
constexpr uint64_t kDirectThreshold = 1000000000;
constexpr uint64_t kDirectDivisor = 1000000;  // counts per MHz on the direct path
constexpr uint32_t kIntervalDivisor = 20;     // the interval is 1/20 s
constexpr uint64_t kOvershootLimit = 200;     // counts past the target that are tolerated
constexpr uint16_t kAttemptLimit = 10;        // attempts per run, all calls together
constexpr uint64_t kMeasuredDivisor = 50000;  // TSC ticks per MHz over 1/20 s
constexpr uint64_t kLargestSpeed = 0xFFFF;    // what speed_mhz can hold

// A counter that does not reach its target within this many reads, or within
// this many milliseconds of the tick clock, has stopped.
constexpr uint32_t kPollReadLimit = 100000000;
constexpr uint32_t kPollTimeLimitMs = 1000;
constexpr uint32_t kTickCheckEvery = 1024;  // reads between two looks at the tick clock

enum class Failure { timer, task_switching, invalid_data };

// Every failure of the timed path: no value, and one line unless in XML mode.
// speed_tenths keeps the value of the last successful measurement.
bool fail(RunContext& ctx, Failure failure, uint32_t last_error) {
  ctx.state.speed_mhz = 0;
  if (ctx.options.has(kXml)) {
    return false;
  }
  switch (failure) {
    case Failure::timer:
      write_text(ctx, " Error accessing Timer. Last Error: ");
      write_decimal(ctx, last_error);
      write_text(ctx, kCrLf);
      break;
    case Failure::task_switching:
      write_text(ctx, "* Measurement unreliable due Task-switching *\r\n");
      break;
    case Failure::invalid_data:
      write_text(ctx, "* Measurement Error due invalid TSC data *\r\n");
      break;
  }
  return true;
}

bool timer_failure(RunContext& ctx) {
  // The last-error code belongs to the call that just failed.
  return fail(ctx, Failure::timer, ctx.platform.last_error());
}

// The value "~MHz" of the first processor's key; 1 when it cannot be read.
void read_registry_speed(RunContext& ctx) {
  ctx.state.speed_mhz = 1;
  uint32_t value = 0;
  if (ctx.platform.registry_dword(kProcessorKey, kMhzValue, value)) {
    ctx.state.speed_mhz = static_cast<uint16_t>(value & 0xFFFF);
  }
}

}  // namespace

bool measure_clock_speed(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;

  if (ctx.options.has(kRegistrySpeed)) {
    read_registry_speed(ctx);
    return false;
  }

  uint64_t frequency = 0;
  if (!p.query_performance_frequency(frequency)) {
    return timer_failure(ctx);
  }

  if (frequency >= kDirectThreshold) {
    // The counter runs at the processor clock: no wait, no attempt counted.
    const uint64_t mhz = frequency / kDirectDivisor;
    if (mhz > kLargestSpeed) {
      return fail(ctx, Failure::invalid_data, 0);
    }
    s.speed_mhz = static_cast<uint16_t>(mhz);
    s.speed_tenths = static_cast<uint16_t>(frequency % kDirectDivisor * 10 / kDirectDivisor);
    return false;
  }

  const uint64_t interval = frequency / kIntervalDivisor;
  while (true) {
    // The budget is shared by every call of the run; a call after it is spent
    // still counts itself (the count stops at its largest value).
    if (s.speed_attempts != 0xFFFF) {
      ++s.speed_attempts;
    }
    if (s.speed_attempts > kAttemptLimit) {
      return fail(ctx, Failure::task_switching, 0);
    }

    p.yield();  // start on a fresh time slice

    // The performance counter is read before the time-stamp counter at the
    // start, and again before it at the end.
    uint64_t target = 0;
    if (!p.query_performance_counter(target)) {
      return timer_failure(ctx);
    }
    p.cpuid(0, 0);  // serialises: no earlier instruction is still in flight
    const uint64_t start_stamp = p.read_tsc();
    target += interval;

    uint64_t now = 0;
    uint32_t reads = 0;
    const uint32_t poll_start_ms = p.tick_count_ms();
    while (true) {
      if (!p.query_performance_counter(now)) {
        return timer_failure(ctx);
      }
      if (now >= target) {
        break;
      }
      ++reads;
      // A counter that stops advancing would hold the run for ever.
      if (reads >= kPollReadLimit ||
          (reads % kTickCheckEvery == 0 &&
           static_cast<uint32_t>(p.tick_count_ms() - poll_start_ms) > kPollTimeLimitMs)) {
        return timer_failure(ctx);
      }
    }

    if (now - target > kOvershootLimit) {
      continue;  // the wait was interrupted for too long: try again
    }

    p.cpuid(0, 0);
    const uint64_t difference = p.read_tsc() - start_stamp;
    if (static_cast<int64_t>(difference) < 0) {
      return fail(ctx, Failure::invalid_data, 0);
    }
    // The interval is taken as exactly 1/20 s; the overshoot is not corrected.
    const uint64_t mhz = difference / kMeasuredDivisor;
    if (mhz > kLargestSpeed) {
      // No working counter gives this: treated as invalid data.
      return fail(ctx, Failure::invalid_data, 0);
    }
    s.speed_mhz = static_cast<uint16_t>(mhz);
    s.speed_tenths = static_cast<uint16_t>(difference % kMeasuredDivisor * 10 / kMeasuredDivisor);
    return false;
  }
}

}  // namespace tavrik
