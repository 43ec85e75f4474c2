// The internal clock: the time-stamp counter timed against the performance
// counter over one twentieth of a second, or the registry's "~MHz" value.
#include "detect/clock.h"

#include <optional>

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

// Every failure: no value. speed_tenths keeps the value of the last
// successful measurement.
ClockOutcome fail(ProcessorState& s, ClockResult result, uint32_t last_error = 0) {
  s.speed_mhz = 0;
  return {result, last_error};
}

ClockOutcome timer_failure(RunContext& ctx) {
  // The last-error code belongs to the call that just failed.
  return fail(ctx.state, ClockResult::timer_failure, ctx.platform.last_error());
}

// `count` units of which `divisor` make one MHz, truncated to whole MHz and
// tenths.
ClockOutcome store_speed(ProcessorState& s, uint64_t count, uint64_t divisor, ClockResult result) {
  const uint64_t mhz = count / divisor;
  if (mhz > kLargestSpeed) {
    // No working counter gives this: treated as invalid data.
    return fail(s, ClockResult::invalid_data);
  }
  s.speed_mhz = static_cast<uint16_t>(mhz);
  s.speed_tenths = static_cast<uint16_t>(count % divisor * 10 / divisor);
  return {result};
}

// The value "~MHz" of the first processor's key. A missing key or value, a
// value of another type (the platform reads a REG_DWORD only), 0 and a
// number that no speed field holds are no value: a clock of 1 MHz, or of
// 65537 MHz taken as 1, would be a plain error.
ClockOutcome read_registry_speed(RunContext& ctx) {
  ctx.state.speed_mhz = 0;
  uint32_t value = 0;
  if (ctx.platform.registry_dword(kProcessorKey, kMhzValue, value) && value <= kLargestSpeed) {
    ctx.state.speed_mhz = static_cast<uint16_t>(value);
  }
  return {ClockResult::registry};
}

// Reads the performance counter until it reaches `target`. False on a failed
// read, and on a counter that stops advancing (it would hold the run for
// ever).
bool wait_for_counter(Platform& p, uint64_t target, uint64_t& now) {
  uint32_t reads = 0;
  const uint32_t poll_start_ms = p.tick_count_ms();
  while (true) {
    if (!p.query_performance_counter(now)) {
      return false;
    }
    if (now >= target) {
      return true;
    }
    ++reads;
    if (reads >= kPollReadLimit ||
        (reads % kTickCheckEvery == 0 &&
         static_cast<uint32_t>(p.tick_count_ms() - poll_start_ms) > kPollTimeLimitMs)) {
      return false;
    }
  }
}

// One timed attempt over `interval` counts; nothing when the wait was
// interrupted for too long and the attempt is discarded.
std::optional<ClockOutcome> timed_attempt(RunContext& ctx, uint64_t interval) {
  Platform& p = ctx.platform;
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
  if (!wait_for_counter(p, target, now)) {
    return timer_failure(ctx);
  }
  if (now - target > kOvershootLimit) {
    return std::nullopt;
  }

  p.cpuid(0, 0);
  const uint64_t difference = p.read_tsc() - start_stamp;
  if (static_cast<int64_t>(difference) < 0) {
    return fail(ctx.state, ClockResult::invalid_data);
  }
  // The interval is taken as exactly 1/20 s; the overshoot is not corrected.
  return store_speed(ctx.state, difference, kMeasuredDivisor, ClockResult::measured);
}

ClockOutcome timed_speed(RunContext& ctx, uint64_t frequency) {
  ProcessorState& s = ctx.state;
  const uint64_t interval = frequency / kIntervalDivisor;
  while (true) {
    // The budget is shared by every call of the run; a call after it is spent
    // still counts itself (the count stops at its largest value).
    if (s.speed_attempts != 0xFFFF) {
      ++s.speed_attempts;
    }
    if (s.speed_attempts > kAttemptLimit) {
      return fail(s, ClockResult::task_switching);
    }
    if (const std::optional<ClockOutcome> outcome = timed_attempt(ctx, interval)) {
      return *outcome;
    }
  }
}

}  // namespace

ClockOutcome measure_clock_speed(RunContext& ctx) {
  if (ctx.options.has(kRegistrySpeed)) {
    return read_registry_speed(ctx);
  }
  uint64_t frequency = 0;
  if (!ctx.platform.query_performance_frequency(frequency)) {
    return timer_failure(ctx);
  }
  if (frequency >= kDirectThreshold) {
    // The counter runs at the processor clock: no wait, no attempt counted.
    return store_speed(ctx.state, frequency, kDirectDivisor, ClockResult::direct);
  }
  return timed_speed(ctx, frequency);
}

}  // namespace tavrik
