// The requirement checks (--require): one line per item of the list, in the
// order given, and no banner.
//
//     x86-64-v3            : yes
//     avx512f              : no (the processor has it; the OS has not enabled its state)
//     windows-11-24h2      : no (missing popcnt, sse4_2)
#include <string>

#include "report/report.h"

namespace tavrik {

namespace {

constexpr size_t kItemWidth = 21;

std::string verdict(const RequirementResult& r) {
  if (r.met) {
    return "yes";
  }
  if (r.state_off) {
    return "no (the processor has it; the OS has not enabled its state)";
  }
  if (r.missing.empty()) {
    return "no";
  }
  std::string text = "no (missing ";
  for (size_t i = 0; i < r.missing.size(); ++i) {
    text += i == 0 ? "" : ", ";
    text += r.missing[i];
  }
  return text + ")";
}

}  // namespace

void report_requirements(const Facts& f, Output& out) {
  for (const RequirementResult& r : f.requirements) {
    std::string line = r.item;
    line.resize(line.size() < kItemWidth ? kItemWidth : line.size() + 1, ' ');
    line += ": " + verdict(r) + kCrLf;
    write_bytes(out, line.data(), line.size());
  }
}

}  // namespace tavrik
