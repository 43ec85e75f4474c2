// The DM&P Vortex86 table, for every report. A row with stepping 0 answers for
// every stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 5> kVortex86Rows = {{
    // Family 5: the single-core systems on a chip.
    {0x00000520, "Vortex86DX"},
    {0x00000580, "Vortex86MX"},
    // Family 6: the EX and EX2 share model 0; the DX3 is model 1.
    {0x00000600, "Vortex86EX/EX2"},
    {0x00000610, "Vortex86DX3"},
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
