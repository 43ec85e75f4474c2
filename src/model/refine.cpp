// The product-class refinement: the vendor's rules set bits 28-31 of
// cpuid_sign before a report looks the model key up.
#include "model/refine.h"

#include "model/model.h"

namespace tavrik {

ClockOutcome refine_product_class(RunContext& ctx) {
  // Only Intel and AMD have product classes.
  if (ctx.state.vendor == VendorId::intel) {
    return refine_intel_product_class(ctx);
  }
  if (ctx.state.vendor == VendorId::amd) {
    refine_amd_product_class(ctx);
  }
  return {};
}

}  // namespace tavrik
