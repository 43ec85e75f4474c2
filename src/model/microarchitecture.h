// The microarchitecture table: for each die the program's model tables name,
// its code name, the core design of each kind of core it has and the
// manufacturing process of those cores.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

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

// Leaf 1 EAX less the product class (bits 28-31), the processor type
// (bits 12-13) and the stepping.
inline constexpr uint32_t kFamilyModelMask = 0x0FFF0FF0;

// The family fields of a family and model (base and extended family).
inline constexpr uint32_t kFamilyMask = 0x0FF00F00;

// One row: a die, found by its vendor and its family and model (extended
// fields included) within a range of steppings; or, where a maker has
// given a range of models to dies it has not told apart, every stepping of
// the models of one family from family_model to last_family_model.
struct Microarchitecture {
  VendorId vendor;
  uint32_t family_model;   // leaf 1 EAX & 0x0FFF0FF0
  uint8_t first_stepping;  // 0 to 15, an inclusive range
  uint8_t last_stepping;
  const char* codename;
  std::array<CoreDesign, kCoreKinds> kinds;  // indexed by CoreKind
  uint32_t last_family_model = 0;            // 0: family_model alone

  constexpr const CoreDesign& kind(CoreKind k) const { return kinds[static_cast<size_t>(k)]; }
  constexpr uint32_t last_model() const {
    return last_family_model == 0 ? family_model : last_family_model;
  }
  // Whether the row is the die of a family and model (leaf 1 EAX & 0x0FFF0FF0)
  // and stepping. Within one family the value grows with the model number.
  constexpr bool holds(uint32_t fm, uint32_t stepping) const {
    return (fm & kFamilyMask) == (family_model & kFamilyMask) && fm >= family_model &&
           fm <= last_model() && stepping >= first_stepping && stepping <= last_stepping;
  }
};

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
      if (a.last_model() >= b.family_model) {
        return false;
      }
    } else if (b.first_stepping <= a.last_stepping || a.last_model() != a.family_model ||
               b.last_model() != b.family_model) {
      return false;
    }
  }
  return true;
}

// Every row has a key of the form, a range of steppings, a code name, a
// performance kind, and a process wherever it has a core name (and none
// where it has none); a range of models stays in one family.
constexpr bool row_is_complete(const Microarchitecture& row) {
  if ((row.family_model & ~kFamilyModelMask) != 0 || row.last_stepping > 15 ||
      (row.last_model() & ~kFamilyModelMask) != 0 ||
      (row.last_model() & kFamilyMask) != (row.family_model & kFamilyMask) ||
      row.last_model() < row.family_model || row.first_stepping > row.last_stepping ||
      row.codename == nullptr || row.codename[0] == '\0' ||
      row.kind(CoreKind::performance).name == nullptr) {
    return false;
  }
  return std::all_of(row.kinds.begin(), row.kinds.end(), [](const CoreDesign& core) {
    return (core.name == nullptr) == (core.process == nullptr) &&
           (core.name == nullptr || (core.name[0] != '\0' && core.process[0] != '\0'));
  });
}

constexpr bool rows_are_complete(std::span<const Microarchitecture> rows) {
  return std::all_of(rows.begin(), rows.end(), row_is_complete);
}

// The row for a processor, or nullptr where the table has none. `signature`
// is leaf 1 EAX; a product class in bits 28-31 is ignored.
const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature);

// The same, for a processor whose name string is `name`: a name-word row
// whose words the name holds comes first.
const Microarchitecture* find_microarchitecture(VendorId vendor, uint32_t signature,
                                                std::string_view name);

// Every row, grouped by vendor in the order of VendorId, each vendor's rows
// in signature order.
std::span<const Microarchitecture> microarchitectures();

// A die sold again under new names: the row that names it where the name
// string holds `words` (see name_holds_words).
struct NameWordDie {
  const char* words;
  Microarchitecture die;
};

// The name-word rows, each for a die of the table.
std::span<const NameWordDie> name_word_dies();

}  // namespace tavrik
