// (not yet built)
#include "report/report.h"

namespace tavrik {

void report_standard(RunContext&) {}

}  // namespace tavrik
