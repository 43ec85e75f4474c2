// The feature table, and the flag and line rules its rows name.
#include "facts/report_features.h"

#include <algorithm>
#include <array>

namespace tavrik {

namespace {

// From signature 0x6D8 on, the feature list leaves out the virtual-mode line
// and adds Hyper-Threading, Execute Disable, 64-bit and virtualization.
constexpr uint32_t kLaterFeatureListFrom = 0x6D8;

constexpr std::array<Feature, kReportFeatureCount> kFeatures = {{
    {.bit = flag::kFpu,
     .label = "Floating-Point Unit on chip  ",
     .line_rule = FeatureLineRule::always},
    {.bit = flag::kVme,
     .label = "Virtual Mode Extensions      ",
     .line_rule = FeatureLineRule::before_6d8},
    {.bit = flag::kTsc,
     .label = "Time Stamp Counter           ",
     .line_rule = FeatureLineRule::always},
    {.bit = flag::kSerialNumber,
     .label = "CPU Serial Number Enabled    ",
     .line_rule = FeatureLineRule::serial_number},
    {.bit = flag::kEist,
     .label = "Enhanced SpeedStep Technology",
     .line_rule = FeatureLineRule::intel},
    {.source = FlagSource::power_management,
     .label = "Cool'n'Quiet support         ",
     .line_rule = FeatureLineRule::amd_power_leaf},
    {.source = FlagSource::hyper_threading,
     .label = "Hyper-Threading Technology   ",
     .line_rule = FeatureLineRule::from_6d8,
     .xml_tag = "htt"},
    {.bit = flag::kExecuteDisable,
     .label = "Execute Disable protection   ",
     .line_rule = FeatureLineRule::from_6d8,
     .xml_tag = "xd"},
    {.bit = flag::kLm,
     .label = "64-bit support               ",
     .line_rule = FeatureLineRule::from_6d8,
     .xml_tag = "_64bit"},
    {.source = FlagSource::virtualization,
     .label = "Virtualization Technology    ",
     .line_rule = FeatureLineRule::from_6d8_vt_vendor,
     .xml_tag = "vt",
     .ends_xml_line = true},
    {.bit = flag::kMmx,
     .extension = "MMX",
     .extension_rule = ExtensionRule::first_line,
     .opens_line = true,
     .xml_tag = "mmx"},
    {.bit = flag::k3dNow,
     .extension = ", 3DNow!",
     .extension_rule = ExtensionRule::first_line,
     .xml_tag = "_3dnow"},
    {.bit = flag::kSse,
     .extension = ", SSE",
     .extension_rule = ExtensionRule::first_line,
     .opens_line = true,
     .xml_tag = "sse"},
    {.bit = flag::kSse2,
     .extension = ", SSE2",
     .extension_rule = ExtensionRule::under_sse,
     .opens_line = true,
     .xml_tag = "sse2"},
    {.bit = flag::kPni,
     .extension = ", SSE3",
     .extension_rule = ExtensionRule::under_sse2,
     .xml_tag = "sse3",
     .ends_xml_line = true},
    {.bit = flag::kSsse3,
     .extension = ", SSSE3",
     .extension_rule = ExtensionRule::under_sse2,
     .xml_tag = "ssse3"},
    {.bit = flag::kSse41,
     .extension = ", SSE4.1",
     .extension_rule = ExtensionRule::under_sse2,
     .xml_tag = "sse41"},
    {.bit = flag::kSse42,
     .extension = ", SSE4.2",
     .extension_rule = ExtensionRule::under_sse2,
     .xml_tag = "sse42"},
    {.bit = flag::kSse4a,
     .extension = ", SSE4A",
     .extension_rule = ExtensionRule::under_sse2_amd,
     .xml_tag = "sse4a",
     .ends_xml_line = true},
    {.bit = flag::kAes,
     .extension = " AES",
     .extension_rule = ExtensionRule::second_line,
     .opens_second_line = true,
     .xml_tag = "aes"},
    {.bit = flag::kAvx,
     .extension = ", AVX",
     .extension_rule = ExtensionRule::second_line,
     .opens_second_line = true,
     .xml_tag = "avx"},
    {.bit = flag::kAvx2,
     .extension = ", AVX2",
     .extension_rule = ExtensionRule::second_line,
     .xml_tag = "avx2"},
    {.bit = flag::kF16c,
     .extension = ", F16C",
     .extension_rule = ExtensionRule::second_line,
     .opens_second_line = true,
     .xml_tag = "f16c"},
    {.bit = flag::kFma,
     .extension = ", FMA3",
     .extension_rule = ExtensionRule::second_line,
     .xml_tag = "fma3",
     .ends_xml_line = true},
    {.bit = flag::kFma4,
     .extension = ", FMA4",
     .extension_rule = ExtensionRule::second_line,
     .xml_tag = "fma4"},
    {.bit = flag::kXop,
     .extension = ", XOP",
     .extension_rule = ExtensionRule::second_line,
     .xml_tag = "xop"},
    {.bit = flag::kSha,
     .extension = ", SHA",
     .extension_rule = ExtensionRule::second_line,
     .xml_tag = "sha",
     .ends_xml_line = true},
}};

static_assert(kFeatures[kPowerManagementFeature].source == FlagSource::power_management &&
                  std::ranges::count(kFeatures, FlagSource::power_management, &Feature::source) ==
                      1,
              "kPowerManagementFeature is the one row that reads leaf 0x80000007");

// The vendors with a virtualization bit: VMX, or SVM on AMD's processors.
bool has_virtualization(VendorId vendor) {
  return vendor_rules(vendor).virtualization != VirtualizationBit::none;
}

bool virtualization_flag(const ProcessorState& s) {
  switch (vendor_rules(s.vendor).virtualization) {
    case VirtualizationBit::vmx:
      return has_flag(s, flag::kVmx);
    case VirtualizationBit::svm:
      return has_flag(s, flag::kSvm);
    case VirtualizationBit::none:
      break;
  }
  return false;
}

// The serial number of the Pentium III generation: not on a Celeron or other
// class 8 and above, nor on the models 9 and 0xD (Pentium M).
bool serial_number_generation(const ProcessorState& s) {
  const uint32_t sign = masked_signature_no_stepping(s);
  return vendor_rules(s.vendor).intel_lines && (s.cpuid_sign >> 31) == 0 && sign >= 0x670 &&
         sign < 0x6E0 && sign != 0x690 && sign != 0x6D0;
}

}  // namespace

std::span<const Feature> feature_table() {
  return kFeatures;
}

bool feature_flag(const ProcessorState& s, const Feature& feature, const CpuidRegs& power) {
  switch (feature.source) {
    case FlagSource::cpuid_bit:
      return has_flag(s, feature.bit);
    case FlagSource::hyper_threading:
      return (s.htt & 1) != 0;
    case FlagSource::virtualization:
      return virtualization_flag(s);
    case FlagSource::power_management:
      return bit_set(power, flag::kFidControl) || bit_set(power, flag::kVidControl) ||
             bit_set(power, flag::kHardwarePstate);
  }
  return false;
}

bool shows_feature_line(const ProcessorState& s, const Feature& feature) {
  const bool later_list = masked_signature(s) >= kLaterFeatureListFrom;
  switch (feature.line_rule) {
    case FeatureLineRule::none:
      return false;
    case FeatureLineRule::always:
      return true;
    case FeatureLineRule::before_6d8:
      return !later_list;
    case FeatureLineRule::serial_number:
      return serial_number_generation(s);
    case FeatureLineRule::intel:
      return vendor_rules(s.vendor).intel_lines;
    case FeatureLineRule::amd_power_leaf:
      return vendor_rules(s.vendor).amd_lines && s.max_ext_leaf >= 0x80000007;
    case FeatureLineRule::from_6d8:
      return later_list;
    case FeatureLineRule::from_6d8_vt_vendor:
      return later_list && has_virtualization(s.vendor);
  }
  return false;
}

bool shows_extension(const ProcessorState& s, const Feature& feature, bool flag) {
  const bool sse = has_flag(s, flag::kSse);
  const bool sse2 = has_flag(s, flag::kSse2);
  switch (feature.extension_rule) {
    case ExtensionRule::none:
      return false;
    case ExtensionRule::first_line:
    case ExtensionRule::second_line:
      return flag;
    case ExtensionRule::under_sse:
      return sse && flag;
    case ExtensionRule::under_sse2:
      return sse && sse2 && flag;
    case ExtensionRule::under_sse2_amd:
      return sse && sse2 && vendor_rules(s.vendor).amd_lines && flag;
  }
  return false;
}

}  // namespace tavrik
