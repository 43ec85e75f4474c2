// The UMC table, for every report. A row with stepping 0 answers for every
// stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 3> kUmcRows = {{
    // The 486-class U5 processors.
    {0x00000410, "U5D (486DX class)"},
    {0x00000420, "U5S Green CPU (486SX class)"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kUmcRows));
static_assert(keys_are_distinct(kUmcRows));
static_assert(texts_are_printable_and_fit(kUmcRows));

}  // namespace

ModelTable umc_table() {
  return kUmcRows;
}

}  // namespace tavrik
