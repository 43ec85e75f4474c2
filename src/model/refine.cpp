// The product-class refinement: the vendor's rules set bits 28-31 of
// cpuid_sign before a report looks the model key up.
#include "model/refine.h"

#include "model/model.h"

namespace tavrik {

ClockOutcome refine_product_class(RunContext& ctx) {
  ClockOutcome clock;
  switch (vendor_rules(ctx.state.vendor).refinement) {
    case RefineRules::intel:
      clock = refine_intel_product_class(ctx);
      break;
    case RefineRules::amd:
      refine_amd_product_class(ctx);
      break;
    case RefineRules::none:
      return clock;
  }
  // The rules read the core count, Hyper-Threading and the power leaves,
  // which in a virtual machine are the virtual machine's.
  choose_guest_class_by_name(ctx);
  return clock;
}

}  // namespace tavrik
