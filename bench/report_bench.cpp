// Micro-benchmarks of the reports and the clock measurement on a simulated
// Core 2 Duo, and of one performance-counter read on this machine (the poll
// of the measurement reads it back to back, so its cost bounds the overshoot).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "control/startup.h"
#include "detect/clock.h"
#include "detect/detect.h"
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

// A Linux server of `n` logical processors: packages of 64 cores of two
// threads, leaf 0xB's x2APIC IDs, one L2 per core and one L3 per package.
CpuidDump server(uint32_t n) {
  CpuidDump dump;
  dump.processors.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t apic = (i / 128) << 8 | (i % 128);
    auto& p = dump.processors[i];
    p.leaves[{0, 0}] = {0xB, 0x756E6547, 0x6C65746E, 0x49656E69};
    p.leaves[{1, 0}] = {0x000A06D1, (apic & 0xFF) << 24 | 128u << 16, 0, 0x1FEBFBFF};
    p.leaves[{2, 0}] = {0x00FF0001, 0, 0, 0};
    p.leaves[{4, 0}] = {0x00004121, 0x02C0003F, 0x3F, 0};
    p.leaves[{4, 1}] = {0x00004122, 0x03C0003F, 0x3F, 0};
    p.leaves[{4, 2}] = {0x00004143, 0x03C0003F, 0x7FF, 0};
    p.leaves[{4, 3}] = {0x003FC163, 0x03C0003F, 0xFFFF, 0};
    p.leaves[{0xB, 0}] = {1, 2, 0x100, apic};
    p.leaves[{0xB, 1}] = {8, 128, 0x201, apic};
    p.leaves[{0x80000000, 0}] = {0x80000008, 0, 0, 0};
    p.leaves[{0x80000001, 0}] = {0, 0, 1, 0x2C100800};
  }
  return dump;
}

// The survey of every processor of the Linux build's affinity set (the
// whole of detection): its time per processor, and the bytes its records
// take.
void survey_server(benchmark::State& state, uint32_t allowed) {
  const auto n = static_cast<uint32_t>(state.range(0));
  const CpuidDump dump = server(n);
  tavrik::MachineFacts f;
  f.system = tavrik::OsFamily::linux_build;
  f.threads = n;
  f.dump_processors = n;
  for (uint32_t i = 0; i < n && i < allowed; ++i) {
    f.cpus.push_back(i);
  }
  size_t record_bytes = 0;
  for (auto _ : state) {
    tavrik::SimulatedPlatform platform(dump, f);
    tavrik::ProcessorState record;
    tavrik::RunContext ctx{record, tavrik::OptionFlags{}, platform};
    tavrik::detect_processor(ctx);
    record_bytes = record.surveyed.capacity() * sizeof(tavrik::SurveyedProcessor);
    for (const tavrik::SurveyedProcessor& p : record.surveyed) {
      record_bytes += p.os_caches.capacity() * sizeof(uint32_t) +
                      p.caches.entries.capacity() * sizeof(tavrik::CacheEntry);
    }
    benchmark::DoNotOptimize(record.cores);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
  state.counters["record_bytes"] = static_cast<double>(record_bytes);
}

void BM_SurveyLinuxServer(benchmark::State& state) {
  survey_server(state, ~0u);
}
// The process may use four processors: the operating system's sysfs names
// the others.
void BM_SurveyLinuxServerFromOs(benchmark::State& state) {
  survey_server(state, 4);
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

BENCHMARK(BM_SurveyLinuxServer)->Arg(32)->Arg(256)->Arg(2048)->Arg(4096);
BENCHMARK(BM_SurveyLinuxServerFromOs)->Arg(32)->Arg(256)->Arg(2048);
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
