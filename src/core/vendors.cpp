// The rows of the recognised makers.
#include "core/vendors.h"

#include <cstring>

namespace tavrik {

namespace {

constexpr VendorRules kIntelRules{
    .caches = CacheRules::intel,
    .l2_count = L2CountRule::intel_pairs,
    .package_l3 = PackageL3Rule::where_known,
    .counts = CountRules::intel,
    .refinement = RefineRules::intel,
    .lookup = LookupRules::intel,
    .core_leaves = CoreLeaves::intel,
    .virtualization = VirtualizationBit::vmx,
    .intel_lines = true,
    .intel_debug_subleaves = true,
    .microcode_half = MicrocodeHalf::high,
};

constexpr VendorRules kAmdRules{
    .caches = CacheRules::amd,
    .l2_count = L2CountRule::amd_modules,
    .package_l3 = PackageL3Rule::amd_where_smaller,
    .counts = CountRules::amd,
    .refinement = RefineRules::amd,
    .lookup = LookupRules::amd,
    .core_leaves = CoreLeaves::amd,
    .virtualization = VirtualizationBit::svm,
    .amd_lines = true,
    .microcode_half = MicrocodeHalf::low,
};

// AMD's rules in every step but refinement (the product class stays 0); the
// lookup has no family-5 stepping groups, since there are no such processors.
constexpr VendorRules hygon_rules() {
  VendorRules rules = kAmdRules;
  rules.refinement = RefineRules::none;
  rules.lookup = LookupRules::amd_zen;
  return rules;
}
constexpr VendorRules kHygonRules = hygon_rules();

constexpr VendorRules kCentaurRules{
    .caches = CacheRules::centaur,
    .l2_count = L2CountRule::leaf4_sharing,
    .package_l3 = PackageL3Rule::where_known,
    .counts = CountRules::centaur,
    .core_leaves = CoreLeaves::intel,
    .virtualization = VirtualizationBit::vmx,
    .centaur_levels = true,
    // Linux's rule (arch/x86/kernel/cpu/centaur.c, zhaoxin.c): Centaur from
    // family 6, and Zhaoxin, whose processors are family 6 and 7.
    .centaur_flags_family = 6,
};

// Caches from the leaf-2 descriptors, every logical processor a core of one
// package: the system-on-chip makers and the emulators, whose leaves describe
// no topology that the other rules could read.
constexpr VendorRules kDescriptorOnePackageRules{
    .caches = CacheRules::descriptor,
    .counts = CountRules::one_package,
};

// Named, and nothing more: no cache or count rule.
constexpr VendorRules kNameOnlyRules{};

constexpr std::array<VendorRow, kVendorCount> kRows = {{
    {VendorId::unknown, "", {}, "", "", DisplayRule::fixed, kNameOnlyRules},
    {VendorId::intel,
     "Intel",
     {"GenuineIntel"},
     "Intel ",
     "Intel ",
     DisplayRule::fixed,
     kIntelRules},
    {VendorId::amd, "AMD", {"AuthenticAMD"}, "AMD ", "AMD ", DisplayRule::fixed, kAmdRules},
    // The long Cyrix texts begin with their own space or slash; the short
    // ones carry the vendor name themselves.
    {VendorId::cyrix,
     "Cyrix",
     {"CyrixInstead"},
     "Cyrix",
     "",
     DisplayRule::fixed,
     {.caches = CacheRules::cyrix}},
    // IDT WinChips, VIA processors and Zhaoxin's, which report either text.
    {VendorId::centaur,
     "Centaur",
     {"CentaurHauls", "  Shanghai  "},
     "",
     "",
     DisplayRule::centaur,
     kCentaurRules},
    {VendorId::rise,
     "Rise",
     {"RiseRiseRise"},
     "Rise ",
     "Rise ",
     DisplayRule::fixed,
     {.caches = CacheRules::rise}},
    {VendorId::transmeta,
     "Transmeta",
     {"GenuineTMx86", "TransmetaCPU"},
     "Transmeta ",
     "Transmeta ",
     DisplayRule::fixed,
     {.caches = CacheRules::transmeta}},
    {VendorId::hygon,
     "Hygon",
     {"HygonGenuine"},
     "Hygon ",
     "Hygon ",
     DisplayRule::fixed,
     kHygonRules},
    {VendorId::dmp,
     "DM&P",
     {"Vortex86 SoC"},
     "DM&P ",
     "DM&P ",
     DisplayRule::fixed,
     kDescriptorOnePackageRules},
    {VendorId::nsc,
     "NSC",
     {"Geode by NSC"},
     "NSC ",
     "NSC ",
     DisplayRule::fixed,
     {.caches = CacheRules::nsc}},
    {VendorId::sis, "SiS", {"SiS SiS SiS "}, "SiS ", "SiS ", DisplayRule::fixed, kNameOnlyRules},
    {VendorId::rdc, "RDC", {"Genuine  RDC"}, "RDC ", "RDC ", DisplayRule::fixed, kNameOnlyRules},
    {VendorId::umc, "UMC", {"UMC UMC UMC "}, "UMC ", "UMC ", DisplayRule::fixed, kNameOnlyRules},
    {VendorId::nexgen,
     "NexGen",
     {"NexGenDriven"},
     "NexGen ",
     "NexGen ",
     DisplayRule::fixed,
     kNameOnlyRules},
    // Windows on ARM, Windows' own x86 emulator and Apple's Rosetta 2: the
    // model table names the emulator, so no vendor name stands before it.
    {VendorId::emulator,
     "x86 emulator",
     {"Virtual CPU ", "MicrosoftXTA", "VirtualApple"},
     "",
     "",
     DisplayRule::fixed,
     kDescriptorOnePackageRules},
}};

constexpr size_t text_length(const char* text) {
  size_t n = 0;
  while (text[n] != '\0') {
    ++n;
  }
  return n;
}

constexpr bool same_text(const char* a, const char* b) {
  for (size_t i = 0;; ++i) {
    if (a[i] != b[i]) {
      return false;
    }
    if (a[i] == '\0') {
      return true;
    }
  }
}

// Row i is the row of VendorId i, every recognised vendor has a text, every
// text has 12 bytes, and no text names two makers.
constexpr bool rows_are_well_formed() {
  for (size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<size_t>(kRows[i].id) != i) {
      return false;
    }
    if (is_recognised(kRows[i].id) != (kRows[i].texts[0] != nullptr)) {
      return false;
    }
    for (const char* text : kRows[i].texts) {
      if (text != nullptr && text_length(text) != 12) {
        return false;
      }
    }
  }
  // Texts are told apart by their places: the addresses of two literals are
  // no constants to compare.
  for (size_t i = 0; i < kRows.size(); ++i) {
    for (size_t a = 0; a < kMaxVendorTexts; ++a) {
      for (size_t j = 0; j < kRows.size() && kRows[i].texts[a] != nullptr; ++j) {
        for (size_t b = 0; b < kMaxVendorTexts; ++b) {
          const bool same_place = i == j && a == b;
          if (!same_place && kRows[j].texts[b] != nullptr &&
              same_text(kRows[i].texts[a], kRows[j].texts[b])) {
            return false;
          }
        }
      }
    }
  }
  return true;
}

static_assert(rows_are_well_formed(), "one row per VendorId, in order, with 12-byte texts");

// The original six vendors' texts are searched first, in their order.
static_assert(same_text(kRows[1].texts[0], "GenuineIntel") &&
              same_text(kRows[6].texts[0], "GenuineTMx86"));

constexpr uint32_t kFirstVia = 0x600;
constexpr uint32_t kFirstZhaoxinFamily = 7;

}  // namespace

