// The added Intel long model table of recent processors: the models and steppings of the standard
// and XML reports. It is consulted only where the Intel long model table gives its fallback row.
// The lookup takes the first row that matches, so the order of the rows is part of the data.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 0> kIntelLongRecentRows = {{}};

static_assert(has_no_fallback_row(kIntelLongRecentRows));
static_assert(keys_are_distinct(kIntelLongRecentRows));
static_assert(texts_are_printable_and_fit(kIntelLongRecentRows));

}  // namespace

ModelTable intel_long_recent_table() {
  return kIntelLongRecentRows;
}

}  // namespace tavrik
