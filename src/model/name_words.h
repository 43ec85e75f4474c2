// The words that the model choice reads in a processor's name string and in
// a model text: the product line, the model number and whether the part is
// a mobile one; and the name words that a name-word row answers to.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/processor_state.h"

namespace tavrik {

// The product lines the makers sell, one per value (a model text that lists
// "Core i5/i7/i9" lists three).
enum class ProductLine : uint8_t {
  none,
  xeon,
  core_i3,
  core_i5,
  core_i7,
  core_i9,
  core_ultra,
  core_3,
  core_5,
  core_7,
  core_9,
  core_2,
  pentium,
  pentium_d,
  pentium_4,
  pentium_m,
  pentium_gold,
  pentium_silver,
  celeron,
  atom,
  epyc,
  ryzen_3,
  ryzen_5,
  ryzen_7,
  ryzen_9,
  ryzen_ai,
  ryzen_z,
  threadripper,
  athlon,
  opteron,
  phenom,
  sempron,
  turion,
  a_series,  // the A4 to A12 APUs
  c_series,  // the C-30 to C-70 APUs
  e_series,  // the E-240 to E2-9000 APUs
  fx,
};

// The name string up to its first NUL, within its 48 bytes.
std::string_view name_string(const ProcessorState& state);

// A name string as the model choice reads it: its first product line, the
// first model number of three digits or more after it (0 without one; the
// clock after "@" is no model number), and whether that number ends in a
// mobile part's letters (M, U, H, HQ, HX or Y).
struct NameWords {
  ProductLine line = ProductLine::none;
  uint32_t number = 0;
  bool mobile = false;
};
NameWords read_name_string(std::string_view name);

// The model numbers of a model text: single numbers, and ranges such as
// "2600-2700K".
struct NumberRange {
  uint32_t first = 0;
  uint32_t last = 0;
};

// A model text as the model choice reads it: the product lines it lists,
// the model numbers of three digits or more it states, and whether it names
// mobile parts (a word "M", a word ending in "-M", or "mobile").
struct TextWords {
  uint64_t lines = 0;  // bit n: ProductLine n
  std::vector<NumberRange> numbers;
  bool mobile = false;

  bool lists(ProductLine line) const {
    return line != ProductLine::none && (lines >> static_cast<unsigned>(line) & 1) != 0;
  }
  bool states(uint32_t number) const;
};
TextWords read_model_text(std::string_view text);

// Whether the name string holds the words of a name-word row: words
// separated by blanks, all of which must hold, each a choice separated by
// "/" of a word of the name ("AI") or a model-number pattern in which "x"
// stands for any digit ("8x40/8x45" holds for "8840HS" and "8645HS").
bool name_holds_words(std::string_view name, std::string_view words);

}  // namespace tavrik
