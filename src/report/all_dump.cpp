// The all-processor dump (/A): every processor's leaves in the raw dump
// format, for the replay tool.
#include "report/report.h"

namespace tavrik {

void write_all_processor_dump(RunContext&) {}

}  // namespace tavrik
