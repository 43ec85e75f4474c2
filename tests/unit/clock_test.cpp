// The clock measurement on the simulated machine: the direct and timed paths,
// the shared attempt budget, the overshoot limit, the failures and their
// lines, and the registry path. The measurement itself writes nothing.
#include "detect/clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "report/report_pieces.h"

namespace tavrik {
namespace {

using test::Machine;

CpuidDump tsc_machine() {
  return test::make_dump({{0, 0, test::vendor_leaf(1, "GenuineIntel")}});
}

MachineFacts clock_facts(uint64_t clock_khz, uint64_t counter_hz = 10000000) {
  MachineFacts facts;
  facts.clock_khz = clock_khz;
  facts.counter_hz = counter_hz;
  return facts;
}

struct SpeedCase {
  const char* what;
  uint64_t clock_khz;
  uint64_t counter_hz;
  uint16_t mhz;
  uint16_t tenths;
  uint16_t attempts;
};

TEST(ClockSpeed, DirectAndTimedPaths) {
  const SpeedCase cases[] = {
      // A counter at 10^9 counts per second or more is the clock itself.
      {"direct at the threshold", 5000000, 1000000000, 1000, 0, 0},
      {"direct, tenths truncated", 5000000, 2793456789, 2793, 4, 0},
      // Just below the threshold the clock is timed.
      {"timed just below the threshold", 2400000, 999999999, 2399, 9, 1},
      {"timed 3000.9", 3000900, 10000000, 3000, 9, 1},
      {"timed 3000.0", 3000000, 10000000, 3000, 0, 1},
      {"timed 2394.6", 2394600, 14318180, 2394, 6, 1},
      {"timed 65535.9 still fits", 65535900, 10000000, 65535, 9, 1},
  };
  for (const SpeedCase& c : cases) {
    Machine m(tsc_machine(), clock_facts(c.clock_khz, c.counter_hz));
    const ClockResult expected = c.attempts == 0 ? ClockResult::direct : ClockResult::measured;
    EXPECT_EQ(measure_clock_speed(m.ctx).result, expected) << c.what;
    EXPECT_EQ(m.state.speed_mhz, c.mhz) << c.what;
    EXPECT_EQ(m.state.speed_tenths, c.tenths) << c.what;
    EXPECT_EQ(m.state.speed_attempts, c.attempts) << c.what;
    EXPECT_EQ(m.platform.output(), "") << c.what;
  }
}

TEST(ClockSpeed, OvershootOfTwoHundredIsKeptAndNotCorrected) {
  MachineFacts f = clock_facts(3000000);
  f.overshoot = {200};
  Machine m(tsc_machine(), f);
  measure_clock_speed(m.ctx);
  // 500,200 counts of 300 ticks: the overshoot shows in the result.
  EXPECT_EQ(m.state.speed_mhz, 3001);
  EXPECT_EQ(m.state.speed_tenths, 2);
  EXPECT_EQ(m.state.speed_attempts, 1);
}

TEST(ClockSpeed, OvershootAboveTwoHundredDiscardsTheAttempt) {
  MachineFacts f = clock_facts(3000000);
  f.overshoot = {201, 1000};
  Machine m(tsc_machine(), f);
  measure_clock_speed(m.ctx);
  EXPECT_EQ(m.state.speed_mhz, 3000);
  EXPECT_EQ(m.state.speed_tenths, 0);
  EXPECT_EQ(m.state.speed_attempts, 3);
  EXPECT_EQ(m.platform.output(), "");
}

TEST(ClockSpeed, TenAttemptsAreSharedByAllCallsOfARun) {
  // The first call needs three attempts, which leaves seven; the second call
  // spends them all and fails; a third fails at once and still counts.
  MachineFacts f = clock_facts(2394600);
  f.overshoot = {201, 201, 0};
  f.overshoot.resize(10, 201);
  Machine m(tsc_machine(), f);
  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::measured);
  EXPECT_EQ(m.state.speed_mhz, 2394);
  EXPECT_EQ(m.state.speed_attempts, 3);

  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::task_switching);
  EXPECT_EQ(m.state.speed_mhz, 0);
  EXPECT_EQ(m.state.speed_tenths, 6);  // kept from the last success
  EXPECT_EQ(m.state.speed_attempts, 11);

  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::task_switching);
  EXPECT_EQ(m.state.speed_attempts, 12);
  EXPECT_EQ(m.platform.output(), "");
}