const std::array<VendorRow, kVendorCount>& vendor_rows() {
  return kRows;
}

const VendorRow& vendor_row(VendorId vendor) {
  const auto index = static_cast<size_t>(vendor);
  return kRows[index < kRows.size() ? index : 0];
}

VendorId vendor_of_text(const char* text12) {
  // First every row's first text (the six original texts come first, in
  // their order), then the further texts of each row.
  for (size_t slot = 0; slot < kMaxVendorTexts; ++slot) {
    for (const VendorRow& row : kRows) {
      const char* text = row.texts[slot];
      if (text != nullptr && std::memcmp(text12, text, 12) == 0) {
        return row.id;
      }
    }
  }
  return VendorId::unknown;
}

const char* vendor_display_name(VendorId vendor, uint32_t cpuid_sign, NameForm form) {
  const VendorRow& row = vendor_row(vendor);
  if (row.display == DisplayRule::centaur) {
    // Family-5 Centaur processors are IDT WinChips, later ones VIA or, from
    // base family 7 on, Zhaoxin. The whole signature word is compared with
    // 0x600, processor-type bits included.
    if (cpuid_sign < kFirstVia) {
      return "IDT ";
    }
    return ((cpuid_sign >> 8) & 0xF) >= kFirstZhaoxinFamily ? "Zhaoxin " : "VIA ";
  }
  return form == NameForm::long_form ? row.long_name : row.short_name;
}

}  // namespace tavrik
