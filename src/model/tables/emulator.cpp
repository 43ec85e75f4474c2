// The table of the x86 emulators (Windows on ARM, Rosetta 2): whatever signature
// an emulator reports, it is named for what it is.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 1> kEmulatorRows = {{
    {0xFFFFFFFF, "x86 emulator"},
}};

static_assert(fallback_row_is_last_and_only(kEmulatorRows));
static_assert(keys_are_distinct(kEmulatorRows));
static_assert(texts_are_printable_and_fit(kEmulatorRows));

}  // namespace

ModelTable emulator_table() {
  return kEmulatorRows;
}

}  // namespace tavrik
