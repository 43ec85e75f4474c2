// The added Centaur (and Zhaoxin) long model table of recent processors: the models and steppings
// of the standard and XML reports. It is consulted only where the Centaur long model table gives
// its fallback row. The lookup takes the first row that matches, so the order of the rows is part
// of the data.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 0> kCentaurLongRecentRows = {{}};

static_assert(has_no_fallback_row(kCentaurLongRecentRows));
static_assert(keys_are_distinct(kCentaurLongRecentRows));
static_assert(texts_are_printable_and_fit(kCentaurLongRecentRows));

}  // namespace

ModelTable centaur_long_recent_table() {
  return kCentaurLongRecentRows;
}

}  // namespace tavrik
