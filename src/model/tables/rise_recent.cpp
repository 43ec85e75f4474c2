// The added Rise model table, for every report as the Rise table is: the mP6
// II that the Rise table leaves out. It is consulted only where the Rise table
// gives its fallback row. A row with stepping 0 answers for every stepping of
// its model, so the table needs no any-stepping rows.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kRiseRecentRows = {{
    {0x00000580, "mP6 II"},
}};

static_assert(has_no_fallback_row(kRiseRecentRows));
static_assert(keys_are_distinct(kRiseRecentRows));
static_assert(any_stepping_rows_name_a_die(kRiseRecentRows));
static_assert(texts_are_printable_and_fit(kRiseRecentRows));

}  // namespace

ModelTable rise_recent_table() {
  return kRiseRecentRows;
}

}  // namespace tavrik
