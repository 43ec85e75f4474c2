// The JSON report (/J).
#include "report/report.h"

namespace tavrik {

void report_json(RunContext&) {}

}  // namespace tavrik
