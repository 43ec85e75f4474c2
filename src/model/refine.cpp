// The product-class refinement: the vendor's rules set bits 28-31 of
// cpuid_sign before a report looks the model key up.
#include "model/refine.h"

#include "model/model.h"

namespace tavrik {

ClockOutcome refine_product_class(RunContext& ctx) {
  switch (ctx.state.vendor) {
    case VendorId::intel:
      return refine_intel_product_class(ctx);
    case VendorId::amd:
      refine_amd_product_class(ctx);
      break;
    case VendorId::unknown:
    case VendorId::cyrix:
    case VendorId::centaur:
    case VendorId::rise:
    case VendorId::transmeta:
      break;  // no product classes
  }
  return {};
}

}  // namespace tavrik
