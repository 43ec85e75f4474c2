// The added AMD short model table of recent processors: the product lines of the short report. It
// is consulted only where the AMD short model table gives its fallback row. The lookup takes the
// first row that matches, so the order of the rows is part of the data.
//
// Every row has stepping 0, so under the short rule it answers for every stepping of its model
// and class, and the table needs no any-stepping rows; the classes are those of the added long
// table.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 50> kAmdShortRecentRows = {{
    // Family 16h.
    {0x00720F60, "A9-9820 APU"},
    // Family 17h: Zen, Zen+ and Zen 2.
    {0x00810F10, "Athlon"},
    {0x00820F00, "Athlon"},
    {0x10820F00, "Ryzen 3"},
    {0x40820F00, "Athlon"},
    {0x00840F70, "4700S"},
    {0x50840F70, "4700S"},
    {0xE0840F70, "4700S"},
    {0xC0860F00, "Ryzen 3"},
    {0xD0860F00, "Ryzen 5"},
    {0xE0860F00, "Ryzen 7"},
    {0x20860F80, "Ryzen 3"},
    {0x30860F80, "Ryzen 5"},
    {0x50860F80, "Ryzen 7"},
    {0x00870F10, "Ryzen 5"},
    {0xC0870F10, "Ryzen 3"},
    {0x00880F40, "4800S"},
    {0x50880F40, "4800S"},
    {0xE0880F40, "4800S"},
    {0x00890F00, "Custom APU"},
    {0x00890F10, "Custom APU"},
    {0x008A0F00, "Ryzen 3/5, Athlon"},
    // Family 19h: Zen 3, Zen 3+ and Zen 4.
    {0x00A00F10, "EPYC"},
    {0x00A00F80, "Threadripper PRO"},
    {0x00A10F00, "EPYC"},
    {0x00A10F10, "EPYC"},
    {0x00A10F80, "Threadripper"},
    {0x00A20F10, "Ryzen 5/7/9"},
    {0x00A40F00, "Ryzen 5/7/9"},
    {0x00A40F40, "Ryzen 3/5/7/9"},
    {0x00A50F00, "Ryzen 3/5/7/9"},
    {0x00A50F10, "Ryzen 3/5/7/9"},
    {0x00A60F00, "Ryzen 5/7/9"},
    {0x00A60F10, "Ryzen 5/7/9"},
    {0x00A70F00, "Ryzen 5/7/9"},
    {0x00A70F40, "Ryzen 5/7/9"},
    {0x00A70F50, "Ryzen 5/7/9"},
    {0x00A70F80, "Ryzen 3/5"},
    {0x00A70FC0, "Ryzen 3/5"},
    {0x00AA0F00, "EPYC"},
    {0x00AA0F10, "EPYC"},
    // Family 1Ah: Zen 5.
    {0x00B00F20, "EPYC"},
    {0x00B00F80, "Threadripper"},
    {0x00B10F10, "EPYC"},
    {0x00B20F40, "Ryzen AI 7/9"},
    {0x00B40F40, "Ryzen 5/7/9"},
    {0x00B60F00, "Ryzen AI 5/7"},
    {0x00B60F80, "Ryzen AI 5"},
    {0x00B70F00, "Ryzen AI Max"},
    // Family 5 model 0xA.
    {0x000005A0, "Geode LX"},
}};

static_assert(has_no_fallback_row(kAmdShortRecentRows));
static_assert(keys_are_distinct(kAmdShortRecentRows));
static_assert(any_stepping_rows_name_a_die(kAmdShortRecentRows));
static_assert(texts_are_printable_and_fit(kAmdShortRecentRows));

}  // namespace

ModelTable amd_short_recent_table() {
  return kAmdShortRecentRows;
}

}  // namespace tavrik
