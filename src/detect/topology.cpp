// Processor, core and thread counts (not yet built).
#include "detect/detect.h"

namespace tavrik {

void count_processors(RunContext& ctx) {
  survey_apic_ids(ctx);
  correct_core_count(ctx);
}

void survey_apic_ids(RunContext&) {}
void correct_core_count(RunContext&) {}

}  // namespace tavrik
