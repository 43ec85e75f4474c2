// Micro-benchmarks of the reports and the clock measurement on a simulated
// Core 2 Duo, and of one performance-counter read on this machine (the poll
// of the measurement reads it back to back, so its cost bounds the overshoot).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "control/startup.h"
#include "detect/clock.h"
#include "model/model.h"
#include "platform/linux/linux_platform.h"
#include "platform/simulated/simulated_platform.h"

namespace {

using tavrik::CpuidDump;
using tavrik::CpuidRegs;

CpuidRegs text_regs(const char* text) {
  uint32_t r[4] = {};
  std::memcpy(r, text, 16);
  return {r[0], r[1], r[2], r[3]};
}

// The leaves of a desktop Core 2 Duo E6600 that the reports read.
CpuidDump core2duo() {
  CpuidDump dump;
  dump.processors.resize(2);
  for (auto& p : dump.processors) {
    p.leaves[{0, 0}] = {0xA, 0x756E6547, 0x6C65746E, 0x49656E69};
    p.leaves[{1, 0}] = {0x6F6, 0x00020800, 0x0000E3BD, 0xBFEBFBFF};
    p.leaves[{2, 0}] = {0x05B0B101, 0x005657F0, 0, 0x2CB43049};
    p.leaves[{4, 0}] = {0x04000121, 0x01C0003F, 0x3F, 1};
    p.leaves[{4, 1}] = {0x04000122, 0x01C0003F, 0x3F, 1};
    p.leaves[{4, 2}] = {0x04004143, 0x03C0003F, 0xFFF, 1};
    p.leaves[{0x80000000, 0}] = {0x80000008, 0, 0, 0};
    p.leaves[{0x80000001, 0}] = {0, 0, 1, 0x20100000};
    p.leaves[{0x80000002, 0}] = text_regs("Intel(R) Core(TM");
    p.leaves[{0x80000003, 0}] = text_regs(")2 CPU          ");
    p.leaves[{0x80000004, 0}] = text_regs("6600  @ 2.40GHz");
  }
  return dump;
}

tavrik::MachineFacts facts() {
  tavrik::MachineFacts f;
  f.clock_khz = 2400000;
  f.threads = 2;
  f.affinity = 3;
  return f;
}

// The whole program on the simulated machine, for one option text.
void whole_program(benchmark::State& state, const char* options) {
  const CpuidDump dump = core2duo();
  size_t bytes = 0;
  for (auto _ : state) {
    tavrik::SimulatedPlatform platform(dump, facts(), options);
    tavrik::run_program(platform);
    bytes += platform.output().size();
    benchmark::DoNotOptimize(platform.output().data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_ProgramStandard(benchmark::State& s) {
  whole_program(s, "/C");
}
void BM_ProgramVerbose(benchmark::State& s) {
  whole_program(s, "/V /C");
}
void BM_ProgramShort(benchmark::State& s) {
  whole_program(s, "/S /C");
}
void BM_ProgramXml(benchmark::State& s) {
  whole_program(s, "/X /C");
}
void BM_ProgramDebug(benchmark::State& s) {
  whole_program(s, "/D");
}
// With the simulated clock: the logic of one attempt (about 1,000 counter
// reads), not the 50 ms a real attempt waits.
void BM_ProgramWithSimulatedClock(benchmark::State& s) {
  whole_program(s, "");
}

void BM_MeasureClockSimulated(benchmark::State& state) {
  const CpuidDump dump = core2duo();
  for (auto _ : state) {
    tavrik::SimulatedPlatform platform(dump, facts());
    tavrik::ProcessorState record;
    tavrik::RunContext ctx{record, tavrik::OptionFlags{}, platform};
    benchmark::DoNotOptimize(tavrik::measure_clock_speed(ctx));
  }
}

void BM_ProcessorNameText(benchmark::State& state) {
  tavrik::ProcessorState record;
  record.max_ext_leaf = 0x80000004;
  std::memcpy(record.cpu_name.data(), "               Intel(R) Pentium(R) 4 CPU 2.80GHz", 47);
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavrik::processor_name_text(record).length);
  }
}

void BM_PerformanceCounterReadLinux(benchmark::State& state) {
  char name[] = "tavrik32";
  char* argv[] = {name, nullptr};
  tavrik::LinuxPlatform platform(1, argv);
  uint64_t counter = 0;
  for (auto _ : state) {
    platform.query_performance_counter(counter);
    benchmark::DoNotOptimize(counter);
  }
}

BENCHMARK(BM_ProgramStandard);
BENCHMARK(BM_ProgramVerbose);
BENCHMARK(BM_ProgramShort);
BENCHMARK(BM_ProgramXml);
BENCHMARK(BM_ProgramDebug);
BENCHMARK(BM_ProgramWithSimulatedClock);
BENCHMARK(BM_MeasureClockSimulated);
BENCHMARK(BM_ProcessorNameText);
BENCHMARK(BM_PerformanceCounterReadLinux);

}  // namespace