TEST(ClockSpeed, BackwardsCounterIsInvalidData) {
  MachineFacts f = clock_facts(2793456);
  f.tsc_backwards_attempt = 2;
  Machine m(tsc_machine(), f);
  measure_clock_speed(m.ctx);
  ASSERT_EQ(m.state.speed_tenths, 4);
  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::invalid_data);
  EXPECT_EQ(m.state.speed_mhz, 0);
  EXPECT_EQ(m.state.speed_tenths, 4);
}

TEST(ClockSpeed, SpeedsThatDoNotFitAreInvalidData) {
  // 65,536 MHz and more cannot come from a working counter, timed or direct.
  const MachineFacts cases[] = {clock_facts(65536000), clock_facts(1000, 65536000000)};
  for (const MachineFacts& f : cases) {
    Machine m(tsc_machine(), f);
    EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::invalid_data);
    EXPECT_EQ(m.state.speed_mhz, 0);
  }
}

TEST(ClockSpeed, TimerFailuresCarryTheLastErrorOfTheFailingCall) {
  struct TimerCase {
    const char* what;
    void (*inject)(MachineFacts&);
  };
  const TimerCase cases[] = {
      {"frequency query", [](MachineFacts& f) { f.frequency_query_fails = true; }},
      {"start read", [](MachineFacts& f) { f.counter_read_fails_at = 1; }},
      {"poll read", [](MachineFacts& f) { f.counter_read_fails_at = 40; }},
  };
  for (const TimerCase& c : cases) {
    MachineFacts f = clock_facts(3000000);
    f.last_error_code = 6;
    c.inject(f);
    Machine m(tsc_machine(), f);
    m.state.speed_tenths = 3;
    const ClockOutcome outcome = measure_clock_speed(m.ctx);
    EXPECT_EQ(outcome.result, ClockResult::timer_failure) << c.what;
    EXPECT_EQ(outcome.last_error, 6u) << c.what;
    EXPECT_EQ(m.state.speed_mhz, 0) << c.what;
    EXPECT_EQ(m.state.speed_tenths, 3) << c.what;
  }
}

TEST(ClockSpeed, StoppedCounterEndsAsTimerFailure) {
  MachineFacts f = clock_facts(3000000);
  f.counter_stops = true;
  Machine m(tsc_machine(), f);
  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::timer_failure);
  EXPECT_EQ(m.state.speed_mhz, 0);
  EXPECT_EQ(m.state.speed_attempts, 1);
}

// A counter that never advances, and a tick clock that stands still too.
class FrozenClocks : public SimulatedPlatform {
 public:
  using SimulatedPlatform::SimulatedPlatform;
  uint64_t counter_reads = 0;
  bool query_performance_counter(uint64_t& counter) override {
    ++counter_reads;
    counter = 1000;
    return true;
  }
  uint32_t tick_count_ms() override { return 7; }
};

TEST(ClockSpeed, PollEndsAfterAHundredMillionReads) {
  FrozenClocks platform(tsc_machine(), clock_facts(3000000));
  ProcessorState state;
  RunContext ctx{state, OptionFlags{}, platform};
  EXPECT_EQ(measure_clock_speed(ctx).result, ClockResult::timer_failure);
  EXPECT_EQ(platform.counter_reads, 100000001u);  // the start, then the poll
  EXPECT_EQ(state.speed_mhz, 0);
}

TEST(ClockSpeed, ShortIntervalGivesNoValueAndNoLine) {
  // 0.9 MHz: 45,000 ticks over the interval, below one MHz.
  Machine m(tsc_machine(), clock_facts(900));
  EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::measured);
  EXPECT_EQ(m.state.speed_mhz, 0);
  EXPECT_FALSE(write_clock_failure(m.out, {ClockResult::measured}));
  EXPECT_EQ(m.platform.output(), "");
}

// Each failure's line, as the reports write it at the current position.
TEST(ClockSpeed, FailureLines) {
  struct LineCase {
    ClockOutcome outcome;
    const char* line;
  };
  const LineCase cases[] = {
      {{ClockResult::timer_failure, 6}, " Error accessing Timer. Last Error: 6\r\n"},
      {{ClockResult::task_switching}, "* Measurement unreliable due Task-switching *\r\n"},
      {{ClockResult::invalid_data}, "* Measurement Error due invalid TSC data *\r\n"},
      {{ClockResult::not_measured}, ""},
      {{ClockResult::direct}, ""},
      {{ClockResult::registry}, ""},
  };
  for (const LineCase& c : cases) {
    Machine m(tsc_machine());
    EXPECT_EQ(write_clock_failure(m.out, c.outcome), *c.line != '\0') << c.line;
    EXPECT_EQ(m.platform.output(), c.line);
  }
}

