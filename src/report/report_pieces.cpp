#include "report/report_pieces.h"

#include <algorithm>
#include <vector>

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

std::string upper_hex(uint64_t value, int digits) {
  std::string text;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    text += "0123456789ABCDEF"[(value >> shift) & 0xF];
  }
  return text;
}

std::string signature_digits(const ProcessorState& state) {
  // Bits 20-23, 16-19 and 0-15: the product class in 28-31 is left out.
  return upper_hex(state.cpuid_sign & 0xFFFFFF, 6);
}

void signature_text(RunContext& ctx) {
  write_text(ctx, signature_digits(ctx.state).c_str());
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
  // The caches a complete survey saw in the package, where it saw them.
  if (state.package_l2_caches != 0) {
    return state.package_l2_caches;
  }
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

bool is_determined(uint32_t kb) {
  return kb != kCacheNone && kb != kCacheUnknown;
}

// The survey stores groups only for a machine whose cores differ.
bool has_groups(const CacheGroups& groups) {
  return groups.count != 0;
}

CacheLine one_size(uint32_t count, uint32_t kb) {
  CacheLine line;
  line.size = CacheSize::sized;
  line.counted = count != 0;
  line.groups.groups[0] = {count, kb};
  line.groups.count = 1;
  return line;
}

CacheLine groups_line(const CacheGroups& groups) {
  CacheLine line;
  line.size = CacheSize::sized;
  line.counted = true;
  line.groups = groups;
  return line;
}

// An L2 or L3 size of the record: "None", "Unknown", or the size in KB with
// `count` in front of it (0 for none).
CacheLine recorded_size(uint32_t kb, uint32_t count) {
  CacheLine line;
  if (kb == kCacheNone) {
    line.size = CacheSize::none;
  } else if (kb == kCacheUnknown) {
    line.size = CacheSize::unknown;
  } else {
    line = one_size(count, kb);
  }
  return line;
}

}  // namespace

CacheLine l1_line(const ProcessorState& s) {
  if (s.l1_kb == 0) {
    return {};
  }
  if (has_groups(s.l1_groups)) {
    return groups_line(s.l1_groups);
  }
  return one_size(s.cores >= 2 ? s.cores : 0, s.l1_kb);
}

CacheLine l2_line(const ProcessorState& s) {
  if (is_determined(s.l2_kb) && has_groups(s.l2_groups)) {
    return groups_line(s.l2_groups);
  }
  return recorded_size(s.l2_kb, is_determined(s.l2_kb) && s.cores >= 2 ? l2_count(s) : 0);
}

namespace {

// Where the sum of the L3 caches that a complete survey saw in the package
// stands for the size of the L3 rule: Intel's and Centaur's leaf 4 describe
// each cache; AMD's 0x80000006 gives from family 17h on the L3 of the whole
// package that a virtual machine's host has (or none), which the sum mends
// where it is smaller. Family 15h keeps 0x80000006: its 0x8000001D
// describes an L3 shared by one module.
bool package_l3_stands(const ProcessorState& s) {
  if (s.package_l3_caches == 0) {
    return false;
  }
  switch (vendor_rules(s.vendor).caches) {
    case CacheRules::intel:
    case CacheRules::centaur:
      return is_determined(s.l3_kb);
    case CacheRules::amd:
      return masked_signature(s) >= 0x800F00 &&
             (s.l3_kb == kCacheNone || (is_determined(s.l3_kb) && s.package_l3_kb < s.l3_kb));
    case CacheRules::none:
    case CacheRules::cyrix:
    case CacheRules::rise:
    case CacheRules::transmeta:
    case CacheRules::descriptor:
    case CacheRules::nsc:
      break;
  }
  return false;
}

}  // namespace

CacheLine l3_line(const ProcessorState& s) {
  // The sum of every distinct L3 of a machine whose cores differ.
  if (is_determined(s.l3_kb) && s.l3_caches != 0) {
    return one_size(0, s.l3_total_kb);
  }
  if (package_l3_stands(s)) {
    return one_size(0, s.package_l3_kb);
  }
  return recorded_size(s.l3_kb, 0);
}

bool has_l3_line(const ProcessorState& s) {
  // No L3 line without a known L2, nor before the signatures that have one.
  return is_determined(s.l2_kb) && masked_signature(s) >= 0x6E0;
}

void write_cache_line(RunContext& ctx, const CacheLine& line) {
  switch (line.size) {
    case CacheSize::unknown:
      write_text(ctx, "Unknown");
      return;
    case CacheSize::none:
      write_text(ctx, "None");
      return;
    case CacheSize::sized:
      break;
  }
  // "8 x 112 KB + 16 x 96 KB" for the groups of a machine whose cores differ.
  for (uint8_t i = 0; i < line.groups.count; ++i) {
    if (i != 0) {
      write_text(ctx, " + ");
    }
    if (line.counted) {
      write_decimal(ctx, line.groups.groups[i].count);
      write_text(ctx, " x ");
    }
    write_decimal(ctx, line.groups.groups[i].kb);
    write_text(ctx, " KB");
  }
}

void write_l1_text(RunContext& ctx) {
  write_cache_line(ctx, l1_line(ctx.state));
}

void write_l2_text(RunContext& ctx) {
  write_cache_line(ctx, l2_line(ctx.state));
}

