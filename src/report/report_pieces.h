// Text shaping that several report forms share: the texts from the
// processor, the cache texts, the clock's failure lines, the vendor and model, the survey,
// core-kind and microarchitecture texts, and the line breaking of the extended report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/console.h"
#include "facts/facts.h"

namespace tavrik {

// "Yes" or "No", then CR LF.
void write_yes_no(Output& out, bool flag);

// "1" or "0", without line end.
void write_one_zero(Output& out, bool flag);

// A cache line's text: "Unknown", "None", or the sizes ("8 x 112 KB + 16 x
// 96 KB" for the groups of a machine whose cores differ).
void write_cache_line(Output& out, const CacheLine& line);

// The line that a failed clock measurement leaves: written at the current
// output position, with its CR LF. Returns whether it wrote one (only a
// failure does). The XML report writes none.
bool write_clock_failure(Output& out, ClockOutcome outcome);

// The vendor name and the model text of the form, or "Unknown" for a vendor
// that is not recognised. No line end.
void write_vendor_and_model(Output& out, const Facts& facts, NameForm form);

// "Frequencies": "base 2900 MHz, maximum 5000 MHz (performance), 3800 MHz
// (efficient), bus 100 MHz", each value with its kind where the kinds'
// values differ, " (from the OS)" after the operating system's; "Unknown".
std::string frequencies_text(const Facts& facts);

// The "CPU-ID Vendor string" line, and the "CPU-ID Name string" line where
// the processor has a name text.
void write_cpuid_string_lines(Output& out, const Facts& facts);

// "Processors surveyed": the processors the survey named of the operating
// system's, and how many of them the OS's records named.
std::string survey_text(const Facts& facts);

// "Core kinds": each kind's cores and threads joined by " + ", or "N cores
// of one kind (T threads)", or "Unknown" after an incomplete survey.
std::string core_kinds_text(const Facts& facts);

// "Core kind CPUs": each kind and its processors, "performance 0-11,
// efficient 12-19", where the kinds differ and the survey named them;
// empty otherwise.
std::string core_kind_cpus_text(const Facts& facts);

// "Alder Lake-P: Golden Cove + Gracemont, Intel 7", each design with its
// own process where they differ; "Unknown" for a processor the table lacks.
std::string microarchitecture_text(const Facts& facts);

// "x86-64 level": the usable level, with the processor's where it is
// higher; "None (a 32-bit processor)" without long mode.
std::string level_text(const Facts& facts);

// "OS-enabled state": the state groups XCR0 enables and XCR0 itself.
std::string os_state_text(const Facts& facts);

// "CPUID flags": the names, separated by blanks; "None" for none.
std::string flag_list_text(const std::vector<const char*>& names);

// "System CPU count": the physical processors, cores and threads.
std::string counts_text(const Facts& facts);

// Where a long value of the extended report's lines may break: at a blank
// (outside parentheses, so that "(8 threads)" stays whole); at every blank;
// only after the "+" of " + ", so that no item of a sum is split; or after
// a comma.
enum class BreakAt : uint8_t { blank, any_blank, plus, comma };

// The extended report's cache lines: one per level and type ("Cache L1
// data", "Cache L2"), each group of caches "N x SIZE KB, W-way, L-byte
// lines, per core" with its kind where the machine's kinds differ, the
// groups joined by " + ". A line breaks after the last " + " that fits, and
// inside a group after the last ", " that fits. None where no cache leaf
// describes a cache.
void write_cache_detail_lines(Output& out, const Facts& facts);

// A line in the verbose report's label style (a blank, the label padded to
// 20 characters, ": ") with its value, broken within 79 columns before the
// last break that fits; continuation lines are indented 23 blanks. Ends
// with CR LF.
void write_wrapped_line(Output& out, const char* label, const std::string& value, BreakAt at);

}  // namespace tavrik
