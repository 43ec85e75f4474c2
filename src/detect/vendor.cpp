// Vendor identification from the 12-character vendor text.
#include <cstring>

#include "detect/detect.h"

namespace tavrik {

namespace {

// The vendor texts, in the order of their VendorId values 1 to 6.
constexpr const char* kVendorTexts[] = {
    "GenuineIntel", "AuthenticAMD", "CyrixInstead", "CentaurHauls", "RiseRiseRise", "GenuineTMx86",
};

}  // namespace

void identify_vendor(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  s.vendor = kVendorUnknown;
  for (uint8_t i = 0; i < 6; ++i) {
    if (std::memcmp(s.vendor_string.data(), kVendorTexts[i], kVendorBytes) == 0) {
      s.vendor = static_cast<uint8_t>(i + 1);
      return;
    }
  }
}

const char* vendor_display_name(const ProcessorState& state, NameForm form) {
  switch (state.vendor) {
    case kVendorIntel:
      return "Intel ";
    case kVendorAmd:
      return "AMD ";
    // The long Cyrix texts begin with their own space or slash; the short
    // ones carry the vendor name themselves.
    case kVendorCyrix:
      return form == NameForm::long_form ? "Cyrix" : "";
    // Family-5 Centaur processors are IDT WinChips, later ones VIA. The whole
    // signature is compared, processor-type bits included.
    case kVendorCentaur:
      return state.cpuid_sign < 0x600 ? "IDT " : "VIA ";
    case kVendorRise:
      return "Rise ";
    case kVendorTransmeta:
      return "Transmeta ";
    default:
      return "";
  }
}

}  // namespace tavrik
