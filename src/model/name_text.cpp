// The processor's name text: its name string, or for an older Intel
// processor without one the legacy name of its brand index.
#include "model/model.h"

namespace tavrik {

const char* legacy_brand_name(uint8_t brand_index) {
  switch (brand_index) {
    case 1:
      return "Intel(R) Celeron(R) processor";
    case 2:
      return "Intel(R) Pentium(R) III processor";
    case 3:
      return "Intel(R) Pentium(R) III Xeon(R) processor";
    case 4:
      return "Intel(R) Pentium(R) III processor";
    case 6:
      return "Mobile Intel(R) Pentium(R) III processor-M";
    case 7:
      return "Mobile Intel(R) Celeron(R) processor";
    default:
      return "";
  }
}

NameText processor_name_text(const ProcessorState& state) {
  NameText name;
  if (state.max_ext_leaf >= 0x80000004) {
    // At most 47 leading spaces are skipped, and nothing past the 48th byte
    // is read, whether or not the 48 bytes hold a NUL.
    size_t first = 0;
    while (first < kNameBytes - 1 && state.cpu_name[first] == ' ') {
      ++first;
    }
    if (first == kNameBytes - 1) {
      first = kNameBytes;  // 47 spaces: the text is empty
    }
    size_t end = first;
    while (end < kNameBytes && state.cpu_name[end] != '\0') {
      ++end;
    }
    name.present = true;
    name.text = state.cpu_name.data() + (first < kNameBytes ? first : 0);
    name.length = end - first;
    return name;
  }
  if (vendor_rules(state.vendor).intel_lines && masked_signature(state) >= 0x680 &&
      state.brand_index != 0) {
    name.present = true;
    name.text = legacy_brand_name(state.brand_index);
    size_t length = 0;
    while (name.text[length] != '\0') {
      ++length;
    }
    name.length = length;
  }
  return name;
}

}  // namespace tavrik
