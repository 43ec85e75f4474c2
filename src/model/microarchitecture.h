// The microarchitecture table: for each die the program's model tables name,
// its code name, the core design of each kind of core it has and the
// manufacturing process of those cores.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "core/processor_state.h"

namespace tavrik {

// The kinds of core a die may have (CoreKind, as the survey tells them apart
// at run time: on Intel leaf 0x1A names Core (performance) and Atom
// (efficient) cores, and an efficient core that leaf 4 gives no level-3
// cache is a low-power efficient one; on AMD leaf 0x80000026 names the
// performance and the efficient cores).
inline constexpr size_t kCoreKinds = 3;

// The core design of one kind of core.
struct CoreDesign {
  const char* name = nullptr;     // nullptr: the die has no core of this kind
  const char* process = nullptr;  // as its maker names it; set whenever name is
};

// One row: a die, found by its vendor and its family and model (extended
// fields included) within a range of steppings.
struct Microarchitecture {
  VendorId vendor;
  uint32_t family_model;   // leaf 1 EAX & 0x0FFF0FF0
  uint8_t first_stepping;  // 0 to 15, an inclusive range
  uint8_t last_stepping;
  const char* codename;
  std::array<CoreDesign, kCoreKinds> kinds;  // indexed by CoreKind

  constexpr const CoreDesign& kind(CoreKind k) const { return kinds[static_cast<size_t>(k)]; }
};

// Leaf 1 EAX less the product class (bits 28-31), the processor type
// (bits 12-13) and the stepping.
inline constexpr uint32_t kFamilyModelMask = 0x0FFF0FF0;

// The rows run by vendor, then family and model, then first stepping,
// without overlapping ranges: a key found twice would hide its second row.
constexpr bool rows_are_ordered_and_apart(std::span<const Microarchitecture> rows) {
  for (size_t i = 1; i < rows.size(); ++i) {
    const Microarchitecture& a = rows[i - 1];
    const Microarchitecture& b = rows[i];
    if (a.vendor != b.vendor) {
      if (static_cast<uint8_t>(a.vendor) > static_cast<uint8_t>(b.vendor)) {
        return false;
      }
    } else if (a.family_model != b.family_model) {
      if (a.family_model > b.family_model) {
        return false;
      }
    } else if (b.first_stepping <= a.last_stepping) {
      return false;
    }
  }
  return true;
}

// Every row has a key of the form, a range of steppings, a code name, a
// performance kind, and a process wherever it has a core name (and none
// where it has none).
constexpr bool rows_are_complete(std::span<const Microarchitecture> rows) {
  return std::all_of(rows.begin(), rows.end(), [](const Microarchitecture& row) {
    if ((row.family_model & ~kFamilyModelMask) != 0 || row.last_stepping > 15 ||
        row.first_stepping > row.last_stepping || row.codename == nullptr ||
        row.codename[0] == '\0' || row.kind(CoreKind::performance).name == nullptr) {
      return false;
    }
    return std::all_of(row.kinds.begin(), row.kinds.end(), [](const CoreDesign& core) {
      return (core.name == nullptr) == (core.process == nullptr) &&
             (core.name == nullptr || (core.name[0] != '\0' && core.process[0] != '\0'));
    });
  });
}

// The row for a processor, or nullptr where the table has none. `signature`
// is leaf 1 EAX; a product class in bits 28-31 is ignored.
const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature);

// Every row, grouped by vendor in the order of VendorId, each vendor's rows
// in signature order.
std::span<const Microarchitecture> microarchitectures();

}  // namespace tavrik
