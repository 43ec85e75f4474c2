// Cache sizes (not yet built: the fields keep their initial values).
#include "detect/detect.h"

namespace tavrik {

void detect_l1_cache(RunContext&) {}
void detect_l2_cache(RunContext&) {}
void detect_l3_cache(RunContext&) {}

}  // namespace tavrik
