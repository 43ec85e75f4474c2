// Vendor identification from the 12-character vendor text.
#include "detect/detect.h"

namespace tavrik {

void identify_vendor(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  s.vendor = vendor_of_text(s.vendor_string.data());
}

}  // namespace tavrik
