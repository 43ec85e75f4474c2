// The collectors of the two raw forms: they read what the all-processor dump
// (/A) and the debug dump (/D) write, and the forms only write it.
#pragma once

#include <cstdint>
#include <vector>

#include "core/run_context.h"
#include "detect/clock.h"
#include "platform/cpuid_dump.h"

namespace tavrik {

// Where the all-processor dump's --clock-mhz comes from.
struct DumpClock {
  bool measured = false;  // the clock was measured (the last block has a TSC)
  // What the measurement gave; where it failed (or gave no value), the
  // operating system's stated rate was written in its place, if any.
  ClockOutcome outcome;
  bool has_value = false;                // a measured value was written
  StatedRate stated = StatedRate::none;  // the stated rate that was written
};

// What /A writes: the dump, and where its clock setting comes from.
struct AllProcessorDump {
  CpuidDump dump;
  DumpClock clock;
};

// Every processor the process may use, bound in turn: the leaves of each as
// the raw dump format and the program's own walks read them, and the
// system's answers as replay settings. Runs on its own: no detection before
// it. Without CPUID, the settings alone.
AllProcessorDump collect_all_processor_dump(RunContext& ctx);

// One row of the debug dump: a level and the registers its subleaf gave
// (the subleaf is not shown: the rows of further subleaves repeat the
// level).
struct DebugRow {
  uint32_t level = 0;
  CpuidRegs regs;
};

// What the debug dump writes beyond the record: the operating system's
// version record and counter frequency, and the raw levels in three groups.
struct DebugDump {
  OsVersionInfo version;           // zeroed where the query fails
  uint64_t counter_hz = 0;         // 0 where the query fails
  std::vector<DebugRow> standard;  // levels 0 to 7 and 0xB
  std::vector<DebugRow> extended;  // 0x80000000 to 0x80000008, 0x8000001D, 0x8000001E
  bool has_centaur = false;        // the vendor has the Centaur levels
  std::vector<DebugRow> centaur;   // 0xC0000000 to 0xC0000005
};

// The debug dump's facts, read on the processor the thread is bound to
// after detection, by the record's vendor and highest leaves.
DebugDump collect_debug_dump(RunContext& ctx);

}  // namespace tavrik
