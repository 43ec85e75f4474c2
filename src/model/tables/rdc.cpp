// The RDC table, for every report. A row with stepping 0 answers for every
// stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 2> kRdcRows = {{
    // The IAD 100 system on a chip: family 5 model 8.
    {0x00000580, "IAD 100"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kRdcRows));
static_assert(keys_are_distinct(kRdcRows));
static_assert(texts_are_printable_and_fit(kRdcRows));

}  // namespace

ModelTable rdc_table() {
  return kRdcRows;
}

}  // namespace tavrik
