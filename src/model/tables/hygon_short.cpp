// The Hygon short model table: the product lines of the short report. A row
// with stepping 0 answers for every stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kHygonShortRows = {{
    {0xFFFFFFFF, "-Unknown-"},
}};

static_assert(fallback_row_is_last_and_only(kHygonShortRows));
static_assert(keys_are_distinct(kHygonShortRows));
static_assert(texts_are_printable_and_fit(kHygonShortRows));

}  // namespace

ModelTable hygon_short_table() {
  return kHygonShortRows;
}

}  // namespace tavrik
