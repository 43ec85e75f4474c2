// Vendor identification from the 12-character vendor text.
#include <array>
#include <cstring>

#include "detect/detect.h"

namespace tavrik {

namespace {

struct VendorText {
  const char* text;
  VendorId vendor;
};

constexpr std::array<VendorText, 6> kVendorTexts = {{
    {"GenuineIntel", VendorId::intel},
    {"AuthenticAMD", VendorId::amd},
    {"CyrixInstead", VendorId::cyrix},
    {"CentaurHauls", VendorId::centaur},
    {"RiseRiseRise", VendorId::rise},
    {"GenuineTMx86", VendorId::transmeta},
}};

}  // namespace

void identify_vendor(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  s.vendor = VendorId::unknown;
  for (const VendorText& known : kVendorTexts) {
    if (std::memcmp(s.vendor_string.data(), known.text, kVendorBytes) == 0) {
      s.vendor = known.vendor;
      return;
    }
  }
}

}  // namespace tavrik
