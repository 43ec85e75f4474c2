// The all-processor dump (/A): what the collector read, in the raw dump
// format that the replay tool reads.
#include <string>
#include <vector>

#include "report/report.h"

namespace tavrik {

namespace {

// Why a measurement gave no value.
const char* failure_text(const ClockOutcome& outcome) {
  switch (outcome.result) {
    case ClockResult::timer_failure:
      return "the performance counter failed";
    case ClockResult::task_switching:
      return "every attempt was interrupted by task switching";
    case ClockResult::invalid_data:
      return "the time-stamp counter gave invalid data";
    case ClockResult::not_measured:
    case ClockResult::measured:
    case ClockResult::direct:
    case ClockResult::registry:
      break;
  }
  return "it gave no value";
}

const char* stated_text(StatedRate from) {
  switch (from) {
    case StatedRate::tsc_rate:
      return "the rate the kernel states for the time-stamp counter (tsc_freq_khz)";
    case StatedRate::cpu_mhz:
      return "the kernel's \"cpu MHz\" (/proc/cpuinfo)";
    case StatedRate::registry_mhz:
      return "the \"~MHz\" registry value";
    case StatedRate::none:
      break;
  }
  return "";
}

// The comment line that says where the clock comes from where it was not
// measured: the rate the operating system states, or none.
std::string clock_comment(const DumpClock& clock) {
  if (!clock.measured || clock.has_value) {
    return "";
  }
  const std::string why =
      std::string(" (the measurement failed: ") + failure_text(clock.outcome) + ")";
  if (clock.stated == StatedRate::none) {
    return "no --clock-mhz: the operating system states no rate" + why;
  }
  return std::string("--clock-mhz is ") + stated_text(clock.stated) + why;
}

}  // namespace

void write_all_processor_dump(const Facts& facts, Output& out, const char* release_version) {
  std::vector<std::string> comments;
  const std::string comment = clock_comment(facts.all_dump.clock);
  if (!comment.empty()) {
    comments.push_back(comment);
  }
  const std::string text =
      format_cpuid_dump(facts.all_dump.dump,
                        std::string("tavrik32 ") + release_version +
                            " /A: the CPUID leaves of every processor it may run on; replay with "
                            "tavrik32-replay FILE [OPTION...]",
                        comments);
  write_bytes(out, text.data(), text.size());
}

}  // namespace tavrik
