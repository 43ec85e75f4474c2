// (not yet built)
#include "report/report.h"

namespace tavrik {

void report_xml(RunContext&) {}

}  // namespace tavrik
