// The lookup of the microarchitecture table.
#include "model/microarchitecture.h"

namespace tavrik {

const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature) {
  const uint32_t family_model = signature & kFamilyModelMask;
  const uint32_t stepping = signature & 0xF;
  for (const Microarchitecture& row : microarchitectures()) {
    if (row.vendor == vendor && row.family_model == family_model &&
        stepping >= row.first_stepping && stepping <= row.last_stepping) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace tavrik
