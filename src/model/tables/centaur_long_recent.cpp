// The added Centaur (and Zhaoxin) long model table of recent processors: the models and steppings
// of the standard and XML reports. It is consulted only where the Centaur long model table gives
// its fallback row. The lookup takes the first row that matches, so the order of the rows is part
// of the data.
//
// These are the Zhaoxin processors, which report the Centaur vendor text (or "  Shanghai  ").
// Those of family 6 are shown after "VIA ", those of family 7 after "Zhaoxin ", so their texts do
// not name the maker again. For the Centaur tables a row with stepping 0 answers for every stepping
// of its model, so the family 7 rows name a whole model; family 6 model 0xF has rows of its own
// steppings only, for the Nano rows of the Centaur tables keep their steppings. For that reason
// the table has no any-stepping row either: one would give the Nano steppings that the Centaur
// long model table leaves unnamed the text of these later products.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 9> kCentaurLongRecentRows = {{
    {0x000006FC, "QuadCore L4700/U4650 series"},
    {0x000006FE, "Eden X4/QuadCore-E, Zhaoxin ZX-C/ZX-C+ C4000"},
    {0x00010690, "Zhaoxin ZX-C/ZX-C+ series"},
    {0x000107B0, "ZX-D KaiXian KX-5000/KaiSheng KH-20000"},
    {0x000307B0, "ZX-E KaiXian KX-6000/KaiSheng KH-30000"},
    {0x000507B0, "KaiSheng KH-40000 series"},
    {0x000607B0, "KaiXian KX-7000 series"},
    {0x000707B0, "KaiSheng KH-50000 series"},  // model 0x7B, as Linux's Zhaoxin drivers name it
    {0x000807B0, "KaiXian KX-8000 series"},    // model 0x8B
}};

static_assert(has_no_fallback_row(kCentaurLongRecentRows));
static_assert(keys_are_distinct(kCentaurLongRecentRows));
static_assert(any_stepping_rows_name_a_die(kCentaurLongRecentRows));
static_assert(texts_are_printable_and_fit(kCentaurLongRecentRows));

}  // namespace

ModelTable centaur_long_recent_table() {
  return kCentaurLongRecentRows;
}

}  // namespace tavrik
