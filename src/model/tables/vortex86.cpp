// The DM&P Vortex86 table, for every report. A row with stepping 0 answers for
// every stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kVortex86Rows = {{
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kVortex86Rows));
static_assert(keys_are_distinct(kVortex86Rows));
static_assert(texts_are_printable_and_fit(kVortex86Rows));

}  // namespace

ModelTable vortex86_table() {
  return kVortex86Rows;
}

}  // namespace tavrik
