// The model tables of Cyrix, Centaur (IDT and VIA), Rise and Transmeta. Cyrix
// and Centaur have a long and a short table; Rise and Transmeta one table for
// every report. The Cyrix long texts follow the vendor name "Cyrix" directly,
// hence their leading space or slash; the Cyrix short texts carry the vendor
// name themselves.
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

}  // namespace tavrik
