// The product-class refinement: the vendor's rules set bits 28-31 of
// cpuid_sign before a report looks the model key up.
#include "model/refine.h"

#include "model/model.h"

namespace tavrik {

ClockOutcome refine_product_class(RunContext& ctx) {
  switch (vendor_rules(ctx.state.vendor).refinement) {
    case RefineRules::intel:
      return refine_intel_product_class(ctx);
    case RefineRules::amd:
      refine_amd_product_class(ctx);
      break;
    case RefineRules::none:
      break;
  }
  return {};
}

}  // namespace tavrik
