// The AMD product-class rules. Family 6 (K7) looks for the PCI device of the
// dual-processor chipset, then at the L2 size and two feature bits; family
// 0Fh decodes the brand ID fields; families 10h to 17h combine the package
// type and five brand bits of leaf 0x80000001 with the core count field of
// leaf 0x80000008, and for some package types a word of the name text.
//
// At most one class is ever written: each rule works out the final class and
// the class bits go from 0 to it in one step. Class 0 means no class.
#include "model/model.h"
#include "model/refine.h"

namespace tavrik {

namespace {

constexpr uint32_t kNoClass = 0;

// Leaf 0x80000001 EDX bit 19: multiprocessor capable. Leaf 0x80000007 EDX
// bits 1 and 2: frequency-ID and voltage-ID control.
constexpr uint32_t kMpCapable = 0x00080000;
constexpr uint32_t kFidVidControl = 0x00000006;

// The Duron and the Sempron of family 6 have an L2 of exactly 64 KB.
constexpr uint32_t kSmallK7L2 = 0x40;

// The core count field of leaf 0x80000008 (cores, in family 17h threads,
// less one).
uint32_t core_count_field(RunContext& ctx) {
  return ctx.platform.cpuid(0x80000008, 0).ecx & 0xFF;
}

uint32_t package_type(const ProcessorState& s) {
  return s.ext1_ebx >> 28;
}

// The brand selector 0xHHLL: HH the five brand bits 11-15 of leaf
// 0x80000001 EBX, LL the core count field.
uint32_t brand_selector(const ProcessorState& s, uint32_t n) {
  return ((s.ext1_ebx >> 11) & 0x1F) << 8 | n;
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
  if ((s.ext1_edx & kMpCapable) == 0) {
    return kNoClass;
  }
  if ((ctx.platform.cpuid(0x80000007, 0).edx & kFidVidControl) != 0) {
    return kNoClass;
  }
  return 4;
}

// Table A: family 0Fh, extended models 0 to 3, by the brand table index.
uint32_t k8_class_by_brand_table_index(const ProcessorState& s) {
  const uint32_t index =
      s.brand_index != 0 ? ((s.brand_index >> 5) & 7u) * 4 : (s.ext1_ebx >> 6) & 0x3F;
  switch (index) {
    case 0x0A:
    case 0x0B:
      return 3;
    case 0x1D:
    case 0x1E:
      return 2;
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x26:
      return 4;
    default:
      break;
  }
  if ((index >= 0x0C && index <= 0x17) || (index >= 0x29 && index <= 0x3D)) {
    return 6;
  }
  return kNoClass;
}

// Table B: family 0Fh, extended model 4 and up, by the brand number.
uint32_t k8_class_by_brand_number(const ProcessorState& s) {
  const uint32_t brand = (s.ext1_ebx & 0x7FFF) >> 6;
  switch (brand) {
    case 0x029:
    case 0x032:
    case 0x033:
    case 0x034:
    case 0x039:
    case 0x061:
    case 0x10A:
    case 0x138:
      return 4;
    case 0x049:
    case 0x060:
      return 1;
    case 0x058:
      return 3;
    default:
      break;
  }
  // The low two bits of the model.
  const uint32_t m = (s.cpuid_sign >> 4) & 3;
  if (m == 0) {
    switch (brand) {
      case 0x00E:
      case 0x01B:
      case 0x01E:
      case 0x021:
      case 0x118:
        return 4;
      default:
        return kNoClass;
    }
  }
  switch (brand) {
    case 0x00B:
    case 0x00D:
    case 0x00E:
      return 6;
    default:
      break;
  }
  if (m == 1) {
    switch (brand) {
      case 0x001:
      case 0x003:
      case 0x009:
      case 0x021:
      case 0x023:
      case 0x025:
      case 0x026:
        return 6;
      default:
        break;
    }
  }
  return kNoClass;
}

// Table C: family 10h.
uint32_t family_10h_class(uint32_t p, uint32_t s, uint32_t n) {
  switch (p) {
    case 0:
      return s == 0x0005 || s == 0x0105 ? 7 : 6;
    case 1:
      switch (s) {
        case 0x0200:
        case 0x0C01:
          return 4;
        case 0x0003:
          return 6;
        case 0x0702:
        case 0x0A02:
          return 0xA;
        case 0x0A03:
        case 0x0F03:
          return 0xB;
        case 0x0701:
        case 0x0A01:
        case 0x0B01:
          return 0xC;
        case 0x0002:
        case 0x0302:
        case 0x0402:
        case 0x0802:
          return 0xD;
        case 0x0203:
        case 0x0303:
        case 0x0403:
        case 0x0703:
        case 0x0803:
        case 0x1203:
        case 0x1303:
        case 0x1403:
          return 0xE;
        case 0x0005:
          return 0xF;
        default:
          return kNoClass;
      }
    case 2:
      switch (s) {
        case 0x0201:
        case 0x0401:
        case 0x0801:
          return 2;
        case 0x0001:
        case 0x0101:
        case 0x0301:
        case 0x0701:
          return 3;
        case 0x0000:
          return 4;
        case 0x0100:
          return 5;
        case 0x0501:
        case 0x0601:
          return 0xC;
        case 0x0202:
        case 0x0302:
          return 0xD;
        case 0x0103:
        case 0x0203:
        case 0x0303:
          return 0xE;
        default:
          return kNoClass;
      }
    case 3:
      return 7;
    case 4:
      switch (s) {
        case 0x0100:
        case 0x0300:
        case 0x0201:
        case 0x0501:
          return 1;
        case 0x0101:
        case 0x0401:
          return 3;
        case 0x0200:
        case 0x0301:
          return 5;
        default:
          return kNoClass;
      }
    case 5:
      // The brand bits do not count here.
      if (n == 3) {
        return 6;
      }
      return n == 5 ? 7 : kNoClass;
    default:
      return kNoClass;
  }
}

// Table D: family 11h.
uint32_t family_11h_class(uint32_t p, uint32_t s) {
  if (p != 2) {
    return kNoClass;
  }
  switch (s) {
    case 0x0001:
    case 0x0101:
      return 3;
    case 0x0201:
      return kNoClass;
    default:
      return 4;
  }
}

// Table E: families 12h and 13h.
uint32_t family_12h_13h_class(uint32_t p, uint32_t s) {
  if (p == 1) {
    switch (s) {
      case 0x0301:
      case 0x0501:
        return 1;
      case 0x0103:
      case 0x0303:
        return 3;
      default:
        return kNoClass;
    }
  }
  if (p == 2) {
    switch (s) {
      case 0x0C01:
        return 4;
      case 0x0D03:
        return 0xB;
      case 0x0101:
      case 0x0201:
      case 0x0501:
        return 0xC;
      case 0x0502:
        return 0xD;
      case 0x0503:
      case 0x0603:
        return 0xE;
      default:
        return kNoClass;
    }
  }
  return kNoClass;
}

// Table F: family 14h.
uint32_t family_14h_class(uint32_t p, uint32_t s) {
  if (p != 0) {
    return kNoClass;
  }
  switch (s) {
    case 0x0200:
      return 1;
    case 0x0101:
      return 2;
    case 0x0201:
      return 3;
    case 0x0501:
    case 0x0601:
    case 0x0701:
      return 4;
    default:
      return kNoClass;
  }
}

// Table G: family 15h, by package type, core count field and name text; the
// brand bits do not count.
uint32_t family_15h_class(const ProcessorState& s, uint32_t p, uint32_t n) {
  const bool from_model_30h = s.cpuid_sign >= 0x630F00;
  // Package types 1, 2 and 3 of models 0x30 and up.
  auto later_model_class = [&]() -> uint32_t {
    if (brand_contains(s, "Athlon")) {
      return kNoClass;
    }
    if (n == 1) {
      return 0xD;
    }
    return n == 3 ? 0xE : kNoClass;
  };
  switch (p) {
    case 0:
      if (n == 1) {
        return 0xB;
      }
      return n == 3 ? 0xC : kNoClass;
    case 1:
      if (from_model_30h) {
        return later_model_class();
      }
      if (brand_contains(s, "Opteron")) {
        return 5;
      }
      switch (n) {
        case 1:
          return 0xB;
        case 3:
          return 0xC;
        case 5:
          return 0xD;
        case 7:
          return 0xE;
        default:
          return kNoClass;
      }
    case 2:
      if (from_model_30h) {
        return later_model_class();
      }
      if (brand_contains(s, "Sempron")) {
        return 4;
      }
      if (brand_contains(s, "Athlon")) {
        return kNoClass;
      }
      if (n == 1) {
        return 0xD;
      }
      return n == 3 ? 0xE : kNoClass;
    case 3:
      if (from_model_30h) {
        return later_model_class();
      }
      return n == 3 || n == 7 || n == 0xB || n == 0xF ? 7 : kNoClass;
    case 5:
      if (from_model_30h) {
        return kNoClass;
      }
      return n == 5 || n == 7 ? 6 : kNoClass;
    default:
      return kNoClass;
  }
}

// Table H: family 16h.
uint32_t family_16h_class(const ProcessorState& s, uint32_t p, uint32_t n) {
  switch (p) {
    case 0:
      if (brand_contains(s, "Opteron")) {
        return 5;
      }
      if (n == 1) {
        return 0xC;
      }
      return n == 3 ? 0xE : kNoClass;
    case 1:
      if (n == 1) {
        return 4;
      }
      return n == 3 ? 0xB : kNoClass;
    case 3:
      if (n == 1) {
        return 0xD;
      }
      return n == 3 ? 0xF : kNoClass;
    default:
      return kNoClass;
  }
}

// Table I: family 17h; here the core count field counts threads.
uint32_t family_17h_class(const ProcessorState& s, uint32_t p, uint32_t n) {
  switch (p) {
    case 0:
      if (brand_contains(s, "Athlon")) {
        return kNoClass;
      }
      switch (n) {
        case 3:
          return 1;
        case 5:
          return 3;
        case 7:
          return 2;
        case 0xB:
          return 3;
        case 0xF:
          return 5;
        default:
          return kNoClass;
      }
    case 2:
      if (brand_contains(s, "Athlon")) {
        return 4;
      }
      switch (n) {
        case 3:
          return 0xB;
        case 7:
          return 0xC;
        case 0xB:
          return 0xD;
        case 0xF:
          return 0xE;
        case 0x17:
        case 0x1F:
          return 0xF;
        default:
          return kNoClass;
      }
    case 7:
      return 0xF;
    default:
      return kNoClass;
  }
}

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
  const uint32_t n = core_count_field(ctx);
  if (v < 0x200F00) {
    return family_10h_class(p, brand_selector(s, n), n);
  }
  if (v < 0x300F00) {
    return family_11h_class(p, brand_selector(s, n));
  }
  if (v < 0x500F00) {
    return family_12h_13h_class(p, brand_selector(s, n));
  }
  if (v < 0x600F00) {
    return family_14h_class(p, brand_selector(s, n));
  }
  if (v < 0x700F00) {
    return family_15h_class(s, p, n);
  }
  if (v < 0x800F00) {
    return family_16h_class(s, p, n);
  }
  return family_17h_class(s, p, n);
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
