// The added Centaur (and Zhaoxin) short model table of recent processors: the product lines of the
// short report. It is consulted only where the Centaur short model table gives its fallback row.
// The lookup takes the first row that matches, so the order of the rows is part of the data.
//
// The Zhaoxin processors of family 7, shown after "Zhaoxin ", each row answering for every
// stepping of its model. Family 6
// model 0xF (ZX-C) is named by the Nano row of the Centaur short model table.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 7> kCentaurShortRecentRows = {{
    {0x00010690, "Zhaoxin ZX-C"},
    {0x000107B0, "KX-5000/KH-20000"},
    {0x000307B0, "KX-6000/KH-30000"},
    {0x000507B0, "KH-40000"},
    {0x000607B0, "KX-7000"},
    {0x000707B0, "KH-50000"},
    {0x000807B0, "KX-8000"},
}};

static_assert(has_no_fallback_row(kCentaurShortRecentRows));
static_assert(keys_are_distinct(kCentaurShortRecentRows));
static_assert(any_stepping_rows_name_a_die(kCentaurShortRecentRows));
static_assert(texts_are_printable_and_fit(kCentaurShortRecentRows));

}  // namespace

ModelTable centaur_short_recent_table() {
  return kCentaurShortRecentRows;
}

}  // namespace tavrik
