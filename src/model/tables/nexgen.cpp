// The NexGen table, for every report. A row with stepping 0 answers for every
// stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kNexgenRows = {{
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
