// The makers the program recognises, one row each: the vendor texts that
// name the maker, the name the reports write before the model text, and the
// rule set that each detection step, the model lookup and the reports follow
// for its processors. Adding a maker is one row here, one row in the model
// tables' registry (model/vendor_tables.cpp) and its tables.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tavrik {

// The value of the record's `vendor` field. The first six are the vendors of
// the original vendor-text table, in its order; `unknown` is a vendor text
// that no row holds.
enum class VendorId : uint8_t {
  unknown = 0,
  intel = 1,
  amd = 2,
  cyrix = 3,
  centaur = 4,  // IDT, VIA and Zhaoxin processors
  rise = 5,
  transmeta = 6,
  hygon = 7,
  dmp = 8,  // DM&P Vortex86
  nsc = 9,  // National Semiconductor Geode
  sis = 10,
  rdc = 11,
  umc = 12,
  nexgen = 13,
  emulator = 14,  // x86 emulation on other processors
};

inline constexpr size_t kVendorCount = 15;

// The long or the short form of a model name: the long form serves the
// standard and XML reports, the short form the short report.
enum class NameForm { long_form, short_form };

// Where the L1, L2 and L3 sizes come from.
enum class CacheRules : uint8_t {
  none,        // no cache rule: every size stays 0
  intel,       // fixed sizes, leaf-2 descriptors, leaf 4
  amd,         // fixed sizes and the extended leaves 0x80000005/6
  cyrix,       // fixed L1 sizes, the extended L2 leaf from 0x650
  centaur,     // fixed L1 sizes, the extended leaves, leaf 4 where present
  rise,        // fixed L1 sizes only
  transmeta,   // the extended leaves
  descriptor,  // leaf-2 descriptors alone, without signature thresholds
  nsc,         // the Cyrix L1 rule of the GX1, the extended leaves later
};

// How many L2 caches one physical processor has, where the survey did not
// count the package's caches: one per core, or by the maker's generations.
enum class L2CountRule : uint8_t {
  per_core,
  intel_pairs,    // the generations whose cores share an L2 in pairs
  amd_modules,    // families 15h (modules of two cores) and 16h (four cores)
  leaf4_sharing,  // the package's logical processors over leaf 4's L2 sharing
};

// Where the sum of the L3 caches that a complete survey saw in the package
// stands for the size of the L3 rule.
enum class PackageL3Rule : uint8_t {
  never,
  // Wherever the L3 rule found a size: leaf 4 describes each cache.
  where_known,
  // From family 17h, where 0x80000006 gives none or more than the sum: it
  // gives the L3 of the whole package, which in a virtual machine is the
  // host's. Family 15h keeps 0x80000006: its 0x8000001D describes an L3
  // shared by one module.
  amd_where_smaller,
};

// How cores, threads and packages are counted from CPUID.
enum class CountRules : uint8_t {
  other,        // nothing from CPUID: each logical processor is a package
  intel,        // leaf 0xB, leaf 4, the HTT flag
  amd,          // leaf 0x80000008 with the 0x8000001D halving, the HTT flag
  centaur,      // Intel's rules where leaf 4 is present, else none
  one_package,  // every logical processor is a core of one package
};

// Which vendor's product-class refinement runs.
enum class RefineRules : uint8_t { none, intel, amd };

// Where the long lookup stops letting a stepping-0 row answer for other
// steppings.
enum class LookupRules : uint8_t {
  wildcard,  // every row with stepping 0 answers for all steppings
  intel,     // exact keys from 0x650 (the whole key, product class included)
  amd,       // exact keys from family 0Fh; family 5 models 8 and 0xD by stepping groups
  amd_zen,   // exact keys from family 0Fh (a maker with no family-5 processors)
};

// The virtualization flag of the feature lines and the XML `vt` element.
enum class VirtualizationBit : uint8_t { none, vmx, svm };

// The leaves that tell one logical processor's core kind and caches apart in
// the APIC-ID survey.
enum class CoreLeaves : uint8_t {
  none,
  intel,  // leaf 0x1A (core type), leaf 4
  amd,    // leaf 0x80000026 (core type), leaf 0x8000001D
};

// Which half of the 64-bit update-signature register (MSR 0x8B) holds the
// microcode revision, where the operating system states the register rather
// than the revision (Windows).
enum class MicrocodeHalf : uint8_t { unknown, high, low };

struct VendorRules {
  CacheRules caches = CacheRules::none;
  L2CountRule l2_count = L2CountRule::per_core;
  PackageL3Rule package_l3 = PackageL3Rule::never;
  CountRules counts = CountRules::other;
  RefineRules refinement = RefineRules::none;
  LookupRules lookup = LookupRules::wildcard;
  CoreLeaves core_leaves = CoreLeaves::none;
  VirtualizationBit virtualization = VirtualizationBit::none;
  // The Intel-only feature lines: SpeedStep and the Pentium III serial
  // number; and the legacy brand-index names of processors without a name
  // string.
  bool intel_lines = false;
  // AMD's power-management line (Cool'n'Quiet), SSE4A in the extension list
  // and the four subleaves of leaf 0x8000001D in the debug dump.
  bool amd_lines = false;
  // Intel's further subleaves of levels 4, 7 and 0xB in the debug dump.
  bool intel_debug_subleaves = false;
  // The Centaur levels 0xC0000000 and up in the debug dump.
  bool centaur_levels = false;
  MicrocodeHalf microcode_half = MicrocodeHalf::unknown;
  // The base family from which the feature flags of leaf 0xC0000001 EDX
  // (PadLock) are read, where leaf 0xC0000000 reaches it; 0: never. A
  // WinChip's leaf means something else.
  uint8_t centaur_flags_family = 0;
};

// How the name before the model text is chosen.
enum class DisplayRule : uint8_t {
  fixed,    // the row's long and short names
  centaur,  // "IDT " below signature 0x600, "Zhaoxin " from base family 7, "VIA " else
};

inline constexpr size_t kMaxVendorTexts = 3;

struct VendorRow {
  VendorId id;
  const char* maker;  // for listings
  // The 12-byte vendor texts of leaf 0 that name the maker; unused entries
  // are null.
  std::array<const char*, kMaxVendorTexts> texts;
  const char* long_name;   // written before the long model text
  const char* short_name;  // written before the short model text
  DisplayRule display;
  VendorRules rules;
};

// Every row, in the order of VendorId; row 0 is the unrecognised vendor.
const std::array<VendorRow, kVendorCount>& vendor_rows();

// The row of a vendor.
const VendorRow& vendor_row(VendorId vendor);

inline const VendorRules& vendor_rules(VendorId vendor) {
  return vendor_row(vendor).rules;
}

// Whether a row names the vendor (any vendor but `unknown`).
constexpr bool is_recognised(VendorId vendor) {
  return vendor != VendorId::unknown;
}

// The vendor that a 12-byte vendor text names: the six texts of the original
// table first, then the others; an exact match, letter case significant.
VendorId vendor_of_text(const char* text12);

// The name a report writes before the model text of the form; empty for a
// vendor that is not recognised. `cpuid_sign` is the whole signature word
// (Centaur's name depends on it).
const char* vendor_display_name(VendorId vendor, uint32_t cpuid_sign, NameForm form);

}  // namespace tavrik
