// Gathering the facts record: detection, then the steps of the form in its
// order, then the values every form prints.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "detect/detect.h"
#include "detect/survey.h"
#include "facts/facts.h"
#include "model/model.h"
#include "model/name_words.h"
#include "platform/cpu_list.h"
#include "platform/text_bytes.h"

namespace tavrik {

namespace {

bool is_verbose(ReportForm form, OptionFlags options) {
  return form == ReportForm::extended || (form == ReportForm::standard && options.has(kVerbose));
}

// The forms whose model text refinement settles first.
bool refines(ReportForm form) {
  switch (form) {
    case ReportForm::standard:
    case ReportForm::extended:
    case ReportForm::short_line:
    case ReportForm::xml:
    case ReportForm::json:
    case ReportForm::metrics:
      return true;
    case ReportForm::all_dump:
    case ReportForm::requirements:
    case ReportForm::frequency:
    case ReportForm::debug:
      break;
  }
  return false;
}

// Whether the form measures the speed it prints: every form that prints
// one, where the processor has a time-stamp counter; /C leaves the clock
// out of every form but /F.
bool measures_speed(ReportForm form, OptionFlags options, bool tsc) {
  if (!tsc || form == ReportForm::debug || form == ReportForm::all_dump ||
      form == ReportForm::requirements) {
    return false;
  }
  return form == ReportForm::frequency || !options.has(kCpuidOnly);
}

ClockFacts measure(RunContext& ctx) {
  ClockFacts clock;
  clock.measured = true;
  clock.outcome = measure_clock_speed(ctx);
  clock.mhz = ctx.state.speed_mhz;
  clock.tenths = ctx.state.speed_tenths;
  return clock;
}

void settle_speed(Facts& f) {
  if (!f.speed.measured || f.speed.mhz == 0) {
    return;
  }
  const bool whole = f.options.has(kRegistrySpeed);
  f.speed_text = std::to_string(f.speed.mhz);
  if (!whole) {
    f.speed_text += '.';
    f.speed_text += std::to_string(f.speed.tenths);
  }
  const uint64_t tenths = whole ? 0 : f.speed.tenths;
  f.speed_hertz = uint64_t{f.speed.mhz} * 1000000 + tenths * 100000;
}

SignatureFacts signature_of(uint32_t sign) {
  SignatureFacts signature;
  // Bits 20-23, 16-19 and 0-15: the product class in 28-31 is left out.
  signature.digits = hex_text(sign & 0xFFFFFF, 6);
  const uint32_t base_family = (sign >> 8) & 0xF;
  const uint32_t base_model = (sign >> 4) & 0xF;
  signature.type = (sign >> 12) & 0x3;
  signature.family = base_family == 0xF ? base_family + ((sign >> 20) & 0xFF) : base_family;
  signature.model = base_family == 6 || base_family == 0xF
                        ? base_model + (((sign >> 16) & 0xF) << 4)
                        : base_model;
  signature.stepping = sign & 0xF;
  signature.product_class = sign >> 28;
  return signature;
}

std::string without_trailing_blanks(std::string text) {
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

// The processors of a kind, where the survey named every one: the
// operating system's numbers and the group-0 mask.
void kind_processors(const ProcessorState& s, KindFacts& kind) {
  if (!s.survey.complete ||
      std::ranges::any_of(s.surveyed, [](const SurveyedProcessor& p) { return !p.named; })) {
    return;
  }
  std::map<uint32_t, std::vector<uint32_t>> groups;  // group -> its numbers
  for (const SurveyedProcessor& p : s.surveyed) {
    if (kind_of(vendor_rules(s.vendor).core_leaves, p) == kind.kind) {
      if (s.os_family == OsFamily::linux_build) {
        groups[0].push_back(p.number);
      } else {
        groups[p.number / 64].push_back(p.number % 64);
      }
    }
  }
  uint64_t mask = 0;
  for (const auto& [group, numbers] : groups) {
    std::vector<uint32_t> sorted = numbers;
    std::sort(sorted.begin(), sorted.end());
    kind.cpus += kind.cpus.empty() ? "" : ",";
    kind.cpus += group == 0 ? "" : std::to_string(group) + ":";
    kind.cpus += format_cpu_list(sorted);
    for (const uint32_t n : sorted) {
      mask |= group == 0 && n < 64 ? uint64_t{1} << n : 0;
    }
  }
  if (mask != 0) {
    int digits = 1;
    while (digits < 16 && (mask >> (4 * digits)) != 0) {
      ++digits;
    }
    kind.mask = hex_text(mask, digits);
  }
}

// What the standard, short, XML, JSON and metrics forms print of the record
// as detection and refinement left it, before the extended facts read the
// feature leaves again.
void settle_record_facts(Facts& f, const ProcessorState& s, const CpuidRegs& power_leaf) {
  f.has_tsc = has_flag(s, flag::kTsc);
  f.recognised = is_recognised(s.vendor);
  f.vendor_long = vendor_display_name(s.vendor, s.cpuid_sign, NameForm::long_form);
  f.vendor_short = vendor_display_name(s.vendor, s.cpuid_sign, NameForm::short_form);
  f.vendor_name = f.recognised ? without_trailing_blanks(f.vendor_long) : "";
  f.vendor_string = s.vendor_string;
  if (f.recognised) {
    f.model_long = model_text(s, NameForm::long_form);
    f.model_short = model_text(s, NameForm::short_form);
  }
  const NameText name = processor_name_text(s);
  f.name_present = name.present;
  f.name.assign(name.text, name.length);
  f.signature = signature_of(s.cpuid_sign);

  f.packages = s.physical_cpus;
  f.cores = s.cores;
  f.threads = s.threads;
  f.surveyed =
      static_cast<uint32_t>(std::ranges::count(s.surveyed, true, &SurveyedProcessor::visited));
  f.surveyed_from_os = s.survey.from_os;
  f.survey_complete = s.survey.complete;
  const bool one_kind = s.package.core_kinds.size() == 1;
  for (const CoreKindCount& k : s.package.core_kinds) {
    KindFacts kind{k.kind, one_kind ? "uniform" : core_kind_name(k.kind), k.cores, k.threads, "",
                   ""};
    kind_processors(s, kind);
    f.core_kinds.push_back(kind);
  }

  f.l1 = s.l1_line;
  f.l2 = s.l2_line;
  f.l3 = s.l3_line;
  f.l3_shown = s.l3_line_shown;
  f.cache_detail = s.cache_detail;

  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    FeatureFacts& feature = f.features[i];
    feature.set = feature_flag(s, table[i], power_leaf);
    feature.line = shows_feature_line(s, table[i]);
    feature.extension = shows_extension(s, table[i], feature.set);
    f.extensions_any = f.extensions_any || (table[i].opens_line && feature.set);
    f.extensions_second_line =
        f.extensions_second_line || (table[i].opens_second_line && feature.set);
  }

  f.microarchitecture = find_microarchitecture(s.vendor, s.cpuid_sign, name_string(s));
  // After an incomplete survey, a die of one core design has one kind.
  if (f.core_kinds.empty() && f.microarchitecture != nullptr &&
      printed_designs({}, *f.microarchitecture).size() == 1) {
    if (const std::optional<CoreKindCount> one = one_kind_of_incomplete_survey(s)) {
      f.core_kinds.push_back({one->kind, "uniform", one->cores, one->threads, "", ""});
    }
  }
  if (f.microarchitecture != nullptr) {
    f.designs = printed_designs(f.core_kinds, *f.microarchitecture);
  }
}

// The extended facts as the extended report, JSON and the metrics print
// them.
void settle_extended_facts(Facts& f, const ProcessorState& s) {
  const ExtendedFacts& e = s.extended;
  if (e.has_microcode) {
    f.microcode = "0x" + hex_text(e.microcode, 8);
  }
  f.has_hypervisor = e.has_hypervisor;
  f.hypervisor.assign(e.hypervisor.data(), e.hypervisor_length);
  f.virtualization = e.virtualization;
  f.frequencies = e.frequencies;
  f.level = usable_level(s);
  f.processor_level = processor_level(s);
  f.has_xcr0 = e.has_xcr0;
  if (e.has_xcr0) {
    f.xcr0 = "0x" + hex_text(e.xcr0, 16);
    for (const StateGroup& group : state_groups()) {
      if (state_enabled(e, group)) {
        f.os_state.push_back(&group);
      }
    }
  }
  f.avx10 = avx10_of(s);
  for (const VectorGroup& group : vector_groups()) {
    Facts::VectorGroupFacts listed{&group, {}};
    for (const VectorMember& m : group.members) {
      if (!has_flag(s, m.flag)) {
        continue;
      }
      if (!state_bits_enabled(e, group.state)) {
        f.vector_state_off = true;
        continue;
      }
      listed.members.push_back(m.name);
      f.vector_flags.push_back(m.flag.name);
    }
    if (!listed.members.empty()) {
      f.vector_groups.push_back(listed);
    }
  }
  for (const FeatureFlag& x : isa_extensions()) {
    f.isa_extensions.emplace_back(x.name, flag_usable(s, x));
  }
  for (const FeatureFlag& row : feature_flags()) {
    if (has_flag(s, row)) {
      f.flags.push_back(row.name);
    }
  }
}

void settle_debug_facts(Facts& f, const ProcessorState& s, OsFamily system) {
  f.debug.kernel_version = system == OsFamily::linux_build;
  f.debug.wow64 = s.is_wow64 == 1;
  f.debug.group_line = s.os_version >= 0x601 && s.is_wow64 == 1;
  f.debug.group_count = s.group_count;
  // The initial APIC IDs of the processors the survey read.
  for (const SurveyedProcessor& p : s.surveyed) {
    if (p.visited) {
      f.debug.apic_ids.push_back(p.initial_apic_id);
    }
  }
}

}  // namespace

ReportForm report_form(OptionFlags options) {
  if (options.has(kAllDump)) {
    return ReportForm::all_dump;
  }
  if (options.has(kJson)) {
    return ReportForm::json;
  }
  if (options.has(kPrometheus)) {
    return ReportForm::metrics;
  }
  if (options.has(kXml)) {
    return ReportForm::xml;
  }
  if (options.has(kFrequencyOnly)) {
    return ReportForm::frequency;
  }
  if (options.has(kShortDisplay)) {
    return ReportForm::short_line;
  }
  if (options.has(kDebugMode)) {
    return ReportForm::debug;
  }
  if (options.has(kExtended)) {
    return ReportForm::extended;
  }
  return ReportForm::standard;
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

const char* kind_label(const std::optional<CoreKind>& kind) {
  return kind.has_value() ? core_kind_name(*kind) : "uniform";
}

const char* virtual_role_name(VirtualRole role) {
  switch (role) {
    case VirtualRole::guest:
      return "guest";
    case VirtualRole::root:
      return "root";
    case VirtualRole::unknown:
      break;
  }
  return nullptr;
}

const char* confidential_name(ConfidentialGuest guest) {
  switch (guest) {
    case ConfidentialGuest::tdx:
    case ConfidentialGuest::hyperv_tdx:
      return "tdx";
    case ConfidentialGuest::hyperv_vbs:
      return "vbs";
    case ConfidentialGuest::hyperv_snp:
      return "snp";
    case ConfidentialGuest::none:
      break;
  }
  return nullptr;
}

const char* confidential_text(ConfidentialGuest guest) {
  switch (guest) {
    case ConfidentialGuest::tdx:
    case ConfidentialGuest::hyperv_tdx:
      return "TDX guest";
    case ConfidentialGuest::hyperv_vbs:
      return "VBS guest";
    case ConfidentialGuest::hyperv_snp:
      return "SEV-SNP guest";
    case ConfidentialGuest::none:
      break;
  }
  return nullptr;
}

const char* cache_type_name(CacheType type) {
  switch (type) {
    case CacheType::data:
      return "data";
    case CacheType::instruction:
      return "instruction";
    case CacheType::unified:
      return "unified";
    case CacheType::trace:
      return "trace";
    case CacheType::none:
      break;
  }
  return "";
}

std::vector<DesignFacts> printed_designs(const std::vector<KindFacts>& kinds,
                                         const Microarchitecture& row) {
  std::vector<DesignFacts> designs;
  if (kinds.empty()) {
    for (size_t k = 0; k < kCoreKinds; ++k) {
      if (row.kinds[k].name != nullptr) {
        designs.push_back({static_cast<CoreKind>(k), "", row.kinds[k]});
      }
    }
  } else {
    for (const KindFacts& k : kinds) {
      const CoreDesign& design = row.kind(k.kind);
      if (design.name != nullptr) {
        designs.push_back({k.kind, "", design});
      } else if (kinds.size() == 1) {
        designs.push_back({k.kind, "", row.kind(CoreKind::performance)});
      }
    }
  }
  if (designs.empty()) {
    designs.push_back({CoreKind::performance, "", row.kind(CoreKind::performance)});
  }
  for (DesignFacts& d : designs) {
    d.label = designs.size() == 1 ? "uniform" : core_kind_name(d.kind);
  }
  return designs;
}

Facts gather_facts(RunContext& ctx, ReportForm form) {
  if (form == ReportForm::all_dump) {
    Facts f;
    f.form = form;
    f.options = ctx.options;
    f.all_dump = collect_all_processor_dump(ctx);
    return f;
  }
  // JSON and the metrics describe a processor without CPUID too; start-up
  // refuses one before every other form.
  if ((form == ReportForm::json || form == ReportForm::metrics) &&
      !ctx.platform.cpuid_supported()) {
    Facts f;
    f.form = form;
    f.options = ctx.options;
    return f;
  }
  detect_processor(ctx);
  return gather_form_facts(ctx, form);
}

Facts gather_requirement_facts(RunContext& ctx, const std::vector<RequirementItem>& items) {
  Facts f;
  f.form = ReportForm::requirements;
  f.options = ctx.options;
  f.has_cpuid = ctx.platform.cpuid_supported();
  if (!f.has_cpuid) {
    for (const RequirementItem& item : items) {
      f.requirements.push_back(unmet_requirement(item));
    }
    return f;
  }
  detect_processor(ctx);
  f.ran.extended = true;
  read_extended_facts(ctx);
  for (const RequirementItem& item : items) {
    f.requirements.push_back(check_requirement(ctx.state, item));
  }
  return f;
}

Facts gather_form_facts(RunContext& ctx, ReportForm form) {
  Facts f;
  f.form = form;
  f.options = ctx.options;
  f.has_cpuid = true;
  ProcessorState& s = ctx.state;

  if (refines(form)) {
    f.ran.refinement = true;
    f.refinement_clock.outcome = refine_product_class(ctx);
    f.refinement_clock.measured = f.refinement_clock.outcome.result != ClockResult::not_measured;
    f.refinement_clock.mhz = s.speed_mhz;
    f.refinement_clock.tenths = s.speed_tenths;
  }
  const bool tsc = has_flag(s, flag::kTsc);
  // The extended report is the verbose one with more lines after it, and
  // JSON and the metrics measure after the extended facts.
  const bool speed_after_extended = form == ReportForm::json || form == ReportForm::metrics;
  if (!speed_after_extended && measures_speed(form, f.options, tsc)) {
    f.ran.speed = true;
    f.speed = measure(ctx);
  }
  // The Cool'n'Quiet line reads leaf 0x80000007 where the verbose report
  // writes it.
  CpuidRegs power_leaf;
  if (is_verbose(form, f.options) &&
      shows_feature_line(s, feature_table()[kPowerManagementFeature])) {
    f.ran.power_leaf = true;
    power_leaf = ctx.platform.cpuid(0x80000007, 0);
  }
  settle_record_facts(f, s, power_leaf);

  if (form == ReportForm::extended || speed_after_extended) {
    f.ran.extended = true;
    read_extended_facts(ctx);
    settle_extended_facts(f, s);
    f.profiles = check_profiles(s);
  }
  if (speed_after_extended && measures_speed(form, f.options, tsc)) {
    f.ran.speed = true;
    f.speed = measure(ctx);
  }
  settle_speed(f);

  if (form == ReportForm::debug) {
    f.ran.debug = true;
    f.debug.dump = collect_debug_dump(ctx);
    settle_debug_facts(f, s, ctx.platform.os_family());
  }
  return f;
}

}  // namespace tavrik
