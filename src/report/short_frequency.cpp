// (not yet built)
#include "report/report.h"

namespace tavrik {

void report_short(RunContext&) {}
void report_frequency(RunContext&) {}

}  // namespace tavrik
