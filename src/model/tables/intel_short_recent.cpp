// The added Intel short model table of recent processors and of the Quark: the
// product lines of the short report. It is consulted only where the Intel
// short model table gives its fallback row, under the same short rule, whose
// stepping wildcard lets each row here answer for every stepping of its model
// and class, so the table needs no any-stepping rows. The lookup takes the
// first row that matches, so the order of the rows is part of the data.
#include "model/tables/model_tables.h"

namespace tavrik {
namespace {

constexpr std::array<ModelEntry, 78> kIntelShortRecentRows = {{
    // A row with stepping 0 answers for every stepping of its key.
    {0x60050660, "Xeon D"},
    {0x40050660, "Xeon D"},
    {0x60050650, "Xeon"},
    {0xE0050650, "Core i9/Jintide"},
    {0x60050670, "Xeon Phi"},
    {0x60080650, "Xeon Phi"},
    {0xC00506C0, "Celeron/Atom"},
    {0xE00506C0, "Pentium/Celeron/Atom"},
    {0xC00506F0, "Atom"},
    {0xE00506F0, "Atom"},
    {0xC00706A0, "Celeron"},
    {0xE00706A0, "Pentium Silver/Celeron"},
    {0xC0080660, "Atom"},
    {0xE0080660, "Atom"},
    {0x00090660, "Atom"},
    {0xC0090660, "Atom/Celeron"},
    {0xE0090660, "Atom/Pentium/Celeron"},
    {0xC00906C0, "Celeron"},
    {0xE00906C0, "Pentium Silver/Celeron"},
    {0xC00B06E0, "Processor N/Atom"},
    {0xE00B06E0, "Core i3/Processor N/Atom"},
    {0x00020670, "Atom"},
    {0xC0030650, "Atom"},
    {0x00030670, "Atom"},
    {0xC0030670, "Atom/Celeron"},
    {0xE0030670, "Atom/Celeron/Pentium"},
    {0xC00406C0, "Celeron"},
    {0xE00406C0, "Atom/Celeron/Pentium"},
    {0xC00906E0, "Celeron/Pentium Gold"},
    {0xE00906E0, "Core i3/i5/i7/i9"},
    {0x600906E0, "Xeon E"},
    {0x400906E0, "Xeon E"},
    {0xE00806E0, "Core i5/i7"},
    {0xC00A0650, "Celeron/Pentium Gold"},
    {0xE00A0650, "Core i3/i5/i7/i9"},
    {0x600A0650, "Xeon W"},
    {0xC00A0660, "Core i3/Pentium/Celeron"},
    {0xE00A0660, "Core i5/i7"},
    {0xC0060660, "Core i3"},
    {0xC00706E0, "Core i3/Pentium Gold"},
    {0xE00706E0, "Core i5/i7"},
    {0xE00806A0, "Core i3/i5"},
    {0xC00806C0, "Core i3/Pentium/Celeron"},
    {0xE00806C0, "Core i3/i5/i7"},
    {0xE00806D0, "Core i5/i7/i9"},
    {0x600806D0, "Xeon W"},
    {0xE00A0670, "Core i5/i7/i9"},
    {0x600A0670, "Xeon E/W"},
    {0xC0090670, "Celeron/Pentium Gold"},
    {0xE0090670, "Core i3/i5/i7/i9"},
    {0xE00906A0, "Core i3/i5/i7/i9/Pentium/Celeron"},
    {0xC00906A0, "Pentium Gold"},
    {0xE00B0674, "Core 5/7/9"},  // before the die's row of stepping 0, which answers the others
    {0xE00B0670, "Core i5/i7/i9"},
    {0x600B0670, "Xeon E/6300"},
    {0xC00B06F0, "Processor 300"},
    {0xE00B06F0, "Core i3/i5/i7"},
    {0xE00B06A0, "Core i3/i5/i7/i9/Core 3/5/7"},
    {0xC00B06A0, "Processor U300"},
    {0xE00A06A0, "Core Ultra"},
    {0xE00C0660, "Core Ultra"},
    {0xE00C0650, "Core Ultra"},
    {0xE00B0650, "Core Ultra"},
    {0xE00B06D0, "Core Ultra"},
    {0xE00C06C0, "Core Ultra"},
    {0xE00D0650, "Core 3/5/7"},
    {0xE00D0670, "Core 5/7/9"},
    {0x600606A0, "Xeon"},
    {0x400606C0, "Xeon D"},
    {0x600606C0, "Xeon D"},
    {0x600806F0, "Xeon"},
    {0x600C06F0, "Xeon"},
    {0xE00C06F0, "Xeon"},
    {0x600A06D0, "Xeon 6"},
    {0x600A06E0, "Xeon 6 SoC"},
    {0x600A06F0, "Xeon 6"},
    {0x600D06D0, "Xeon 6+"},
    // Family 5 model 9.
    {0x00000590, "Quark"},
}};

static_assert(has_no_fallback_row(kIntelShortRecentRows));
static_assert(keys_are_distinct(kIntelShortRecentRows));
static_assert(any_stepping_rows_name_a_die(kIntelShortRecentRows));
static_assert(texts_are_printable_and_fit(kIntelShortRecentRows));

}  // namespace

ModelTable intel_short_recent_table() {
  return kIntelShortRecentRows;
}

}  // namespace tavrik
