#include "report/report_pieces.h"

#include "core/console.h"
#include "model/model.h"

namespace tavrik {

const char* legacy_brand_name(uint8_t brand_index) {
  switch (brand_index) {
    case 1:
      return "Intel(R) Celeron(R) processor";
    case 2:
      return "Intel(R) Pentium(R) III processor";
    case 3:
      return "Intel(R) Pentium(R) III Xeon(R) processor";
    case 4:
      return "Intel(R) Pentium(R) III processor";
    case 6:
      return "Mobile Intel(R) Pentium(R) III processor-M";
    case 7:
      return "Mobile Intel(R) Celeron(R) processor";
    default:
      return "";
  }
}

NameText processor_name_text(const ProcessorState& state) {
  NameText name;
  if (state.max_ext_leaf >= 0x80000004) {
    // At most 47 leading spaces are skipped, and nothing past the 48th byte
    // is read, whether or not the 48 bytes hold a NUL.
    size_t first = 0;
    while (first < kNameBytes - 1 && state.cpu_name[first] == ' ') {
      ++first;
    }
    if (first == kNameBytes - 1) {
      first = kNameBytes;  // 47 spaces: the text is empty
    }
    size_t end = first;
    while (end < kNameBytes && state.cpu_name[end] != '\0') {
      ++end;
    }
    name.present = true;
    name.text = state.cpu_name.data() + (first < kNameBytes ? first : 0);
    name.length = end - first;
    return name;
  }
  if (vendor_rules(state.vendor).intel_lines && masked_signature(state) >= 0x680 &&
      state.brand_index != 0) {
    name.present = true;
    name.text = legacy_brand_name(state.brand_index);
    size_t length = 0;
    while (name.text[length] != '\0') {
      ++length;
    }
    name.length = length;
  }
  return name;
}

void signature_text(RunContext& ctx) {
  const uint32_t sign = ctx.state.cpuid_sign;
  write_hex_digit(ctx, sign >> 20);
  write_hex_digit(ctx, sign >> 16);
  write_hex_word(ctx, static_cast<uint16_t>(sign & 0xFFFF));
}

void write_yes_no(RunContext& ctx, bool flag) {
  write_text(ctx, flag ? "Yes\r\n" : "No\r\n");
}

void write_one_zero(RunContext& ctx, bool flag) {
  write_decimal(ctx, flag ? 1 : 0);
}

namespace {

// Bits needed to number `n` values: ceil(log2(n)), 0 for n of 0 or 1.
uint32_t ceil_log2(uint32_t n) {
  uint32_t bits = 0;
  while (bits < 32 && (uint64_t{1} << bits) < n) {
    ++bits;
  }
  return bits;
}

}  // namespace

uint32_t l2_count(const ProcessorState& state) {
  const uint32_t cores = state.cores;
  const uint32_t s = family_and_model(state);
  uint32_t count = cores;
  switch (vendor_rules(state.vendor).caches) {
    case CacheRules::intel:
      // The generations whose cores share an L2 in pairs.
      if (s < 0x700 || (s >= 0x1000 && s < 0x106A0) || (s >= 0x106D0 && s < 0x106E0)) {
        count = cores >> 1;
      }
      break;
    case CacheRules::amd:
      if (s >= 0x600F00 && s < 0x700F00) {
        count = cores >> 1;  // modules of two cores
      } else if (s >= 0x700F00 && s < 0x800F00) {
        count = cores >> 2;  // four cores on one L2
      }
      break;
    case CacheRules::centaur:
      // Where leaf 4 tells how many logical processors share one L2: the
      // package's logical processors over that number.
      if (state.l2_sharing != 0) {
        const uint32_t per_core = state.threads_per_core == 0 ? 1 : state.threads_per_core;
        const uint64_t logical = uint64_t{cores} * per_core;
        count = static_cast<uint32_t>(logical >> ceil_log2(state.l2_sharing));
      }
      break;
    case CacheRules::none:
    case CacheRules::cyrix:
    case CacheRules::rise:
    case CacheRules::transmeta:
    case CacheRules::descriptor:
    case CacheRules::nsc:
      break;
  }
  return count == 0 ? 1 : count;
}

namespace {

// "8 x 112 KB + 16 x 96 KB": the groups of a machine whose cores differ.
void write_cache_groups(RunContext& ctx, const CacheGroups& groups) {
  for (uint8_t i = 0; i < groups.count; ++i) {
    if (i != 0) {
      write_text(ctx, " + ");
    }
    write_decimal(ctx, groups.groups[i].count);
    write_text(ctx, " x ");
    write_decimal(ctx, groups.groups[i].kb);
    write_text(ctx, " KB");
  }
}

bool has_groups(const ProcessorState& s, const CacheGroups& groups) {
  return s.mixed_cache_lines && groups.count != 0;
}

}  // namespace

void write_l1_text(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  if (s.l1_kb == 0) {
    write_text(ctx, "Unknown");
    return;
  }
  if (has_groups(s, s.l1_groups)) {
    write_cache_groups(ctx, s.l1_groups);
    return;
  }
  if (s.cores >= 2) {
    write_decimal(ctx, s.cores);
    write_text(ctx, " x ");
  }
  write_decimal(ctx, s.l1_kb);
  write_text(ctx, " KB");
}

namespace {

bool is_determined(uint32_t kb) {
  return kb != kCacheNone && kb != kCacheUnknown;
}

// An L2 or L3 size: "None", "Unknown", or the size in KB.
void write_cache_size(RunContext& ctx, uint32_t kb) {
  if (kb == kCacheNone) {
    write_text(ctx, "None");
  } else if (kb == kCacheUnknown) {
    write_text(ctx, "Unknown");
  } else {
    write_decimal(ctx, kb);
    write_text(ctx, " KB");
  }
}

}  // namespace

void write_l2_text(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  if (is_determined(s.l2_kb) && has_groups(s, s.l2_groups)) {
    write_cache_groups(ctx, s.l2_groups);
    return;
  }
  if (is_determined(s.l2_kb) && s.cores >= 2) {
    write_decimal(ctx, l2_count(s));
    write_text(ctx, " x ");
  }
  write_cache_size(ctx, s.l2_kb);
}

void write_l3_text(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  // The sum of every distinct L3 of a machine whose cores differ.
  if (is_determined(s.l3_kb) && s.mixed_cache_lines && s.l3_caches != 0) {
    write_decimal(ctx, s.l3_total_kb);
    write_text(ctx, " KB");
    return;
  }
  write_cache_size(ctx, s.l3_kb);
}

bool write_clock_failure(RunContext& ctx, ClockOutcome outcome) {
  switch (outcome.result) {
    case ClockResult::timer_failure:
      write_text(ctx, " Error accessing Timer. Last Error: ");
      write_decimal(ctx, outcome.last_error);
      write_text(ctx, kCrLf);
      return true;
    case ClockResult::task_switching:
      write_text(ctx, "* Measurement unreliable due Task-switching *\r\n");
      return true;
    case ClockResult::invalid_data:
      write_text(ctx, "* Measurement Error due invalid TSC data *\r\n");
      return true;
    case ClockResult::not_measured:
    case ClockResult::measured:
    case ClockResult::direct:
    case ClockResult::registry:
      break;
  }
  return false;
}

uint32_t whole_mhz(const ProcessorState& state) {
  return uint32_t{state.speed_mhz} + (state.speed_tenths >= 5 ? 1u : 0u);
}

const char* vendor_display_name(const ProcessorState& state, NameForm form) {
  return vendor_display_name(state.vendor, state.cpuid_sign, form);
}

void write_vendor_and_model(RunContext& ctx, NameForm form) {
  if (!is_recognised(ctx.state.vendor)) {
    write_text(ctx, "Unknown");
    return;
  }
  write_text(ctx, vendor_display_name(ctx.state, form));
  write_text(ctx, model_text(ctx.state, form));
}

}  // namespace tavrik
