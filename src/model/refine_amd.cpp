// The AMD product-class rules. Family 6 (K7) looks for the PCI device of the
// dual-processor chipset, then at the L2 size and two feature bits; family
// 0Fh decodes the brand ID fields; families 10h to 17h combine the package
// type and five brand bits of leaf 0x80000001 with the core count field of
// leaf 0x80000008, and for some package types a word of the name text.
//
// At most one class is ever written: each rule works out the final class and
// the class bits go from 0 to it in one step. Class 0 means no class.
#include <span>

#include "model/model.h"
#include "model/refine.h"

namespace tavrik {

namespace {

constexpr uint8_t kNoClass = 0;

// The Duron and the Sempron of family 6 have an L2 of exactly 64 KB.
constexpr uint32_t kSmallK7L2 = 0x40;

// The core count field of leaf 0x80000008 (cores, in family 17h threads,
// less one).
uint32_t core_count_field(RunContext& ctx) {
  return ctx.platform.cpuid(0x80000008, 0).ecx & 0xFF;
}

uint32_t package_type(const ProcessorState& s) {
  return s.ext1().ebx >> 28;
}

// The brand selector 0xHHLL: HH the five brand bits 11-15 of leaf
// 0x80000001 EBX, LL the core count field.
uint32_t brand_selector(const ProcessorState& s, uint32_t n) {
  return ((s.ext1().ebx >> 11) & 0x1F) << 8 | n;
}

// Family 6 (K7): Athlon, Athlon XP, Athlon MP, Duron, Sempron.
uint32_t k7_class(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  if (ctx.platform.registry_key_opens(kAthlonMpKey1) ||
      ctx.platform.registry_key_opens(kAthlonMpKey2)) {
    return 0xC;
  }
  const uint32_t m = s.cpuid_sign & 0x0FF0;
  if (m == 0x0660) {
    return s.l2_kb == kSmallK7L2 ? 8 : kNoClass;
  }
  if (m < 0x0680) {
    return kNoClass;
  }
  if (s.l2_kb == kSmallK7L2) {
    return 8;
  }
  if (!has_flag(s, flag::kMpCapable)) {
    return kNoClass;
  }
  // A processor with frequency-ID or voltage-ID control is a mobile part.
  const CpuidRegs power = ctx.platform.cpuid(0x80000007, 0);
  if (bit_set(power, flag::kFidControl) || bit_set(power, flag::kVidControl)) {
    return kNoClass;
  }
  return 4;
}

// The brand-table-index rule of family 0Fh, extended models 0 to 3: ranges
// of the index and their class.
struct IndexRange {
  uint8_t first;
  uint8_t last;
  uint8_t product_class;
};

constexpr IndexRange kK8BrandIndexClasses[] = {
    {.first = 0x0A, .last = 0x0B, .product_class = 3},
    {.first = 0x0C, .last = 0x17, .product_class = 6},
    {.first = 0x1D, .last = 0x1E, .product_class = 2},
    {.first = 0x21, .last = 0x23, .product_class = 4},
    {.first = 0x26, .last = 0x26, .product_class = 4},
    {.first = 0x29, .last = 0x3D, .product_class = 6},
};

uint32_t k8_class_by_brand_table_index(const ProcessorState& s) {
  const uint32_t index =
      s.brand_index != 0 ? ((s.brand_index >> 5) & 7u) * 4 : (s.ext1().ebx >> 6) & 0x3F;
  for (const IndexRange& row : kK8BrandIndexClasses) {
    if (index >= row.first && index <= row.last) {
      return row.product_class;
    }
  }
  return kNoClass;
}

// The brand-number rule of family 0Fh, extended model 4 and up: a brand
// number, the values of the model's low two bits it holds for (bit m set
// for value m) and its class.
struct BrandNumberRow {
  uint16_t brand;
  uint8_t models;
  uint8_t product_class;
};

constexpr uint8_t kAnyModel = 0xF;
constexpr uint8_t kModel0 = 0x1;
constexpr uint8_t kModel1 = 0x2;
constexpr uint8_t kModels1To3 = 0xE;

constexpr BrandNumberRow kK8BrandNumberClasses[] = {
    {.brand = 0x029, .models = kAnyModel, .product_class = 4},
    {.brand = 0x032, .models = kAnyModel, .product_class = 4},
    {.brand = 0x033, .models = kAnyModel, .product_class = 4},
    {.brand = 0x034, .models = kAnyModel, .product_class = 4},
    {.brand = 0x039, .models = kAnyModel, .product_class = 4},
    {.brand = 0x061, .models = kAnyModel, .product_class = 4},
    {.brand = 0x10A, .models = kAnyModel, .product_class = 4},
    {.brand = 0x138, .models = kAnyModel, .product_class = 4},
    {.brand = 0x049, .models = kAnyModel, .product_class = 1},
    {.brand = 0x060, .models = kAnyModel, .product_class = 1},
    {.brand = 0x058, .models = kAnyModel, .product_class = 3},
    {.brand = 0x00E, .models = kModel0, .product_class = 4},
    {.brand = 0x01B, .models = kModel0, .product_class = 4},
    {.brand = 0x01E, .models = kModel0, .product_class = 4},
    {.brand = 0x021, .models = kModel0, .product_class = 4},
    {.brand = 0x118, .models = kModel0, .product_class = 4},
    {.brand = 0x00B, .models = kModels1To3, .product_class = 6},
    {.brand = 0x00D, .models = kModels1To3, .product_class = 6},
    {.brand = 0x00E, .models = kModels1To3, .product_class = 6},
    {.brand = 0x001, .models = kModel1, .product_class = 6},
    {.brand = 0x003, .models = kModel1, .product_class = 6},
    {.brand = 0x009, .models = kModel1, .product_class = 6},
    {.brand = 0x021, .models = kModel1, .product_class = 6},
    {.brand = 0x023, .models = kModel1, .product_class = 6},
    {.brand = 0x025, .models = kModel1, .product_class = 6},
    {.brand = 0x026, .models = kModel1, .product_class = 6},
};

uint32_t k8_class_by_brand_number(const ProcessorState& s) {
  const uint32_t brand = (s.ext1().ebx & 0x7FFF) >> 6;
  const uint32_t model_bit = 1u << ((s.cpuid_sign >> 4) & 3);
  for (const BrandNumberRow& row : kK8BrandNumberClasses) {
    if (row.brand == brand && (row.models & model_bit) != 0) {
      return row.product_class;
    }
  }
  return kNoClass;
}

// The package-type rules of families 10h to 17h. A row holds for its package
// type when the brand selector 0xHHLL, masked, equals its key, and the name
// text holds its word (when it has one). The first row that holds gives the
// class; a row of class 0 ends the search with no class.
constexpr uint16_t kWholeSelector = 0xFFFF;
constexpr uint16_t kCoreCountField = 0x00FF;  // the brand bits do not count
constexpr uint16_t kAnySelector = 0;

struct PackageRow {
  uint8_t package;
  uint16_t mask = kWholeSelector;
  uint16_t key = 0;
  const char* word = nullptr;
  uint8_t product_class = kNoClass;
};

// Family 10h.
constexpr PackageRow kFamily10hClasses[] = {
    {.package = 0, .key = 0x0005, .product_class = 7},
    {.package = 0, .key = 0x0105, .product_class = 7},
    {.package = 0, .mask = kAnySelector, .product_class = 6},
    {.package = 1, .key = 0x0200, .product_class = 4},
    {.package = 1, .key = 0x0C01, .product_class = 4},
    {.package = 1, .key = 0x0003, .product_class = 6},
    {.package = 1, .key = 0x0702, .product_class = 0xA},
    {.package = 1, .key = 0x0A02, .product_class = 0xA},
    {.package = 1, .key = 0x0A03, .product_class = 0xB},
    {.package = 1, .key = 0x0F03, .product_class = 0xB},
    {.package = 1, .key = 0x0701, .product_class = 0xC},
    {.package = 1, .key = 0x0A01, .product_class = 0xC},
    {.package = 1, .key = 0x0B01, .product_class = 0xC},
    {.package = 1, .key = 0x0002, .product_class = 0xD},
    {.package = 1, .key = 0x0302, .product_class = 0xD},
    {.package = 1, .key = 0x0402, .product_class = 0xD},
    {.package = 1, .key = 0x0802, .product_class = 0xD},
    {.package = 1, .key = 0x0203, .product_class = 0xE},
    {.package = 1, .key = 0x0303, .product_class = 0xE},
    {.package = 1, .key = 0x0403, .product_class = 0xE},
    {.package = 1, .key = 0x0703, .product_class = 0xE},
    {.package = 1, .key = 0x0803, .product_class = 0xE},
    {.package = 1, .key = 0x1203, .product_class = 0xE},
    {.package = 1, .key = 0x1303, .product_class = 0xE},
    {.package = 1, .key = 0x1403, .product_class = 0xE},
    {.package = 1, .key = 0x0005, .product_class = 0xF},
    {.package = 2, .key = 0x0201, .product_class = 2},
    {.package = 2, .key = 0x0401, .product_class = 2},
    {.package = 2, .key = 0x0801, .product_class = 2},
    {.package = 2, .key = 0x0001, .product_class = 3},
    {.package = 2, .key = 0x0101, .product_class = 3},
    {.package = 2, .key = 0x0301, .product_class = 3},
    {.package = 2, .key = 0x0701, .product_class = 3},
    {.package = 2, .key = 0x0000, .product_class = 4},
    {.package = 2, .key = 0x0100, .product_class = 5},
    {.package = 2, .key = 0x0501, .product_class = 0xC},
    {.package = 2, .key = 0x0601, .product_class = 0xC},
    {.package = 2, .key = 0x0202, .product_class = 0xD},
    {.package = 2, .key = 0x0302, .product_class = 0xD},
    {.package = 2, .key = 0x0103, .product_class = 0xE},
    {.package = 2, .key = 0x0203, .product_class = 0xE},
    {.package = 2, .key = 0x0303, .product_class = 0xE},
    {.package = 3, .mask = kAnySelector, .product_class = 7},
    {.package = 4, .key = 0x0100, .product_class = 1},
    {.package = 4, .key = 0x0300, .product_class = 1},
    {.package = 4, .key = 0x0201, .product_class = 1},
    {.package = 4, .key = 0x0501, .product_class = 1},
    {.package = 4, .key = 0x0101, .product_class = 3},
    {.package = 4, .key = 0x0401, .product_class = 3},
    {.package = 4, .key = 0x0200, .product_class = 5},
    {.package = 4, .key = 0x0301, .product_class = 5},
    {.package = 5, .mask = kCoreCountField, .key = 3, .product_class = 6},
    {.package = 5, .mask = kCoreCountField, .key = 5, .product_class = 7},
};

// Family 11h.
constexpr PackageRow kFamily11hClasses[] = {
    {.package = 2, .key = 0x0001, .product_class = 3},
    {.package = 2, .key = 0x0101, .product_class = 3},
    {.package = 2, .key = 0x0201, .product_class = kNoClass},
    {.package = 2, .mask = kAnySelector, .product_class = 4},
};

// Families 12h and 13h.
constexpr PackageRow kFamily12h13hClasses[] = {
    {.package = 1, .key = 0x0301, .product_class = 1},
    {.package = 1, .key = 0x0501, .product_class = 1},
    {.package = 1, .key = 0x0103, .product_class = 3},
    {.package = 1, .key = 0x0303, .product_class = 3},
    {.package = 2, .key = 0x0C01, .product_class = 4},
    {.package = 2, .key = 0x0D03, .product_class = 0xB},
    {.package = 2, .key = 0x0101, .product_class = 0xC},
    {.package = 2, .key = 0x0201, .product_class = 0xC},
    {.package = 2, .key = 0x0501, .product_class = 0xC},
    {.package = 2, .key = 0x0502, .product_class = 0xD},
    {.package = 2, .key = 0x0503, .product_class = 0xE},
    {.package = 2, .key = 0x0603, .product_class = 0xE},
};

// Family 14h.
constexpr PackageRow kFamily14hClasses[] = {
    {.package = 0, .key = 0x0200, .product_class = 1},
    {.package = 0, .key = 0x0101, .product_class = 2},
    {.package = 0, .key = 0x0201, .product_class = 3},
    {.package = 0, .key = 0x0501, .product_class = 4},
    {.package = 0, .key = 0x0601, .product_class = 4},
    {.package = 0, .key = 0x0701, .product_class = 4},
};

// Family 15h below model 30h; the brand bits do not count.
constexpr PackageRow kFamily15hClasses[] = {
    {.package = 0, .mask = kCoreCountField, .key = 1, .product_class = 0xB},
    {.package = 0, .mask = kCoreCountField, .key = 3, .product_class = 0xC},
    {.package = 1, .mask = kAnySelector, .word = "Opteron", .product_class = 5},
    {.package = 1, .mask = kCoreCountField, .key = 1, .product_class = 0xB},
    {.package = 1, .mask = kCoreCountField, .key = 3, .product_class = 0xC},
    {.package = 1, .mask = kCoreCountField, .key = 5, .product_class = 0xD},
    {.package = 1, .mask = kCoreCountField, .key = 7, .product_class = 0xE},
    {.package = 2, .mask = kAnySelector, .word = "Sempron", .product_class = 4},
    {.package = 2, .mask = kAnySelector, .word = "Athlon", .product_class = kNoClass},
    {.package = 2, .mask = kCoreCountField, .key = 1, .product_class = 0xD},
    {.package = 2, .mask = kCoreCountField, .key = 3, .product_class = 0xE},
    {.package = 3, .mask = kCoreCountField, .key = 3, .product_class = 7},
    {.package = 3, .mask = kCoreCountField, .key = 7, .product_class = 7},
    {.package = 3, .mask = kCoreCountField, .key = 0xB, .product_class = 7},
    {.package = 3, .mask = kCoreCountField, .key = 0xF, .product_class = 7},
    {.package = 5, .mask = kCoreCountField, .key = 5, .product_class = 6},
    {.package = 5, .mask = kCoreCountField, .key = 7, .product_class = 6},
};

// Family 15h from model 30h on.
constexpr PackageRow kFamily15hModel30hClasses[] = {
    {.package = 0, .mask = kCoreCountField, .key = 1, .product_class = 0xB},
    {.package = 0, .mask = kCoreCountField, .key = 3, .product_class = 0xC},
    {.package = 1, .mask = kAnySelector, .word = "Athlon", .product_class = kNoClass},
    {.package = 1, .mask = kCoreCountField, .key = 1, .product_class = 0xD},
    {.package = 1, .mask = kCoreCountField, .key = 3, .product_class = 0xE},
    {.package = 2, .mask = kAnySelector, .word = "Athlon", .product_class = kNoClass},
    {.package = 2, .mask = kCoreCountField, .key = 1, .product_class = 0xD},
    {.package = 2, .mask = kCoreCountField, .key = 3, .product_class = 0xE},
    {.package = 3, .mask = kAnySelector, .word = "Athlon", .product_class = kNoClass},
    {.package = 3, .mask = kCoreCountField, .key = 1, .product_class = 0xD},
    {.package = 3, .mask = kCoreCountField, .key = 3, .product_class = 0xE},
};

// Family 16h.
constexpr PackageRow kFamily16hClasses[] = {
    {.package = 0, .mask = kAnySelector, .word = "Opteron", .product_class = 5},
    {.package = 0, .mask = kCoreCountField, .key = 1, .product_class = 0xC},
    {.package = 0, .mask = kCoreCountField, .key = 3, .product_class = 0xE},
    {.package = 1, .mask = kCoreCountField, .key = 1, .product_class = 4},
    {.package = 1, .mask = kCoreCountField, .key = 3, .product_class = 0xB},
    {.package = 3, .mask = kCoreCountField, .key = 1, .product_class = 0xD},
    {.package = 3, .mask = kCoreCountField, .key = 3, .product_class = 0xF},
};

// Family 17h; here the core count field counts threads.
constexpr PackageRow kFamily17hClasses[] = {
    {.package = 0, .mask = kAnySelector, .word = "Athlon", .product_class = kNoClass},
    {.package = 0, .mask = kCoreCountField, .key = 3, .product_class = 1},
    {.package = 0, .mask = kCoreCountField, .key = 5, .product_class = 3},
    {.package = 0, .mask = kCoreCountField, .key = 7, .product_class = 2},
    {.package = 0, .mask = kCoreCountField, .key = 0xB, .product_class = 3},
    {.package = 0, .mask = kCoreCountField, .key = 0xF, .product_class = 5},
    {.package = 2, .mask = kAnySelector, .word = "Athlon", .product_class = 4},
    {.package = 2, .mask = kCoreCountField, .key = 3, .product_class = 0xB},
    {.package = 2, .mask = kCoreCountField, .key = 7, .product_class = 0xC},
    {.package = 2, .mask = kCoreCountField, .key = 0xB, .product_class = 0xD},
    {.package = 2, .mask = kCoreCountField, .key = 0xF, .product_class = 0xE},
    {.package = 2, .mask = kCoreCountField, .key = 0x17, .product_class = 0xF},
    {.package = 2, .mask = kCoreCountField, .key = 0x1F, .product_class = 0xF},
    {.package = 7, .mask = kAnySelector, .product_class = 0xF},
};

uint32_t package_class(const ProcessorState& s, std::span<const PackageRow> rows, uint32_t p,
                       uint32_t selector_value) {
  for (const PackageRow& row : rows) {
    if (row.package == p && (selector_value & row.mask) == row.key &&
        (row.word == nullptr || brand_contains(s, row.word))) {
      return row.product_class;
    }
  }
  return kNoClass;
}

// The package-type rows of each family, by the whole signature: the first
// family whose bound the signature is below.
struct FamilyRows {
  uint32_t below;
  std::span<const PackageRow> rows;
};

constexpr FamilyRows kPackageFamilies[] = {
    {0x200F00, kFamily10hClasses},    {0x300F00, kFamily11hClasses},
    {0x500F00, kFamily12h13hClasses}, {0x600F00, kFamily14hClasses},
    {0x630F00, kFamily15hClasses},    {0x700F00, kFamily15hModel30hClasses},
    {0x800F00, kFamily16hClasses},    {0x900F00, kFamily17hClasses},
};

// Family 0Fh and later, chosen by the whole signature.
uint32_t k8_and_later_class(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  const uint32_t v = s.cpuid_sign;
  if (v < 0x40F00) {
    return k8_class_by_brand_table_index(s);
  }
  if (v < 0x100F00) {
    return k8_class_by_brand_number(s);
  }
  if (v >= 0x900F00) {
    return kNoClass;  // family 18h and later
  }
  const uint32_t p = package_type(s);
  const uint32_t selector_value = brand_selector(s, core_count_field(ctx));
  for (const FamilyRows& family : kPackageFamilies) {
    if (v < family.below) {
      return package_class(s, family.rows, p, selector_value);
    }
  }
  return kNoClass;
}

uint32_t amd_product_class(RunContext& ctx) {
  const uint32_t low_word = ctx.state.cpuid_sign & 0xFFFF;
  if (low_word < 0x0660) {
    return kNoClass;
  }
  if (low_word <= 0x06AF) {
    return k7_class(ctx);
  }
  if (low_word < 0x0F00) {
    return kNoClass;
  }
  return k8_and_later_class(ctx);
}

}  // namespace

void refine_amd_product_class(RunContext& ctx) {
  const uint32_t product = amd_product_class(ctx);
  if (product != kNoClass) {
    set_product_class(ctx.state, product);
  }
}

}  // namespace tavrik
