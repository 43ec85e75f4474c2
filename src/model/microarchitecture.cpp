// The lookup of the microarchitecture table.
#include "model/microarchitecture.h"

#include "model/name_words.h"

namespace tavrik {

const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature) {
  const uint32_t family_model = signature & kFamilyModelMask;
  const uint32_t stepping = signature & 0xF;
  for (const Microarchitecture& row : microarchitectures()) {
    if (row.vendor == vendor && row.holds(family_model, stepping)) {
      return &row;
    }
  }
  return nullptr;
}

const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature,
                                                std::string_view name) {
  const uint32_t family_model = signature & kFamilyModelMask;
  const uint32_t stepping = signature & 0xF;
  for (const NameWordDie& row : name_word_dies()) {
    if (row.die.vendor == vendor && row.die.holds(family_model, stepping) &&
        name_holds_words(name, row.words)) {
      return &row.die;
    }
  }
  return find_microarchitecture(vendor, signature);
}

}  // namespace tavrik
