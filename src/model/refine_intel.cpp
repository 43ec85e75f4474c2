// The Intel product-class rules: an ordered decision procedure over the
// cache sizes, the brand index, words of the name text, the core count,
// Hyper-Threading, CPUID leaves 5 and 6 and, for two signatures, the clock.
//
// The signature tests compare the whole cpuid_sign at the moment of the test,
// class included: each rule sees what earlier rules set, and a signature in a
// list matches only while its class has the value written there. Every rule
// writes only bits 28-31 of cpuid_sign.
#include <algorithm>
#include <array>

#include "detect/clock.h"
#include "model/model.h"
#include "model/refine.h"

namespace tavrik {

namespace {

// The rules in their order; a rule hands over to a later one or ends.
enum class Rule {
  end,
  celeron_test,
  multi_core_rule,
  first_dispatch,
  second_dispatch,
  pentium_test,
  xeon_rule,
};

// Signatures whose routing runs the Celeron test although they are below
// 0xF00.
constexpr std::array<uint32_t, 7> kCeleronTestSignatures = {
    0x00000695, 0x000006D6, 0x000006D8, 0x000006E8, 0x000006EC, 0x000006F6, 0x000006FD,
};

// Signatures whose routing goes straight to the multi-core rule.
constexpr std::array<uint32_t, 4> kMultiCoreRuleSignatures = {
    0x000006F2,
    0x000006F5,
    0x000006F7,
    0x000006FB,
};

constexpr std::array<uint8_t, 6> kCeleronBrandIndexes = {0x0A, 0x0F, 0x12, 0x13, 0x14, 0x17};

// Celerons of these signatures with two or more cores are Celeron Dual-Core.
constexpr std::array<uint32_t, 11> kCeleronDualCoreSignatures = {
    0x800206A7, 0x800306A9, 0x800306C3, 0x800306D4, 0x800406E3, 0x800506E3,
    0x800806E9, 0x800906E9, 0x800806EB, 0x800806EC, 0x800906EA,
};

// Celerons whose class is final: the multi-core rule leaves them alone.
constexpr std::array<uint32_t, 15> kFinishedCeleronSignatures = {
    0x800006FD, 0x8001067A, 0x80020652, 0x80020655, 0x900206A7, 0x900306A9, 0x900306C3, 0x900306D4,
    0x900406E3, 0x900506E3, 0x900806E9, 0x900906E9, 0x900806EB, 0x900806EC, 0x900906EA,
};

constexpr uint8_t kXeonBrandIndex = 0x0B;

// Bits 12-13: the OverDrive and the second processor of a dual system.
constexpr uint32_t kProcessorTypeBits = 0x00003000;

// Leaf 5 EDX: the C3/C4 and the C5/C6 sub-state counts, and bit 1 of the C1
// sub-state count. Leaf 6 EAX bit 1: turbo boost available.
constexpr uint32_t kC3C4SubStates = 0x000FF000;
constexpr uint32_t kC5C6SubStates = 0x0FF00000;
constexpr uint32_t kC1SubStateBit1 = 0x00000020;
constexpr uint32_t kTurboBoost = 0x00000002;

// Clearing bits 31 and 30 turns a dual-core class 0xC into 0 and a
// quad-core class 0xE into 2 (the mobile parts).
constexpr uint32_t kClassBits31And30 = 0xC0000000;

// Below this clock the dual-core Core i5 of model 0x25 is a mobile Core i7.
constexpr uint16_t kCoreI5DualMinimumMhz = 0xC4E;  // 3150

template <size_t N, typename T>
bool is_one_of(T value, const std::array<T, N>& list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

uint32_t leaf5_edx(RunContext& ctx) {
  return ctx.platform.cpuid(5, 0).edx;
}

bool turbo_boost(RunContext& ctx) {
  return (ctx.platform.cpuid(6, 0).eax & kTurboBoost) != 0;
}

// The mobile part of a multi-core class: bits 31 and 30 cleared.
void mark_mobile(ProcessorState& s) {
  s.cpuid_sign &= ~kClassBits31And30;
}

// The mobile parts that leaf 5 tells apart by their C-state sub-states.
Rule mobile_by_sub_states(RunContext& ctx, uint32_t sub_states) {
  if ((leaf5_edx(ctx) & sub_states) != 0) {
    mark_mobile(ctx.state);
  }
  return Rule::second_dispatch;
}

// The entry test, the small-L2 Celeron mark, the Pentium III Xeon rules and
// the routing by signature.
Rule route(ProcessorState& s) {
  // The entry test leaves out the processor-type bits, so that OverDrive
  // processors and the second processor of a dual system (types 1 and 2) of
  // families 4 and 5 keep class 0 like their standard twins.
  if ((s.cpuid_sign & ~kProcessorTypeBits) < 0x650) {
    return Rule::end;
  }
  if (s.l2_kb <= 0x80) {
    set_class_bits(s, 8);
  }
  // The processor type is kept here, the class and the stepping are not.
  const uint32_t b = s.cpuid_sign & ~(kClassMask | 0xFu);
  if (b == 0x670) {
    if (s.l2_kb < 0x400) {
      return Rule::end;
    }
    set_class_bits(s, 4);
  }
  if (b == 0x680 && s.brand_index == 3) {
    set_class_bits(s, 4);
  }

  const uint32_t v = s.cpuid_sign;
  if (is_one_of(v, kCeleronTestSignatures)) {
    return Rule::celeron_test;
  }
  if (is_one_of(v, kMultiCoreRuleSignatures)) {
    return Rule::multi_core_rule;
  }
  if (v < 0x6B0) {
    return Rule::end;
  }
  if (v < 0xF00) {
    if ((s.brand_index & 1) != 0) {
      set_class_bits(s, 8);
    }
    return Rule::end;
  }
  // 0xF00 and above, which includes every signature whose class is no
  // longer 0.
  return Rule::celeron_test;
}

// The Celeron test: a Celeron brand index or name text marks class 8; the
// listed signatures with two or more cores are Celeron Dual-Core, and a
// 0x10661 Celeron with an L2 of 512 KB or less takes class 2.
Rule celeron_test(ProcessorState& s) {
  const bool celeron =
      is_one_of(s.brand_index, kCeleronBrandIndexes) || brand_contains(s, "Celeron");
  if (!celeron) {
    return Rule::multi_core_rule;
  }
  set_class_bits(s, 8);
  if (is_one_of(s.cpuid_sign, kCeleronDualCoreSignatures) && s.cores >= 2) {
    set_class_bits(s, 9);
  }
  if (s.cpuid_sign == 0x80010661 && s.l2_kb <= 0x200) {
    set_product_class(s, 2);
  }
  return Rule::multi_core_rule;
}

// The multi-core rule: two or more cores mark class 0xC, four or more 0xE.
Rule multi_core_rule(ProcessorState& s) {
  if (is_one_of(s.cpuid_sign, kFinishedCeleronSignatures)) {
    return Rule::xeon_rule;
  }
  if (s.cores < 2) {
    return Rule::xeon_rule;
  }
  set_class_bits(s, 0xC);
  if (s.cores >= 4) {
    set_class_bits(s, 0xE);
  }
  return Rule::first_dispatch;
}

// The first dispatch by signature: the rules of the multi-core generations
// that look at the C-state sub-states, turbo boost, the L3 size, the core
// count and, for two signatures, the clock (its outcome goes to `clock`).
Rule first_dispatch(RunContext& ctx, ClockOutcome& clock) {
  ProcessorState& s = ctx.state;
  switch (s.cpuid_sign) {
    case 0xC00006EC:
      if (s.l2_kb == 0x400) {
        set_product_class(s, 1);
      }
      return Rule::xeon_rule;

    case 0xC00006F2:
    case 0xC00006F6:
    case 0xC00006FB:
    case 0xC00006FD:
      return mobile_by_sub_states(ctx, kC3C4SubStates);

    case 0xC0010676:
    case 0xC001067A:
    case 0xE001067A:
      return mobile_by_sub_states(ctx, kC5C6SubStates);

    case 0xE00106E5:
      if (s.htt != 1) {
        set_product_class(s, 8);
      } else if ((leaf5_edx(ctx) & kC1SubStateBit1) == 0) {
        mark_mobile(s);
      }
      return Rule::second_dispatch;

    case 0xC0020652:
    case 0xC0020655:
      if (s.l3_kb < 0x1000) {
        set_product_class(s, 2);
      }
      if (!turbo_boost(ctx)) {
        set_product_class(s, (product_class(s) & 9) | 1);
      }
      if (s.cpuid_sign == 0xC0020652 || s.cpuid_sign == 0xC0020655) {
        clock = measure_clock_speed(ctx);
        if (s.speed_mhz < kCoreI5DualMinimumMhz) {
          set_product_class(s, 5);
        }
      }
      return Rule::second_dispatch;

    case 0xC00206A7:
    case 0xC00306A9:
    case 0xC00306C3:
    case 0xC00306D4:
    case 0xC0040651:
    case 0xC0040671:
    case 0xC00406E3:
    case 0xC00506E3:
    case 0xC00806E9:
    case 0xC00906E9:
      if (!turbo_boost(ctx)) {
        return Rule::second_dispatch;
      }
      set_product_class(s, s.l3_kb == 0x1000 ? 5 : 3);
      return Rule::xeon_rule;

    case 0xE00206A7:
    case 0xE00306A9:
    case 0xE00306C3:
    case 0xE0040661:
    case 0xE0040671:
    case 0xE00506E3:
    case 0xE00906E9:
      if (s.l3_kb < 0x2000) {
        set_product_class(s, s.htt == 1 ? 7 : 0xD);
      }
      return Rule::xeon_rule;

    case 0xE0050654:
      if (s.cores >= 10) {
        set_class_bits(s, 0xF);
      }
      return Rule::xeon_rule;

    case 0xC00806EA:
    case 0xE00806EA:
    case 0xC00806EB:
    case 0xE00806EB:
    case 0xC00806EC:
    case 0xE00806EC:
      if (s.l3_kb <= 0x1000) {
        return Rule::second_dispatch;
      }
      set_product_class(s, s.l3_kb == 0x2000 ? 5 : 3);
      return Rule::xeon_rule;

    case 0xC00906EA:
      return Rule::pentium_test;

    case 0xE00906EA:
      if (s.l3_kb >= 0x2400) {
        if (s.htt == 1) {
          return Rule::xeon_rule;
        }
        set_product_class(s, 0xD);
      }
      if (turbo_boost(ctx)) {
        return Rule::xeon_rule;
      }
      set_product_class(s, 0xC);
      return Rule::pentium_test;

    default:
      return Rule::xeon_rule;
  }
}

// The second dispatch by signature: the L2 and L3 sizes and Hyper-Threading
// tell the desktop and mobile parts apart.
Rule second_dispatch(ProcessorState& s) {
  switch (s.cpuid_sign) {
    case 0xC00006F2:
    case 0xC00006FB:
    case 0xC00006FD:
      if (s.l2_kb == 0x400) {
        set_product_class(s, 3);
      }
      break;

    case 0x000006FD:
    case 0x0001067A:
      if (s.l2_kb == 0x400) {
        set_product_class(s, 1);
      }
      break;

    case 0xC0010676:
    case 0xC001067A:
      if (s.l2_kb <= 0x800) {
        set_product_class(s, 3);
      }
      break;

    case 0x10020652:
    case 0x10020655:
      if (s.htt != 1) {
        set_product_class(s, 3);
      }
      break;

    case 0xC00206A7:
    case 0xC00306A9:
    case 0xC00306C3:
    case 0xC00506E3:
      if (s.htt != 1) {
        set_product_class(s, s.l3_kb > 0x800 ? 0 : 1);
      }
      break;

    case 0xC00306D4:
    case 0xC00406E3:
    case 0xC00806E9:
      if (s.l3_kb != 0xC00) {
        set_product_class(s, 1);
      }
      break;

    case 0xC00906E9:
      return Rule::pentium_test;

    case 0xC00806EA:
    case 0xC00806EB:
    case 0xC00806EC:
      if (s.l3_kb < 0xC00) {
        set_product_class(s, 1);
      }
      break;

    default:
      break;
  }
  return Rule::xeon_rule;
}

// The Pentium name rule: a Pentium of these generations has no class.
Rule pentium_test(ProcessorState& s) {
  if (brand_contains(s, "Pentium")) {
    set_product_class(s, 0);
  }
  return Rule::xeon_rule;
}

// The Xeon rule: a Xeon keeps bit 29 of its class and gets bit 30, so it ends
// with class 4 (one or two cores) or 6 (four or more).
void xeon_rule(ProcessorState& s) {
  if (s.brand_index == kXeonBrandIndex || brand_contains(s, "Xeon")) {
    set_product_class(s, (product_class(s) & 6) | 4);
  }
}

}  // namespace

ClockOutcome refine_intel_product_class(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  ClockOutcome clock;
  // The rules only ever hand over forward, so each runs at most once, in
  // order, when an earlier one has handed over to it.
  Rule next = route(s);
  if (next == Rule::celeron_test) {
    next = celeron_test(s);
  }
  if (next == Rule::multi_core_rule) {
    next = multi_core_rule(s);
  }
  if (next == Rule::first_dispatch) {
    next = first_dispatch(ctx, clock);
  }
  if (next == Rule::second_dispatch) {
    next = second_dispatch(s);
  }
  if (next == Rule::pentium_test) {
    next = pentium_test(s);
  }
  if (next == Rule::xeon_rule) {
    xeon_rule(s);
  }
  return clock;
}

}  // namespace tavrik
