// The Hygon long model table: the Dhyana processors (family 18h) by model and
// stepping, for the standard and XML reports. Looked up under AMD's long rule:
// every key finds its own row only.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kHygonLongRows = {{
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kHygonLongRows));
static_assert(keys_are_distinct(kHygonLongRows));
static_assert(texts_are_printable_and_fit(kHygonLongRows));

}  // namespace

ModelTable hygon_long_table() {
  return kHygonLongRows;
}

}  // namespace tavrik
