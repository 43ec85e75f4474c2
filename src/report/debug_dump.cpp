// (not yet built)
#include "report/report.h"

namespace tavrik {

void debug_dump(RunContext&) {}

}  // namespace tavrik
