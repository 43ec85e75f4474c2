// The added Intel long model table of recent processors, from the Coffee Lake
// refresh and the Scalable Xeons on, and of the Xeon D systems on a chip of
// model 0x56 and the Quark of family 5 that the Intel long model table leaves
// out: the models and steppings of the standard and XML reports. It is
// consulted only where the Intel long model table gives its fallback row,
// under the same long rule, so from 0x650 on every key names one stepping.
// Each die (class, family and model) of those keys also has an any-stepping
// row, which names the die without a stepping for the steppings that no row
// names: an engineering sample, or a stepping shipped after the table.
// The keys carry the product class that the Intel refinement gives these
// processors: 0xE for four cores or more, 0xC for two or three, 0 for one;
// 6 for a Xeon with four cores or more, 4 for one with fewer.
// The lookup takes the first row that matches, so the order of the rows is
// part of the data.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 198> kIntelLongRecentRows = {{
    // Broadwell-DE and Hewitt Lake: the Xeon D-1500 and D-1600 of family 6
    // model 0x56.
    {0x60050662, "Xeon D-1500 series V1-step"},
    {0x60050663, "Xeon D-1500 series V2/V3-step"},
    {0x60050664, "Xeon D-1500 series Y0-step"},
    {0x60050665, "Xeon D-1500 NS/D-1600 series A0/A1-step"},
    {0x60050660, "Xeon D-1500/D-1600 series", kAnyStepping},
    {0x40050664, "Xeon D-1500 Dual-Core series Y0-step"},
    {0x40050665, "Xeon D-1600 Dual-Core series A1-step"},
    {0x40050660, "Xeon D-1500/D-1600 Dual-Core series", kAnyStepping},
    // Skylake-SP B1, Cascade Lake, Cooper Lake: the Scalable Xeons, Xeon W and
    // Core X of family 6 model 0x55.
    {0x60050653, "Xeon Scalable 3100-8100 series B1-step"},
    {0x60050656, "Xeon Scalable 2nd Gen 3200-9200 series B0-step"},
    {0x60050657, "Xeon Scalable 2nd Gen/W-2200/W-3200 B1-step"},
    {0xE0050657, "Core i9 10900X-10980XE/Jintide C series B1-step"},
    {0xE0050650, "Core i7/i9 7800X-10980XE/Jintide C series", kAnyStepping},
    {0x6005065B, "Xeon Scalable 3rd Gen 5300H-8300H series A1-step"},
    {0x60050650, "Xeon Scalable 1st-3rd Gen/W-2100-W-3200 series", kAnyStepping},
    // Xeon Phi.
    {0x60050671, "Xeon Phi 7210-7290 (Knights Landing) B0-step"},
    {0x60050670, "Xeon Phi 7210-7290 (Knights Landing)", kAnyStepping},
    {0x60080650, "Xeon Phi 7235/7285/7295 (Knights Mill)"},
    {0x60080650, "Xeon Phi 7235/7285/7295 (Knights Mill)", kAnyStepping},
    // Atom, Celeron and Pentium of the Goldmont and Tremont lines.
    {0xC00506C9, "Celeron/Atom Dual N3350/J3355/E3930 B0/B1/D0-step"},
    {0xE00506C9, "Pentium/Celeron/Atom Quad N4200/J3455 B0/B1/D0-step"},
    {0xC00506CA, "Celeron/Atom Dual N3350E/J3355E/E3930 E0-step"},
    {0xC00506C0, "Celeron/Atom Dual N3350/J3355/E3930 series", kAnyStepping},
    {0xE00506CA, "Pentium/Celeron/Atom Quad N4200E/E3950 E0-step"},
    {0xE00506C0, "Pentium/Celeron/Atom Quad N4200/J3455/E3950 series", kAnyStepping},
    {0xC00506F1, "Atom Dual-Core C3308/C3338 series B0/B1-step"},
    {0xC00506F0, "Atom Dual-Core C3308/C3338 series", kAnyStepping},
    {0xE00506F1, "Atom 4-16-Core C3436L-C3958 series B0/B1-step"},
    {0xE00506F0, "Atom 4-16-Core C3436L-C3958 series", kAnyStepping},
    {0xC00706A1, "Celeron Dual N4000/J4005 series B0-step"},
    {0xE00706A1, "Pentium Silver/Celeron Quad N5000/J4105 B0-step"},
    {0xC00706A8, "Celeron Dual N4020/J4025 series R0-step"},
    {0xC00706A0, "Celeron Dual N4000/J4005/N4020/J4025 series", kAnyStepping},
    {0xE00706A8, "Pentium Silver/Celeron Quad N5030/J4125 R0-step"},
    {0xE00706A0, "Pentium Silver/Celeron Quad N5000-N5030/J4105-J4125", kAnyStepping},
    {0xC0080664, "Atom Dual-Core P5900 series B0-step"},
    {0xE0080664, "Atom 4-24-Core P5900 series B0-step"},
    {0xC0080665, "Atom Dual-Core P5900 series B1-step"},
    {0xE0080665, "Atom 4-24-Core P5900 series B1-step"},
    {0xC0080667, "Atom Dual-Core P5300/P5700/C5000 series"},
    {0xC0080660, "Atom Dual-Core P5300-P5900/C5000 series", kAnyStepping},
    {0xE0080667, "Atom 4-24-Core P5300/P5700/C5000 series"},
    {0xE0080660, "Atom 4-24-Core P5300-P5900/C5000 series", kAnyStepping},
    {0x00090661, "Atom x6200FE Single-Core series B0/B1-step"},
    {0x00090660, "Atom x6200FE Single-Core series", kAnyStepping},
    {0xC0090661, "Atom/Celeron Dual x6211E/N6210 series B0/B1-step"},
    {0xC0090660, "Atom/Celeron Dual x6211E/N6210 series", kAnyStepping},
    {0xE0090661, "Atom/Pentium/Celeron Quad x6413E/J6426 B0/B1-step"},
    {0xE0090660, "Atom/Pentium/Celeron Quad x6413E/J6426 series", kAnyStepping},
    {0xC00906C0, "Celeron Dual N4500/N4505 series A0/A1-step"},
    {0xC00906C0, "Celeron Dual N4500/N4505 series", kAnyStepping},
    {0xE00906C0, "Pentium Silver/Celeron Quad N6000/N5100 A0/A1-step"},
    {0xE00906C0, "Pentium Silver/Celeron Quad N6000/N5100 series", kAnyStepping},
    {0xC00B06E0, "Processor N50/Atom x7211E/x7213E Dual A0/N0-step"},
    {0xC00B06E0, "Processor N50/Atom x7211E/x7213E Dual series", kAnyStepping},
    {0xE00B06E0, "Core i3-N300-N355/Processor N97-N250 A0/N0-step"},
    {0xE00B06E0, "Core i3-N300-N355/Processor N97-N250 series", kAnyStepping},
    // The Atom system chips of the Saltwell, Silvermont and Airmont lines.
    // The Medfield steppings are not published: its rows have stepping 0
    // and the die's any-stepping row names the others.
    {0x00020670, "Atom Z2420/Z2460/Z2480 (Medfield)"},
    {0x00020670, "Atom Z2420/Z2460/Z2480 (Medfield)", kAnyStepping},
    {0xC0030651, "Atom Z2520-Z2760 Dual-Core (Cloverview) C0-step"},
    {0xC0030650, "Atom Z2520-Z2760 Dual-Core (Cloverview)", kAnyStepping},
    {0x00030673, "Atom E3815 Single-Core (Bay Trail) B2/B3-step"},
    {0x00030670, "Atom E3815 Single-Core (Bay Trail)", kAnyStepping},
    {0xC0030673, "Atom/Celeron Dual E3800/N2800 series B2/B3-step"},
    {0xC0030679, "Atom/Celeron Dual E3800/N2800 series D0-step"},
    {0xC0030670, "Atom/Celeron Dual E3800/N2800 series (Bay Trail)", kAnyStepping},
    {0xE0030673, "Atom/Celeron/Pentium Z3700/N2900 series B2/B3-step"},
    {0xE0030679, "Atom/Celeron/Pentium Z3700/N2900 series D0-step"},
    {0xE0030670, "Atom/Celeron/Pentium Z3700/N2900 series (Bay Trail)", kAnyStepping},
    {0xC00406C3, "Celeron Dual-Core N3000-N3060 (Braswell) C0-step"},
    {0xC00406C4, "Celeron Dual-Core N3000-N3060 (Braswell) D1-step"},
    {0xC00406C0, "Celeron Dual-Core N3000-N3060 (Braswell)", kAnyStepping},
    {0xE00406C3, "Atom x5/x7 Z8000/Celeron/Pentium N3150-N3710 C0"},
    {0xE00406C4, "Atom x5/x7 Z8000/Celeron/Pentium N3150-N3710 D1"},
    {0xE00406C0, "Atom x5/x7 Z8000/Celeron/Pentium N3150-N3710", kAnyStepping},
    // Coffee Lake refresh, Whiskey Lake, Amber Lake and Comet Lake.
    {0xC00906EB, "Celeron/Pentium Gold G4900-G5620 Dual B0-step"},
    {0xC00906E0, "Core i3/Celeron/Pentium Gold 7th-9th gen series", kAnyStepping},
    {0xE00906EB, "Core i3 Quad i3-8100-8350K/9100-9350K B0-step"},
    {0xE00906EC, "Core i5/i7/i9 9400-9900K series P0-step"},
    {0xE00906ED, "Core i5/i7/i9 9900K/KS/9300H-9980HK series R0-step"},
    {0xE00906E0, "Core i3/i5/i7/i9 7th-9th gen series", kAnyStepping},
    {0x600906ED, "Xeon E-2200/E-2200M series R0-step"},
    // Six cores without Hyper-Threading (E-2226G): the refinement's class 4.
    {0x400906EA, "Xeon Hexa-Core E-2100/E-2200 series U0-step"},
    {0x400906E0, "Xeon Hexa-Core E-2100/E-2200 series", kAnyStepping},
    {0x600906E0, "Xeon E3-1200v6/1500v6/E-2100/E-2200 series", kAnyStepping},
    {0xE00806EB, "Core i5/i7 Quad M 8th gen U series W0-step"},
    {0xE00806EC, "Core i5/i7 Quad/Hexa M 10th gen U series V0/V1-step"},
    {0xE00806E0, "Core i5/i7 Quad/Hexa M 8th/10th gen U series", kAnyStepping},
    {0xE00A0652, "Core i5/i7/i9 10300H-10980HK series R1-step"},
    {0x600A0652, "Xeon W-10855M/10885M series R1-step"},
    {0xC00A0653, "Celeron/Pentium Gold G5900-G6600 Dual G1-step"},
    {0xC00A0650, "Celeron/Pentium Gold G5900-G6600 Dual series", kAnyStepping},
    {0xE00A0653, "Core i3/i5 10100-10600K series G1-step"},
    {0x600A0653, "Xeon W-1200 series G1-step"},
    {0xE00A0655, "Core i5/i7/i9 10600K-10900K series Q0-step"},
    {0xE00A0650, "Core i3/i5/i7/i9 10100-10900K/10300H-10980HK", kAnyStepping},
    {0x600A0655, "Xeon W-1200 series Q0-step"},
    {0x600A0650, "Xeon W-1200/W-10855M/10885M series", kAnyStepping},
    {0xE00A0660, "Core i5/i7 Quad/Hexa M 10210U-10810U A0-step"},
    {0xC00A0661, "Core i3/Pentium/Celeron Dual M 10110U/6405U K1-step"},
    {0xC00A0660, "Core i3/Pentium/Celeron Dual M 10110U/6405U series", kAnyStepping},
    {0xE00A0661, "Core i5/i7 Quad/Hexa M 10210U-10810U K1-step"},
    {0xE00A0660, "Core i5/i7 Quad/Hexa M 10210U-10810U series", kAnyStepping},
    // Cannon Lake, Ice Lake, Lakefield, Tiger Lake and Rocket Lake.
    {0xC0060663, "Core i3 Dual M i3-8121U D0-step"},
    {0xC0060660, "Core i3 Dual M i3-8121U series", kAnyStepping},
    {0xC00706E5, "Core i3/Pentium Gold Dual M 1005G1/6805 D1-step"},
    {0xC00706E0, "Core i3/Pentium Gold Dual M 1005G1/6805 series", kAnyStepping},
    {0xE00706E5, "Core i5/i7 Quad M 1035G1-1068NG7 series D1-step"},
    {0xE00706E0, "Core i5/i7 Quad M 1035G1-1068NG7 series", kAnyStepping},
    {0xE00806A1, "Core i3/i5 5-Core L13G4/L16G7 series B2/B3-step"},
    {0xE00806A0, "Core i3/i5 5-Core L13G4/L16G7 series", kAnyStepping},
    {0xC00806C1, "Core i3/Pentium/Celeron Dual M 11th gen B0/B1-step"},
    {0xE00806C1, "Core i5/i7 Quad M 1135G7-1185G7 series B0/B1-step"},
    {0xC00806C2, "Core i3/Pentium/Celeron Dual M 11th gen C0-step"},
    {0xC00806C0, "Core i3/Pentium/Celeron Dual M 11th gen", kAnyStepping},
    {0xE00806C2, "Core i3/i5/i7 Quad M 1125G4-1195G7 series C0-step"},
    {0xE00806C0, "Core i3/i5/i7 Quad M 1125G4-1195G7 series", kAnyStepping},
    {0xE00806D1, "Core i5/i7/i9 11400H-11980HK series R0-step"},
    {0xE00806D0, "Core i5/i7/i9 11400H-11980HK series", kAnyStepping},
    {0x600806D1, "Xeon W-11155MLE-11955M series R0-step"},
    {0x600806D0, "Xeon W-11155MLE-11955M series", kAnyStepping},
    {0xE00A0671, "Core i5/i7/i9 11400-11900K series B0-step"},
    {0xE00A0670, "Core i5/i7/i9 11400-11900K series", kAnyStepping},
    {0x600A0671, "Xeon E-2300/W-1300 series B0-step"},
    {0x600A0670, "Xeon E-2300/W-1300 series", kAnyStepping},
    // Alder Lake and Raptor Lake.
    {0xE0090672, "Core i5/i7/i9 12600K-12900KS/HX series C0-step"},
    {0xC0090675, "Celeron/Pentium Gold G6900/G7400 series H0-step"},
    {0xC0090670, "Celeron/Pentium Gold G6900/G7400 series", kAnyStepping},
    {0xE0090675, "Core i3/i5 12100-12600 series H0-step"},
    {0xE0090670, "Core i3/i5/i7/i9 12100-12900KS/HX series", kAnyStepping},
    {0xE00906A3, "Core i5/i7/i9 12th gen H/P series L0-step"},
    {0xE00906A4, "Core i3/i5/i7 U/Pentium/Celeron/Atom C1100 R0-step"},
    {0xE00906A0, "Core i3/i5/i7/i9 12th gen H/P/U series", kAnyStepping},
    // One P-core with Hyper-Threading and four E-cores count as three cores.
    {0xC00906A4, "Pentium Gold 8500/8505 series R0-step"},
    {0xC00906A0, "Pentium Gold 8500/8505 series", kAnyStepping},
    {0xE00B0671, "Core i5/i7/i9 13th/14th gen K/HX series B0-step"},
    // Stepping 4 of the die: the Core Series 2 200E edge parts (Core 7
    // 251TE), whose stepping letter Intel has not published.
    {0xE00B0674, "Core 5/7/9 200E series (Bartlett Lake-S)"},
    {0xE00B0670, "Core i5/i7/i9 13th/14th gen K/HX series", kAnyStepping},
    {0x600B0671, "Xeon E-2400/6300 series B0-step"},
    {0x600B0670, "Xeon E-2400/6300 series", kAnyStepping},
    {0xE00B06F2, "Core i5/i7 13400-14600 series C0-step"},
    {0xC00B06F5, "Processor 300 Dual-Core series H0-step"},
    {0xC00B06F0, "Processor 300 Dual-Core series", kAnyStepping},
    {0xE00B06F5, "Core i3/i5 13100-14500 series H0-step"},
    {0xE00B06F0, "Core i3/i5/i7 13100-14600 series", kAnyStepping},
    {0xE00B06A2, "Core i5/i7/i9 13th gen H/P series J0-step"},
    {0xE00B06A3, "Core i3/i5/i7 13th gen U/Core 3/5/7 100U Q0-step"},
    {0xE00B06A0, "Core i3/i5/i7/i9 13th gen H/P/U/Core 3/5/7 100U", kAnyStepping},
    {0xC00B06A3, "Processor U300/U300E series Q0-step"},
    {0xC00B06A0, "Processor U300/U300E series", kAnyStepping},
    // Core Ultra and the Core Series 3 lines.
    {0xE00A06A4, "Core Ultra 5/7/9 100H/100U series C0-step"},
    {0xE00A06A0, "Core Ultra 5/7/9 100H/100U series", kAnyStepping},
    {0xE00C0662, "Core Ultra 5/7/9 200S/200HX series B0-step"},
    {0xE00C0660, "Core Ultra 5/7/9 200S/200HX series", kAnyStepping},
    {0xE00C0652, "Core Ultra 5/7/9 200H series A1-step"},
    {0xE00C0650, "Core Ultra 5/7/9 200H series", kAnyStepping},
    {0xE00B0650, "Core Ultra 5/7 200U series A1-step"},
    {0xE00B0650, "Core Ultra 5/7 200U series", kAnyStepping},
    {0xE00B06D1, "Core Ultra 5/7/9 200V series B0-step"},
    {0xE00B06D0, "Core Ultra 5/7/9 200V series", kAnyStepping},
    {0xE00C06C2, "Core Ultra 5/7/9/X7/X9 300 series (Panther Lake)"},
    {0xE00C06C3, "Core Ultra 5/7/9/X7/X9 300 series (Panther Lake)"},
    {0xE00C06C0, "Core Ultra 5/7/9/X7/X9 300 series (Panther Lake)", kAnyStepping},
    {0xE00D0651, "Core 3/5/7 300 series (Wildcat Lake) A1-step"},
    // The 12 P-core die of model 0xD7 (Core 9 273PQE): no stepping published,
    // so a row of stepping 0 and the any-stepping row.
    {0xE00D0670, "Core 5/7/9 200E P-core series (Bartlett Lake)"},
    {0xE00D0670, "Core 5/7/9 200E P-core series (Bartlett Lake)", kAnyStepping},
    {0xE00D0650, "Core 3/5/7 300 series (Wildcat Lake)", kAnyStepping},
    // The Xeons from Ice Lake on.
    {0x600606A6, "Xeon Scalable 3rd Gen/W-3300 series D0/M1-step"},
    {0x600606A0, "Xeon Scalable 3rd Gen/W-3300 series", kAnyStepping},
    {0x400606C1, "Xeon D-1700 Dual-Core series B0-step"},
    {0x400606C0, "Xeon D-1700 Dual-Core series", kAnyStepping},
    {0x600606C1, "Xeon D-1700/1800/2700/2800 series B0-step"},
    {0x600606C0, "Xeon D-1700/1800/2700/2800 series", kAnyStepping},
    {0x600806F5, "Xeon Scalable 4th Gen series E2-step"},
    {0x600806F6, "Xeon Scalable 4th Gen series E3-step"},
    {0x600806F7, "Xeon Scalable 4th Gen series E4/S2-step"},
    {0x600806F8, "Xeon Scalable 4th Gen/Max/W-2400-3500 E5/S3/B3-step"},
    {0x600806F0, "Xeon Scalable 4th Gen/Max/W-2400-3500 series", kAnyStepping},
    {0x600C06F1, "Xeon Scalable 5th Gen series A0-step"},
    {0x600C06F2, "Xeon Scalable 5th Gen series A1-step"},
    {0x600C06F0, "Xeon Scalable 5th Gen series", kAnyStepping},
    // Their name text is in capitals, so the Xeon rule does not see "Xeon".
    {0xE00C06F1, "Xeon Scalable 5th Gen series A0-step"},
    {0xE00C06F2, "Xeon Scalable 5th Gen series A1-step"},
    {0xE00C06F0, "Xeon Scalable 5th Gen series", kAnyStepping},
    {0x600A06D1, "Xeon 6 6500P-6900P series B0/H0-step"},
    {0x600A06D0, "Xeon 6 6500P-6900P series", kAnyStepping},
    {0x600A06E1, "Xeon 6 SoC (Granite Rapids-D) B0/B1-step"},
    {0x600A06E0, "Xeon 6 SoC (Granite Rapids-D)", kAnyStepping},
    {0x600A06F3, "Xeon 6 6700E/6900E series C0-step"},
    {0x600A06F0, "Xeon 6 6700E/6900E series", kAnyStepping},
    {0x600D06D1, "Xeon 6+ 6900E+ series B0-step"},
    {0x600D06D0, "Xeon 6+ 6900E+ series", kAnyStepping},
    // NetBurst model 6: the Tulsa samples of stepping 6, whose name string
    // lacks "Xeon" (class 0xC), and a Xeon of that stepping (class 4). The
    // model's other steppings are Presler and Dempsey (Cedar Mill dies), so
    // its any-stepping rows name both.
    {0xC0000F66, "Xeon Dual-Core 7100 series A0/A1-step"},
    {0xC0000F60, "Pentium D 900/Xeon Dual-Core 7100 series", kAnyStepping},
    {0x40000F66, "Xeon Dual-Core 7100 series A0/A1-step"},
    {0x40000F60, "Xeon Dual-Core 5000/7100 series", kAnyStepping},
    // Family 5 model 9, the Quark: below 0x650 the X1000 row of stepping 0
    // answers for every stepping of the model but the D2000's, whose row comes
    // first.
    {0x00000596, "Quark D2000 (Mint Valley)"},
    {0x00000590, "Quark X1000 (Clanton)"},
}};

static_assert(has_no_fallback_row(kIntelLongRecentRows));
static_assert(keys_are_distinct(kIntelLongRecentRows));
static_assert(any_stepping_rows_name_a_die(kIntelLongRecentRows));
static_assert(texts_are_printable_and_fit(kIntelLongRecentRows));

}  // namespace

ModelTable intel_long_recent_table() {
  return kIntelLongRecentRows;
}

}  // namespace tavrik
