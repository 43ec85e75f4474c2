// The SiS table, for every report. A row with stepping 0 answers for every
// stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 2> kSisRows = {{
    // The SiS 550, 551 and 552 systems on a chip, whose core became the
    // first Vortex86.
    {0x00000500, "55x"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kSisRows));
static_assert(keys_are_distinct(kSisRows));
static_assert(texts_are_printable_and_fit(kSisRows));

}  // namespace

ModelTable sis_table() {
  return kSisRows;
}

}  // namespace tavrik
