// The Hygon short model table: the product lines of the short report. A row
// with stepping 0 answers for every stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 5> kHygonShortRows = {{
    // Models 0 to 2: the Dhyana generations of the C86 3000, 5000 and 7000
    // series.
    {0x00900F00, "Dhyana C86"},
    {0x00900F10, "Dhyana C86"},
    {0x00900F20, "Dhyana C86"},
    // Model 10h: the C86-4G.
    {0x00910F00, "C86-4G"},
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