void write_l3_text(RunContext& ctx) {
  write_cache_line(ctx, l3_line(ctx.state));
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

std::string vendor_name(const ProcessorState& state) {
  if (!is_recognised(state.vendor)) {
    return "";
  }
  std::string name = vendor_display_name(state, NameForm::long_form);
  while (!name.empty() && name.back() == ' ') {
    name.pop_back();
  }
  return name;
}

void write_vendor_and_model(RunContext& ctx, NameForm form) {
  if (!is_recognised(ctx.state.vendor)) {
    write_text(ctx, "Unknown");
    return;
  }
  write_text(ctx, vendor_display_name(ctx.state, form));
  write_text(ctx, model_text(ctx.state, form));
}

namespace {

constexpr size_t kLineWidth = 79;
constexpr size_t kLabelWidth = 20;
constexpr size_t kValueColumn = 23;  // a blank, the label, ": "

// The items of a value: its blank-separated words, a parenthesised group
// counting as one; or the terms of its " + " sum.
std::vector<std::string> value_items(const std::string& value, BreakAt at) {
  std::vector<std::string> items;
  if (at == BreakAt::plus) {
    size_t start = 0;
    for (size_t plus = value.find(" + "); plus != std::string::npos;
         plus = value.find(" + ", start)) {
      items.push_back(value.substr(start, plus - start));
      start = plus + 3;
    }
    items.push_back(value.substr(start));
    return items;
  }
  std::string item;
  int depth = 0;
  for (const char c : value) {
    if (c == ' ' && depth == 0) {
      items.push_back(item);
      item.clear();
      continue;
    }
    depth += c == '(' ? 1 : (c == ')' && depth > 0 ? -1 : 0);
    item += c;
  }
  items.push_back(item);
  return items;
}

}  // namespace

void write_wrapped_line(RunContext& ctx, const char* label, const std::string& value, BreakAt at) {
  std::string out = " ";
  out += label;
  out.resize(1 + kLabelWidth, ' ');
  out += ": ";
  const std::vector<std::string> items = value_items(value, at);
  const std::string joint = at == BreakAt::plus ? " + " : " ";
  const std::string line_end = at == BreakAt::plus ? " +" : "";
  size_t first = 0;
  while (first < items.size()) {
    // The most items that fit, the mark of a break included; at least one.
    size_t width = kValueColumn + items[first].size();
    size_t last = first;
    while (last + 1 < items.size()) {
      const size_t next = width + joint.size() + items[last + 1].size();
      const size_t end = last + 2 < items.size() ? line_end.size() : 0;
      if (next + end > kLineWidth) {
        break;
      }
      width = next;
      ++last;
    }
    if (first != 0) {
      out.append(kValueColumn, ' ');
    }
    for (size_t i = first; i <= last; ++i) {
      out += i == first ? "" : joint;
      out += items[i];
    }
    out += last + 1 < items.size() ? line_end + kCrLf : std::string(kCrLf);
    first = last + 1;
  }
  write_bytes(ctx, out.data(), out.size());
}

const char* core_kind_name(CoreKind kind) {
  switch (kind) {
    case CoreKind::performance:
      return "performance";
    case CoreKind::efficient:
      return "efficient";
    case CoreKind::low_power_efficient:
      return "low-power efficient";
  }
  return "";
}

std::string survey_text(const ProcessorState& s) {
  return std::to_string(s.apic_count) + " of " + std::to_string(s.threads);
}

namespace {

std::string counted(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string core_kinds_text(const ProcessorState& s) {
  if (s.core_kind_count == 0) {
    return "Unknown";
  }
  if (s.core_kind_count == 1) {
    return counted(s.core_kinds[0].cores, "core", "cores") + " of one kind (" +
           counted(s.core_kinds[0].threads, "thread", "threads") + ")";
  }
  std::string text;
  for (uint8_t i = 0; i < s.core_kind_count; ++i) {
    const CoreKindCount& k = s.core_kinds[i];
    text += (i == 0 ? "" : " + ") + std::to_string(k.cores) + " " + core_kind_name(k.kind) + " (" +
            counted(k.threads, "thread", "threads") + ")";
  }
  return text;
}

std::vector<PrintedCore> printed_cores(const ProcessorState& s, const Microarchitecture& row) {
  std::vector<PrintedCore> cores;
  if (s.core_kind_count == 0) {
    for (size_t k = 0; k < kCoreKinds; ++k) {
      if (row.kinds[k].name != nullptr) {
        cores.push_back({static_cast<CoreKind>(k), row.kinds[k]});
      }
    }
    return cores;
  }
  for (uint8_t i = 0; i < s.core_kind_count; ++i) {
    const CoreKind kind = s.core_kinds[i].kind;
    const CoreDesign& design = row.kind(kind);
    if (design.name != nullptr) {
      cores.push_back({kind, design});
    } else if (s.core_kind_count == 1) {
      cores.push_back({kind, row.kind(CoreKind::performance)});
    }
  }
  if (cores.empty()) {
    cores.push_back({CoreKind::performance, row.kind(CoreKind::performance)});
  }
  return cores;
}

const Microarchitecture* record_microarchitecture(const ProcessorState& s) {
  return find_microarchitecture(s.vendor, s.cpuid_sign);
}

std::string microarchitecture_text(const ProcessorState& s) {
  const Microarchitecture* row = record_microarchitecture(s);
  if (row == nullptr) {
    return "Unknown";
  }
  const std::vector<PrintedCore> cores = printed_cores(s, *row);
  const bool one_process = std::all_of(cores.begin(), cores.end(), [&](const PrintedCore& c) {
    return std::string(c.design.process) == cores[0].design.process;
  });
  std::string text = std::string(row->codename) + ": ";
  for (size_t i = 0; i < cores.size(); ++i) {
    text += i == 0 ? "" : " + ";
    text += cores[i].design.name;
    if (!one_process) {
      text += std::string(" (") + cores[i].design.process + ")";
    }
  }
  if (one_process) {
    text += std::string(", ") + cores[0].design.process;
  }
  return text;
}

}  // namespace tavrik
