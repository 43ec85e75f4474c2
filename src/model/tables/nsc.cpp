// The National Semiconductor Geode table, for every report. A row with
// stepping 0 answers for every stepping of its model.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 3> kNscRows = {{
    // The GX1 (the MediaGX of Cyrix under its new maker) and the GX2. The
    // Geode LX reports AMD's vendor text and is named by AMD's tables.
    {0x00000540, "Geode GX1/GXLV"},
    {0x00000550, "Geode GX2"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kNscRows));
static_assert(keys_are_distinct(kNscRows));
static_assert(texts_are_printable_and_fit(kNscRows));

}  // namespace

ModelTable nsc_table() {
  return kNscRows;
}

}  // namespace tavrik
