// Pieces that several report forms share: the vendor name, the name text,
// the signature, the cache texts with the L2 count, the rounded speed, the
// clock's failure lines and the flag writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/run_context.h"
#include "detect/clock.h"
#include "model/microarchitecture.h"
#include "model/model.h"

namespace tavrik {

// The processor's name text: the name string from its first non-space
// character, or for an older Intel processor without name string the legacy
// name of its brand index. `present` is false when there is none at all (the
// standard report then writes no name line); a present text may be empty.
struct NameText {
  bool present = false;
  const char* text = "";
  size_t length = 0;  // the text need not end in a NUL
};
NameText processor_name_text(const ProcessorState& state);

// The legacy brand-index name; empty for a value without a name.
const char* legacy_brand_name(uint8_t brand_index);

// The value's lowest `digits` hexadecimal digits, upper case, without "0x".
std::string upper_hex(uint64_t value, int digits);

// The six hexadecimal digits of the signature, upper case: bits 20-23,
// 16-19, 0-15; signature_text writes them.
std::string signature_digits(const ProcessorState& state);
void signature_text(RunContext& ctx);

// "Yes" or "No", then CR LF.
void write_yes_no(RunContext& ctx, bool flag);

// "1" or "0", without line end.
void write_one_zero(RunContext& ctx, bool flag);

// How many L2 caches one physical processor has, from the core count by
// vendor and signature; never 0.
uint32_t l2_count(const ProcessorState& state);

// What a cache line says: "Unknown", "None", or sizes, each with its count
// in front ("N x SIZE KB") or alone ("SIZE KB"). A machine whose cores
// differ has several groups, which the text joins with " + ".
enum class CacheSize : uint8_t { unknown, none, sized };
struct CacheLine {
  CacheSize size = CacheSize::unknown;
  bool counted = false;  // the sizes are written with their counts
  CacheGroups groups;    // when sized: one group, or one per kind and size
};
CacheLine l1_line(const ProcessorState& state);
CacheLine l2_line(const ProcessorState& state);
CacheLine l3_line(const ProcessorState& state);

// Whether the verbose report has an L3 line: a known L2 and a signature
// from 0x6E0 on.
bool has_l3_line(const ProcessorState& state);

void write_cache_line(RunContext& ctx, const CacheLine& line);

// The cache texts of the standard report's cache lines and the XML elements:
// "Unknown", "None", "[N x ]SIZE KB".
void write_l1_text(RunContext& ctx);
void write_l2_text(RunContext& ctx);
void write_l3_text(RunContext& ctx);

// The line that a failed clock measurement leaves: written at the current
// output position, with its CR LF. Returns whether it wrote one (only a
// failure does). The XML report writes none.
bool write_clock_failure(RunContext& ctx, ClockOutcome outcome);

// The speed in whole MHz, rounded by the tenths digit (halves up). Worked out
// in 32 bits, so 65535.5 MHz gives 65536.
uint32_t whole_mhz(const ProcessorState& state);

// The text a report writes in front of the model text; empty for a vendor
// that is not recognised.
const char* vendor_display_name(const ProcessorState& state, NameForm form);

// The long display name without its trailing space: "AMD"; empty for a
// vendor that is not recognised or has no name.
std::string vendor_name(const ProcessorState& state);

// The vendor name and the model text of the form, or "Unknown" for a vendor
// that is not recognised. No line end.
void write_vendor_and_model(RunContext& ctx, NameForm form);

// A core kind as the reports name it: "performance", "efficient",
// "low-power efficient".
const char* core_kind_name(CoreKind kind);

// "Processors surveyed": the survey's count of the operating system's.
std::string survey_text(const ProcessorState& state);

// "Core kinds": each kind's cores and threads joined by " + ", or "N cores
// of one kind (T threads)", or "Unknown" after an incomplete survey.
std::string core_kinds_text(const ProcessorState& state);

// The core designs the machine has: those of the kinds a complete survey
// counted (a machine of one kind: its kind's design, else the performance
// one), or every kind of the row after an incomplete survey. One design is
// a machine of one kind ("uniform").
struct PrintedCore {
  CoreKind kind;
  CoreDesign design;
};
std::vector<PrintedCore> printed_cores(const ProcessorState& state, const Microarchitecture& row);

// The row of the record's processor, or nullptr.
const Microarchitecture* record_microarchitecture(const ProcessorState& state);

// "Alder Lake-P: Golden Cove + Gracemont, Intel 7", each design with its
// own process where they differ; "Unknown" for a processor the table lacks.
std::string microarchitecture_text(const ProcessorState& state);

// Where a long value of the extended report's lines may break: at a blank
// (outside parentheses, so that "(8 threads)" stays whole), or only after
// the "+" of " + ", so that no item of a sum is split.
enum class BreakAt : uint8_t { blank, plus };

// A line in the verbose report's label style (a blank, the label padded to
// 20 characters, ": ") with its value, broken within 79 columns before the
// last break that fits; continuation lines are indented 23 blanks. Ends
// with CR LF.
void write_wrapped_line(RunContext& ctx, const char* label, const std::string& value, BreakAt at);

}  // namespace tavrik
