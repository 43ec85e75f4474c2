// The added AMD long model table of recent processors: the models and steppings of the standard and
// XML reports. It is consulted only where the AMD long model table gives its fallback row. The
// lookup takes the first row that matches, so the order of the rows is part of the data.
//
// From family 0Fh on an AMD key finds only its own row, so every stepping has a row of its own,
// and each die (class, family and model) an any-stepping row, which names the die without a
// stepping for the steppings that no row names: an engineering sample, or a later stepping.
// In family 17h the product class follows the package type, the thread count and the word
// "Athlon" in the name text, so one die has a row for each class its products reach that the AMD
// long model table does not name; from family 19h on the class is always 0, and one row names every
// product sold on the die. The stepping is the letter of the low three bits of the model and the
// stepping number.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 112> kAmdLongRecentRows = {{
    // Family 16h: the A9-9820 of eight Jaguar cores (Cato), whose refined
    // class is 0 (no package row names eight cores); its stepping is not
    // published, so a row of stepping 0 and the any-stepping row.
    {0x00720F60, "A9-9820 Eight-Core APU (Cato)"},
    {0x00720F60, "A9-9820 Eight-Core APU (Cato)", kAnyStepping},
    // Family 17h: Zen, Zen+ and Zen 2.
    {0x00810F10, "Athlon 200U/PRO 200U Dual-Core APU B0-rev."},
    {0x00810F10, "Athlon 200U/PRO 200U Dual-Core APU", kAnyStepping},
    {0x00820F01, "Athlon 3050U/3150U/3050e Dual-Core APU A1-rev."},
    {0x00820F00, "Athlon 3050U/3150U/3050e Dual-Core APU", kAnyStepping},
    {0x10820F01, "Ryzen 3 3250U/3250C Dual-Core APU A1-rev."},
    {0x10820F00, "Ryzen 3 3250U/3250C Dual-Core APU", kAnyStepping},
    {0x40820F01, "Athlon 3050GE/3150G/3150GE Dual/Quad-Core A1-rev."},
    {0x40820F00, "Athlon 3050GE/3150G/3150GE Dual/Quad-Core", kAnyStepping},
    {0x00840F70, "4700S Desktop Kit Eight-Core H0-rev."},
    {0x00840F70, "4700S Desktop Kit Eight-Core", kAnyStepping},
    {0x50840F70, "4700S Desktop Kit Eight-Core H0-rev."},
    {0x50840F70, "4700S Desktop Kit Eight-Core", kAnyStepping},
    {0xE0840F70, "4700S Desktop Kit Eight-Core H0-rev."},
    {0xE0840F70, "4700S Desktop Kit Eight-Core", kAnyStepping},
    {0xC0860F01, "Ryzen 3 4100/4300G/4300GE Quad-Core A1-rev."},
    {0xC0860F00, "Ryzen 3 4100/4300G/4300GE Quad-Core", kAnyStepping},
    {0xD0860F01, "Ryzen 5 4500/4600G/4600GE Six-Core A1-rev."},
    {0xD0860F00, "Ryzen 5 4500/4600G/4600GE Six-Core", kAnyStepping},
    {0xE0860F01, "Ryzen 7 4700G/4700GE Eight-Core APU A1-rev."},
    {0xE0860F00, "Ryzen 7 4700G/4700GE Eight-Core APU", kAnyStepping},
    {0x20860F81, "Ryzen 3 5300U Quad-Core APU A1-rev."},
    {0x20860F80, "Ryzen 3 5300U Quad-Core APU", kAnyStepping},
    {0x30860F81, "Ryzen 5 5500U Six-Core APU A1-rev."},
    {0x30860F80, "Ryzen 5 5500U Six-Core APU", kAnyStepping},
    {0x50860F81, "Ryzen 7 5700U Eight-Core APU A1-rev."},
    {0x50860F80, "Ryzen 7 5700U Eight-Core APU", kAnyStepping},
    {0x00870F10, "Ryzen 5 3500/3500X Six-Core B0-rev."},
    {0x00870F10, "Ryzen 5 3500/3500X Six-Core", kAnyStepping},
    {0xC0870F10, "Ryzen 3 3100/3300X Quad-Core B0-rev."},
    {0xC0870F10, "Ryzen 3 3100/3300X Quad-Core", kAnyStepping},
    {0x00880F40, "4800S Desktop Kit Eight-Core E0-rev."},
    {0x00880F40, "4800S Desktop Kit Eight-Core", kAnyStepping},
    {0x50880F40, "4800S Desktop Kit Eight-Core E0-rev."},
    {0x50880F40, "4800S Desktop Kit Eight-Core", kAnyStepping},
    {0xE0880F40, "4800S Desktop Kit Eight-Core E0-rev."},
    {0xE0880F40, "4800S Desktop Kit Eight-Core", kAnyStepping},
    {0x00890F00, "Custom APU 0405 Quad-Core A0-rev."},
    {0x00890F02, "Custom APU 0405 Quad-Core A2-rev."},
    {0x00890F00, "Custom APU 0405 Quad-Core", kAnyStepping},
    {0x00890F10, "Custom APU 0932 Quad-Core B0-rev."},
    {0x00890F10, "Custom APU 0932 Quad-Core", kAnyStepping},
    {0x008A0F00, "Ryzen 3/5 7320U/7520U, Athlon 7120U/7220U A0-rev."},
    {0x008A0F00, "Ryzen 3/5 7320U/7520U, Athlon 7120U/7220U", kAnyStepping},
    // Family 19h: Zen 3, Zen 3+ and Zen 4.
    {0x00A00F10, "EPYC 7003 series 8-64-Core B0-rev."},
    {0x00A00F11, "EPYC 7003 series 8-64-Core B1-rev."},
    {0x00A00F12, "EPYC 7003/7003X series 8-64-Core B2-rev."},
    {0x00A00F10, "EPYC 7003/7003X series 8-64-Core", kAnyStepping},
    {0x00A00F80, "Threadripper PRO 5000WX series 12-64-Core A0-rev."},
    {0x00A00F82, "Threadripper PRO 5000WX series 12-64-Core A2-rev."},
    {0x00A00F80, "Threadripper PRO 5000WX series 12-64-Core", kAnyStepping},
    {0x00A10F00, "EPYC 9004 series 16-96-Core A0-rev."},
    {0x00A10F01, "EPYC 9004 series 16-96-Core A1-rev."},
    {0x00A10F00, "EPYC 9004 series 16-96-Core", kAnyStepping},
    {0x00A10F11, "EPYC 9004 series 16-96-Core B1-rev."},
    {0x00A10F12, "EPYC 9004/9004X series 16-96-Core B2-rev."},
    {0x00A10F10, "EPYC 9004/9004X series 16-96-Core", kAnyStepping},
    {0x00A10F80, "Threadripper 7000/PRO 7000WX 12-96-Core A0-rev."},
    {0x00A10F81, "Threadripper 7000/PRO 7000WX 12-96-Core A1-rev."},
    {0x00A10F80, "Threadripper 7000/PRO 7000WX 12-96-Core", kAnyStepping},
    {0x00A20F10, "Ryzen 5/7/9 5000 series 6/8/12/16-Core B0-rev."},
    {0x00A20F11, "Ryzen 5/7/9 5000 series 6/8/12/16-Core B1-rev."},
    {0x00A20F12, "Ryzen 5/7/9 5000 series 6/8/12/16-Core B2-rev."},
    {0x00A20F10, "Ryzen 5/7/9 5000 series 6/8/12/16-Core", kAnyStepping},
    {0x00A40F00, "Ryzen 5/7/9 6000 series 6/8-Core APU A0-rev."},
    {0x00A40F00, "Ryzen 5/7/9 6000 series 6/8-Core APU", kAnyStepping},
    {0x00A40F41, "Ryzen 5/7/9 6000 series 6/8-Core APU E1-rev."},
    {0x00A40F40, "Ryzen 5/7/9 6000 series 6/8-Core APU", kAnyStepping},
    {0x00A50F00, "Ryzen 3/5/7/9 5000/7030 series 4-8-Core APU A0-rev."},
    {0x00A50F00, "Ryzen 3/5/7/9 5000/7030 series 4-8-Core APU", kAnyStepping},
    {0x00A50F11, "Ryzen 3/5/7/9 5000/7030 series 4-8-Core APU B1-rev."},
    {0x00A50F10, "Ryzen 3/5/7/9 5000/7030 series 4-8-Core APU", kAnyStepping},
    {0x00A60F00, "Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core A0-rev."},
    {0x00A60F00, "Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core", kAnyStepping},
    {0x00A60F12, "Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core B2-rev."},
    {0x00A60F10, "Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core", kAnyStepping},
    {0x00A70F00, "Ryzen 5/7/9 7040 series 6/8-Core APU A0-rev."},
    {0x00A70F00, "Ryzen 5/7/9 7040 series 6/8-Core APU", kAnyStepping},
    {0x00A70F40, "Ryzen 5/7/9 7040/8000G series, Z1 Extreme E0-rev."},
    {0x00A70F41, "Ryzen 5/7/9 7040/8000G series, Z1 Extreme E1-rev."},
    {0x00A70F40, "Ryzen 5/7/9 7040/8000G series, Z1 Extreme", kAnyStepping},
    {0x00A70F52, "Ryzen 5/7 8000G/8000F series 6/8-Core F2-rev."},
    {0x00A70F50, "Ryzen 5/7 8000G/8000F series 6/8-Core", kAnyStepping},
    {0x00A70F80, "Ryzen 3/5 7440U/7545U/8300G/8500G, Z1 A0-rev."},
    {0x00A70F80, "Ryzen 3/5 7440U/7545U/8300G/8500G, Z1", kAnyStepping},
    {0x00A70FC0, "Ryzen 3/5 8440U/8540U/210-220 4/6-Core APU E0-rev."},
    {0x00A70FC0, "Ryzen 3/5 8440U/8540U/210-220 4/6-Core APU", kAnyStepping},
    {0x00AA0F00, "EPYC 9704 series 112/128-Core A0-rev."},
    {0x00AA0F01, "EPYC 9704 series 112/128-Core A1-rev."},
    {0x00AA0F02, "EPYC 8004/9704 series 8-128-Core A2-rev."},
    {0x00AA0F00, "EPYC 8004/9704 series 8-128-Core", kAnyStepping},
    {0x00AA0F11, "EPYC 8004/9704 series 8-128-Core B1-rev."},
    {0x00AA0F10, "EPYC 8004/9704 series 8-128-Core", kAnyStepping},
    // Family 1Ah: Zen 5.
    {0x00B00F21, "EPYC 9005 series 8-128-Core C1-rev."},
    {0x00B00F20, "EPYC 9005 series 8-128-Core", kAnyStepping},
    {0x00B00F81, "Threadripper 9000/PRO 9000WX 12-96-Core A1-rev."},
    {0x00B00F80, "Threadripper 9000/PRO 9000WX 12-96-Core", kAnyStepping},
    {0x00B10F10, "EPYC 9005 series 96-192-Core B0-rev."},
    {0x00B10F10, "EPYC 9005 series 96-192-Core", kAnyStepping},
    {0x00B20F40, "Ryzen AI 7/9 300 series/Z2 Extreme 8-12-Core B0-rev."},
    {0x00B20F40, "Ryzen AI 7/9 300 series/Z2 Extreme 8-12-Core", kAnyStepping},
    {0x00B40F40, "Ryzen 5/7/9 9000 series, EPYC 4005 6-16-Core B0-rev."},
    {0x00B40F41, "Ryzen 5/7/9 9000 series, EPYC 4005 6-16-Core B1-rev."},
    {0x00B40F40, "Ryzen 5/7/9 9000 series, EPYC 4005 6-16-Core", kAnyStepping},
    {0x00B60F00, "Ryzen AI 5/7 340/350 series 6/8-Core A0-rev."},
    {0x00B60F00, "Ryzen AI 5/7 340/350 series 6/8-Core", kAnyStepping},
    {0x00B60F80, "Ryzen AI 5 330 Quad-Core A0-rev."},
    {0x00B60F80, "Ryzen AI 5 330 Quad-Core", kAnyStepping},
    {0x00B70F00, "Ryzen AI Max 385-395 series 8-16-Core A0-rev."},
    {0x00B70F00, "Ryzen AI Max 385-395 series 8-16-Core", kAnyStepping},
    // Family 5 model 0xA, the Geode LX: below family 0Fh a row of stepping 0 answers for every
    // stepping of its model.
    {0x000005A0, "Geode LX 600/700/800/900"},
}};

static_assert(has_no_fallback_row(kAmdLongRecentRows));
static_assert(keys_are_distinct(kAmdLongRecentRows));
static_assert(any_stepping_rows_name_a_die(kAmdLongRecentRows));
static_assert(texts_are_printable_and_fit(kAmdLongRecentRows));

}  // namespace

ModelTable amd_long_recent_table() {
  return kAmdLongRecentRows;
}

}  // namespace tavrik
