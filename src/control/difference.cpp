// tavrik32-replay --diff: two machines side by side.
#include "facts/difference.h"

#include <string>

#include "control/startup.h"
#include "core/console.h"
#include "report/report.h"

namespace tavrik {

namespace {

// A machine's extended facts, as /E /C gathers them; none without CPUID.
Facts machine_facts(Platform& platform) {
  if (!platform.cpuid_supported()) {
    return Facts{};
  }
  ProcessorState state;
  RunContext ctx{state, OptionFlags{static_cast<uint16_t>(kExtended | kCpuidOnly)}, platform};
  return gather_facts(ctx, ReportForm::extended);
}

}  // namespace

int run_difference(Platform& first, const std::string& first_name, Platform& second,
                   const std::string& second_name, std::string& text) {
  const Facts a = machine_facts(first);
  const Facts b = machine_facts(second);
  const MachineDifference d = compare_machines(a, b);
  LfTextOutput out;
  report_difference(a, b, d, first_name, second_name, out);
  text = out.text();
  return d.any() ? 1 : 0;
}

}  // namespace tavrik
