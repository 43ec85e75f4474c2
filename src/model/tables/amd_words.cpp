// The AMD name-word tables: dies sold again under new model numbers, which
// only the name string tells apart from the die's first products. A row
// answers for its die (class, family and model) at any stepping, before the
// AMD tables, where the name string holds its words (see name_holds_words:
// "x" stands for any digit).
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 5> kAmdLongWordRows = {{
    // Rembrandt-R: the Ryzen 7035 series (7335U to 7735HS, and 7736U) on
    // the Rembrandt die of the Ryzen 6000 series.
    {0x00A40F40, "Ryzen 3/5/7/9 7035 series 4-8-Core APU", kAnyStepping, "7x35/7x36"},
    // Hawk Point: the Ryzen 8040 series (8640U to 8945HS) and the Ryzen 200
    // series of six and eight cores (230 to 270) on the Phoenix die of the
    // Ryzen 8000G; the 210 to 220 are on the die of model 7Ch.
    {0x00A70F50, "Ryzen 5/7/9 8040/200 series 6/8-Core", kAnyStepping, "8x40/8x45/2x0/2x5"},
    // Gorgon Point: the Ryzen AI 400 series on the dies of the Ryzen AI 300
    // series, Strix Point and Krackan Point 1 and 2.
    {0x00B20F40, "Ryzen AI 9 400 series 10/12-Core", kAnyStepping, "AI 4x0/4x5"},
    {0x00B60F00, "Ryzen AI 5/7 400 series 6/8-Core", kAnyStepping, "AI 4x0/4x5"},
    {0x00B60F80, "Ryzen AI 5 400 series Quad-Core", kAnyStepping, "AI 4x0/4x5"},
}};

constexpr std::array<ModelEntry, 5> kAmdShortWordRows = {{
    {0x00A40F40, "Ryzen 3/5/7/9", kAnyStepping, "7x35/7x36"},
    {0x00A70F50, "Ryzen 5/7/9", kAnyStepping, "8x40/8x45/2x0/2x5"},
    {0x00B20F40, "Ryzen AI 9", kAnyStepping, "AI 4x0/4x5"},
    {0x00B60F00, "Ryzen AI 5/7", kAnyStepping, "AI 4x0/4x5"},
    {0x00B60F80, "Ryzen AI 5", kAnyStepping, "AI 4x0/4x5"},
}};

static_assert(has_no_fallback_row(kAmdLongWordRows) && has_no_fallback_row(kAmdShortWordRows));
static_assert(keys_are_distinct(kAmdLongWordRows) && keys_are_distinct(kAmdShortWordRows));
static_assert(word_rows_name_dies(kAmdLongWordRows) && word_rows_name_dies(kAmdShortWordRows));
static_assert(texts_are_printable_and_fit(kAmdLongWordRows) &&
              texts_are_printable_and_fit(kAmdShortWordRows));

}  // namespace

ModelTable amd_long_words_table() {
  return kAmdLongWordRows;
}

ModelTable amd_short_words_table() {
  return kAmdShortWordRows;
}

}  // namespace tavrik
