// The Hygon long model table: the Dhyana processors (family 18h) by model and
// stepping, for the standard and XML reports. Looked up under AMD's long rule:
// every key finds its own row only, so every stepping has a row of its own.
// The stepping is the letter of the low three bits of the model and the
// stepping number; the second digit of a C86 product number is its
// generation.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 6> kHygonLongRows = {{
    // Model 0: the first generation, C86 3185 among them.
    {0x00900F01, "Dhyana C86 3100/5100/7100 series A1-rev."},
    {0x00900F02, "Dhyana C86 3100/5100/7100 series A2-rev."},
    // Model 1: the second generation, C86 3250 among them.
    {0x00900F11, "Dhyana C86 3200/5200/7200 series B1-rev."},
    // Model 2: the third generation, C86 3350 among them.
    {0x00900F22, "Dhyana C86 3300/5300/7300 series C2-rev."},
    // Model 10h: C86-4G 3450 and 3450M.
    {0x00910F00, "C86-4G 3400 series A0-rev."},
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
