// The added Intel short model table of recent processors: the product lines of the short report. It
// is consulted only where the Intel short model table gives its fallback row. The lookup takes the
// first row that matches, so the order of the rows is part of the data.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 0> kIntelShortRecentRows = {{}};

static_assert(has_no_fallback_row(kIntelShortRecentRows));
static_assert(keys_are_distinct(kIntelShortRecentRows));
static_assert(texts_are_printable_and_fit(kIntelShortRecentRows));

}  // namespace

ModelTable intel_short_recent_table() {
  return kIntelShortRecentRows;
}

}  // namespace tavrik
