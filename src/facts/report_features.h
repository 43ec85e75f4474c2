// The one table of the processor features that the reports show: the
// verbose report's feature lines and instruction-set extensions and the XML
// report's flag elements all walk it, in its order. The facts record holds
// each row's flag and whether its line and extension show; the forms write
// the row's texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/feature_flags.h"
#include "core/processor_state.h"

namespace tavrik {

// Where the flag of a row comes from.
enum class FlagSource : uint8_t {
  cpuid_bit,         // the row's bit of the record
  hyper_threading,   // the record's Hyper-Threading flag (the topology's verdict)
  virtualization,    // the vendor's virtualization bit: VMX, or SVM on AMD
  power_management,  // leaf 0x80000007 EDX: frequency, voltage or P-state control
};

// When the verbose report writes the row's feature line.
enum class FeatureLineRule : uint8_t {
  none,                // the row has no feature line
  always,              // every processor
  before_6d8,          // masked signature below 0x6D8
  serial_number,       // the Intel Pentium III generation, not a Celeron
  intel,               // Intel processors
  amd_power_leaf,      // AMD processors with leaf 0x80000007
  from_6d8,            // masked signature 0x6D8 and above
  from_6d8_vt_vendor,  // from 0x6D8, on the vendors with virtualization
};

// Where the row stands in the instruction-set extensions.
enum class ExtensionRule : uint8_t {
  none,            // not an extension
  first_line,      // on the first line, whenever its flag is set
  under_sse,       // on the first line, with SSE
  under_sse2,      // on the first line, with SSE and SSE2
  under_sse2_amd,  // the same, on AMD processors only
  second_line,     // on the second line, which only AES, AVX or F16C opens
};

struct Feature {
  FlagSource source = FlagSource::cpuid_bit;
  FeatureFlag bit = {};         // for FlagSource::cpuid_bit
  const char* label = nullptr;  // the feature line's label, up to its colon
  FeatureLineRule line_rule = FeatureLineRule::none;
  const char* extension = nullptr;  // the extension's text with its separator
  ExtensionRule extension_rule = ExtensionRule::none;
  bool opens_line = false;  // an extension that makes the line more than "None"
  bool opens_second_line = false;
  const char* xml_tag = nullptr;  // the XML element, or none
  bool ends_xml_line = false;     // the last element of its XML line
};

inline constexpr size_t kReportFeatureCount = 27;
// The one row whose flag reads leaf 0x80000007 (the Cool'n'Quiet line).
inline constexpr size_t kPowerManagementFeature = 5;
std::span<const Feature> feature_table();

// Whether the row's flag is set on this processor; the power-management row
// reads `power_leaf`, leaf 0x80000007 as read where its line shows.
bool feature_flag(const ProcessorState& state, const Feature& feature, const CpuidRegs& power_leaf);

// Whether the verbose report writes the row's feature line.
bool shows_feature_line(const ProcessorState& state, const Feature& feature);

// Whether the instruction-set extensions list the row, given its flag: by
// the row's rule, SSE and SSE2, and the vendor.
bool shows_extension(const ProcessorState& state, const Feature& feature, bool flag);

}  // namespace tavrik