// In XML mode no failure writes a line, and the document shows speed 0.
TEST(ClockSpeed, FailuresAreSilentInXmlMode) {
  MachineFacts stopped = clock_facts(3000000);
  stopped.counter_stops = true;
  MachineFacts backwards = clock_facts(3000000);
  backwards.tsc_backwards_attempt = 1;
  MachineFacts no_timer = clock_facts(3000000);
  no_timer.frequency_query_fails = true;
  MachineFacts busy = clock_facts(3000000);
  busy.overshoot.assign(10, 500);
  const CpuidDump dump =
      test::make_dump({{0, 0, test::vendor_leaf(1, "GenuineIntel")}, {1, 0, {0x6F6, 0, 0, 0x10}}});
  for (const MachineFacts& f : {stopped, backwards, no_timer, busy}) {
    const std::string out = test::run_program_on(dump, f, "/X");
    EXPECT_NE(out.find("  <cpu_speed>0</cpu_speed>"), std::string::npos) << out;
    EXPECT_EQ(out.find("Measurement"), std::string::npos) << out;
    EXPECT_EQ(out.find("Error accessing"), std::string::npos) << out;
  }
}

TEST(ClockSpeed, RegistryPath) {
  struct RegistryCase {
    RegistryValueKind kind;
    uint32_t value;
    uint16_t mhz;
  };
  const RegistryCase cases[] = {
      {RegistryValueKind::dword, 2394, 2394},
      {RegistryValueKind::dword, 1, 1},
      {RegistryValueKind::dword, 65535, 65535},
      // No value: none at all, one of another type, 0, one the speed
      // fields do not hold (its low 16 bits would give 0 or 1 MHz).
      {RegistryValueKind::absent, 2394, 0},
      {RegistryValueKind::string, 2394, 0},
      {RegistryValueKind::dword, 0, 0},
      {RegistryValueKind::dword, 0x10000, 0},
      {RegistryValueKind::dword, 0x10001, 0},
      {RegistryValueKind::dword, 0x12345, 0},
  };
  for (const RegistryCase& c : cases) {
    MachineFacts f = clock_facts(3000000);
    f.registry_kind = c.kind;
    f.registry_mhz = c.value;
    f.frequency_query_fails = true;  // nothing is timed
    Machine m(tsc_machine(), f, kRegistrySpeed);
    m.state.speed_tenths = 7;
    EXPECT_EQ(measure_clock_speed(m.ctx).result, ClockResult::registry);
    EXPECT_EQ(m.state.speed_mhz, c.mhz);
    EXPECT_EQ(m.state.speed_tenths, 7);  // never written on this path
    EXPECT_EQ(m.state.speed_attempts, 0);
    EXPECT_EQ(m.platform.output(), "");
  }
}

// Records the order of the calls that make up an attempt.
class RecordingPlatform : public SimulatedPlatform {
 public:
  using SimulatedPlatform::SimulatedPlatform;
  std::string calls;
  CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) override {
    calls.push_back('C');
    calls.push_back(static_cast<char>('0' + leaf % 10));
    calls.push_back(' ');
    return SimulatedPlatform::cpuid(leaf, subleaf);
  }
  uint64_t read_tsc() override {
    calls += "T ";
    return SimulatedPlatform::read_tsc();
  }
  bool query_performance_counter(uint64_t& counter) override {
    if (calls.size() < 2 || calls.compare(calls.size() - 2, 2, "Q ") != 0) {
      calls += "Q ";  // a run of polls shows as one
    }
    return SimulatedPlatform::query_performance_counter(counter);
  }
  void yield() override {
    calls += "Y ";
    SimulatedPlatform::yield();
  }
};

TEST(ClockSpeed, CounterBeforeStampAndCpuidBeforeEachStamp) {
  MachineFacts f = clock_facts(3000000);
  f.overshoot = {201};
  RecordingPlatform platform(tsc_machine(), f);
  ProcessorState state;
  RunContext ctx{state, OptionFlags{}, platform};
  measure_clock_speed(ctx);
  // The discarded attempt reads no second stamp.
  EXPECT_EQ(platform.calls, "Y Q C0 T Q Y Q C0 T Q C0 T ");
}

}  // namespace
}  // namespace tavrik
