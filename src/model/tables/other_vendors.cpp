// The model tables of the makers other than Intel, AMD and Hygon: Cyrix,
// Centaur (IDT and VIA), Rise, Transmeta, DM&P, NSC, SiS, RDC, UMC, NexGen and
// the x86 emulators. Cyrix and Centaur have a long and a short table; the
// others one table for every report. The Cyrix long texts follow the vendor
// name "Cyrix" directly, hence their leading space or slash; the Cyrix short
// texts carry the vendor name themselves.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 7> kCyrixLongRows = {{
    {0x00000440, " GX (MediaGX)"},
    {0x00000490, " 5x86"},
    {0x00000520, "/IBM 6x86 (M1)"},
    {0x00000540, " GXm (MediaGX with MMX)"},
    {0x00000600, "/IBM 6x86MX PR166-266 or Cyrix MII PR300-433"},
    {0x00000650, " III (Joshua)"},
    {0xFFFFFFFF, " -Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kCyrixLongRows));
static_assert(keys_are_distinct(kCyrixLongRows));
static_assert(texts_are_printable_and_fit(kCyrixLongRows));

constexpr std::array<ModelEntry, 7> kCyrixShortRows = {{
    {0x00000440, "CxGX (MediaGX)"},
    {0x00000490, "Cx5x86"},
    {0x00000520, "Cx6x86 (M1)"},
    {0x00000540, "CxGXm (MediaGX MMX)"},
    {0x00000600, "Cx6x86MX (MII)"},
    {0x00000650, "Cyrix III"},
    {0xFFFFFFFF, "Cyrix -Unknown-"},
}};

static_assert(fallback_row_is_last_and_only(kCyrixShortRows));
static_assert(keys_are_distinct(kCyrixShortRows));
static_assert(texts_are_printable_and_fit(kCyrixShortRows));

constexpr std::array<ModelEntry, 19> kCentaurLongRows = {{
    {0x00000540, "WinChip C6"},
    {0x00000585, "WinChip-2"},
    {0x00000587, "WinChip-2A"},
    {0x00000588, "WinChip-2A"},
    {0x00000589, "WinChip-2A"},
    {0x0000058A, "WinChip-2B"},
    {0x0000058B, "WinChip-2B"},
    {0x0000058C, "WinChip-2B"},
    {0x00000580, "WinChip-2(A)(B)"},
    {0x00000590, "WinChip-3"},
    {0x00000660, "Cyrix III 500-800"},
    {0x00000670, "C3 667-933 (300-600 mobile)"},
    {0x00000680, "C3 800-1000"},
    {0x00000690, "C3 1000-1400 (533-1400 mobile)"},
    {0x000006A9, "C7 1500-2000"},
    {0x000006A0, "C3 400-1500"},
    {0x000006D0, "C7 1200-2266"},
    {0x000006F2, "Nano L2100/L2200/U1700/U2225/U2250/U2300/U2500"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kCentaurLongRows));
static_assert(keys_are_distinct(kCentaurLongRows));
static_assert(texts_are_printable_and_fit(kCentaurLongRows));

constexpr std::array<ModelEntry, 19> kCentaurShortRows = {{
    {0x00000540, "WinChip C6"}, {0x00000585, "WinChip-2"},  {0x00000587, "WinChip-2A"},
    {0x00000588, "WinChip-2A"}, {0x00000589, "WinChip-2A"}, {0x0000058A, "WinChip-2B"},
    {0x0000058B, "WinChip-2B"}, {0x0000058C, "WinChip-2B"}, {0x00000580, "WinChip-2(A)(B)"},
    {0x00000590, "WinChip-3"},  {0x00000660, "CyrixIII"},   {0x00000670, "C3"},
    {0x00000680, "C3"},         {0x00000690, "C3"},         {0x000006A9, "C7"},
    {0x000006A0, "C3"},         {0x000006D0, "C7"},         {0x000006F0, "Nano"},
    {0xFFFFFFFF, "-Unknown-"},
}};

static_assert(fallback_row_is_last_and_only(kCentaurShortRows));
static_assert(keys_are_distinct(kCentaurShortRows));
static_assert(texts_are_printable_and_fit(kCentaurShortRows));

constexpr std::array<ModelEntry, 3> kRiseRows = {{
    {0x00000500, "mP6"},
    {0x00000520, "mP6"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kRiseRows));
static_assert(keys_are_distinct(kRiseRows));
static_assert(texts_are_printable_and_fit(kRiseRows));

constexpr std::array<ModelEntry, 4> kTransmetaRows = {{
    {0x00000540, "Crusoe"},
    {0x00000F20, "Efficeon"},
    {0x00000F30, "Efficeon"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kTransmetaRows));
static_assert(keys_are_distinct(kTransmetaRows));
static_assert(texts_are_printable_and_fit(kTransmetaRows));

// The DM&P Vortex86 table, for every report. A row with stepping 0 answers for
// every stepping of its model.
constexpr std::array<ModelEntry, 5> kVortex86Rows = {{
    // Family 5: the single-core systems on a chip.
    {0x00000520, "Vortex86DX"},
    {0x00000580, "Vortex86MX"},
    // Family 6: the EX and EX2 share model 0; the DX3 is model 1.
    {0x00000600, "Vortex86EX/EX2"},
    {0x00000610, "Vortex86DX3"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kVortex86Rows));
static_assert(keys_are_distinct(kVortex86Rows));
static_assert(texts_are_printable_and_fit(kVortex86Rows));

// The National Semiconductor Geode table, for every report. A row with
// stepping 0 answers for every stepping of its model.
constexpr std::array<ModelEntry, 3> kNscRows = {{
    // The GX1 (the MediaGX of Cyrix under its new maker) and the GX2. The
    // Geode LX reports AMD's vendor text and is named by AMD's tables.
    {0x00000540, "Geode GX1/GXLV"},
    {0x00000550, "Geode GX2"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kNscRows));
static_assert(keys_are_distinct(kNscRows));
static_assert(texts_are_printable_and_fit(kNscRows));

// The SiS table, for every report. A row with stepping 0 answers for every
// stepping of its model.
constexpr std::array<ModelEntry, 2> kSisRows = {{
    // The SiS 550, 551 and 552 systems on a chip, whose core became the
    // first Vortex86.
    {0x00000500, "55x"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kSisRows));
static_assert(keys_are_distinct(kSisRows));
static_assert(texts_are_printable_and_fit(kSisRows));

// The RDC table, for every report. A row with stepping 0 answers for every
// stepping of its model.
constexpr std::array<ModelEntry, 2> kRdcRows = {{
    // The IAD 100 system on a chip: family 5 model 8.
    {0x00000580, "IAD 100"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kRdcRows));
static_assert(keys_are_distinct(kRdcRows));
static_assert(texts_are_printable_and_fit(kRdcRows));

// The UMC table, for every report. A row with stepping 0 answers for every
// stepping of its model.
constexpr std::array<ModelEntry, 3> kUmcRows = {{
    // The 486-class U5 processors.
    {0x00000410, "U5D (486DX class)"},
    {0x00000420, "U5S Green CPU (486SX class)"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kUmcRows));
static_assert(keys_are_distinct(kUmcRows));
static_assert(texts_are_printable_and_fit(kUmcRows));

// The NexGen table, for every report. A row with stepping 0 answers for every
// stepping of its model.
constexpr std::array<ModelEntry, 4> kNexgenRows = {{
    // The Nx586 by clock grade: stepping 4 is the P100, stepping 6 the P120;
    // the model row after them answers for the other steppings.
    {0x00000504, "Nx586 P100"},
    {0x00000506, "Nx586 P120"},
    {0x00000500, "Nx586"},
    {0xFFFFFFFF, "-Unknown model-"},
}};

static_assert(fallback_row_is_last_and_only(kNexgenRows));
static_assert(keys_are_distinct(kNexgenRows));
static_assert(texts_are_printable_and_fit(kNexgenRows));

// The table of the x86 emulators (Windows on ARM, Rosetta 2): whatever signature
// an emulator reports, it is named for what it is.
constexpr std::array<ModelEntry, 1> kEmulatorRows = {{
    {0xFFFFFFFF, "x86 emulator"},
}};

static_assert(fallback_row_is_last_and_only(kEmulatorRows));
static_assert(keys_are_distinct(kEmulatorRows));
static_assert(texts_are_printable_and_fit(kEmulatorRows));

}  // namespace

ModelTable cyrix_long_table() {
  return kCyrixLongRows;
}
ModelTable cyrix_short_table() {
  return kCyrixShortRows;
}
ModelTable centaur_long_table() {
  return kCentaurLongRows;
}
ModelTable centaur_short_table() {
  return kCentaurShortRows;
}
ModelTable rise_table() {
  return kRiseRows;
}
ModelTable transmeta_table() {
  return kTransmetaRows;
}
ModelTable vortex86_table() {
  return kVortex86Rows;
}
ModelTable nsc_table() {
  return kNscRows;
}
ModelTable sis_table() {
  return kSisRows;
}
ModelTable rdc_table() {
  return kRdcRows;
}
ModelTable umc_table() {
  return kUmcRows;
}
ModelTable nexgen_table() {
  return kNexgenRows;
}
ModelTable emulator_table() {
  return kEmulatorRows;
}

}  // namespace tavrik
