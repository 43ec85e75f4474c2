// The product-class refinement: the vendor's rules set bits 28-31 of
// cpuid_sign before a report looks the model key up.
#include "model/refine.h"

#include "model/model.h"

namespace tavrik {

void refine_product_class(RunContext& ctx) {
  switch (ctx.state.vendor) {
    case kVendorIntel:
      refine_intel_product_class(ctx);
      break;
    case kVendorAmd:
      refine_amd_product_class(ctx);
      break;
    default:
      break;
  }
}

}  // namespace tavrik
