// The NexGen table, for every report. A row with stepping 0 answers for every
// stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 4> kNexgenRows = {{
    // The Nx586 by clock grade: stepping 4 is the P100, stepping 6 the P120;
    // the model row after them answers for the other steppings.
    {0x00000504, "Nx586 P100"},
    {0x00000506, "Nx586 P120"},
    {0x00000500, "Nx586"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kNexgenRows));
static_assert(keys_are_distinct(kNexgenRows));
static_assert(texts_are_printable_and_fit(kNexgenRows));

}  // namespace

ModelTable nexgen_table() {
  return kNexgenRows;
}

}  // namespace tavrik
