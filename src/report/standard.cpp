// The standard report, normal and verbose.
#include "core/console.h"
#include "detect/clock.h"
#include "model/model.h"
#include "report/features.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

constexpr const char* kSignatureLegend =
    "                       |||||+- Stepping or sub-model no.\r\n"
    "                       ||||+- Model: Indicates CPU Model and 486 L1 cache mode\r\n"
    "                       |||+- Family: 4=486, Am5x86, Cx5x86\r\n"
    "                       |||           5=Pentium, Cx6x86, K5/K6, C6, mP6\r\n"
    "                       |||           6=PentiumPro/II/III, CxMII/III, Athlon, C3\r\n"
    "                       |||           F=Pentium4, Athlon64\r\n"
    "                       ||+- Type: 0=Standard, 1=Overdrive, 2=2nd Dual Pentium\r\n"
    "                       |+- Ext. Model: Extends the Base Model to an 8-bit value\r\n"
    "                       +- Ext. Family: Extends the Base Family value\r\n";

void write_speed_line(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  write_text(ctx, " Internal CPU speed  : ");
  if (!has_flag(s, flag::kTsc)) {
    write_text(ctx, " Unable to measure; No TSC\r\n");
    return;
  }
  // Measured afresh, even when refinement measured before. A failure line
  // ends the line; a silent "no value" leaves it to us.
  if (write_clock_failure(ctx, measure_clock_speed(ctx))) {
    return;
  }
  if (s.speed_mhz == 0) {
    write_text(ctx, kCrLf);
    return;
  }
  write_decimal(ctx, s.speed_mhz);
  if (!ctx.options.has(kRegistrySpeed)) {
    write_text(ctx, ".");
    write_decimal(ctx, s.speed_tenths);
  }
  write_text(ctx, " MHz\r\n");
}

// One line per feature the processor's generation and vendor call for; the
// first carries the label of the list.
void write_feature_lines(RunContext& ctx) {
  bool first = true;
  for (const Feature& feature : feature_table()) {
    if (!shows_feature_line(ctx.state, feature)) {
      continue;
    }
    write_text(ctx, first ? " CPU Features        : " : "                       ");
    first = false;
    write_text(ctx, feature.label);
    write_text(ctx, ": ");
    write_yes_no(ctx, feature_flag(ctx, feature));
  }
}

bool extension_shown(RunContext& ctx, const Feature& feature, bool sse, bool sse2) {
  switch (feature.extension_rule) {
    case ExtensionRule::none:
      return false;
    case ExtensionRule::first_line:
    case ExtensionRule::second_line:
      return feature_flag(ctx, feature);
    case ExtensionRule::under_sse:
      return sse && feature_flag(ctx, feature);
    case ExtensionRule::under_sse2:
      return sse && sse2 && feature_flag(ctx, feature);
    case ExtensionRule::under_sse2_amd:
      return sse && sse2 && vendor_rules(ctx.state.vendor).amd_lines && feature_flag(ctx, feature);
  }
  return false;
}

// The extensions on one line, or "None" without MMX, SSE and SSE2; a second
// line follows only with AES, AVX or F16C.
void write_extension_line(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, " Instr set extensions: ");
  bool any = false;
  bool second_line = false;
  for (const Feature& feature : feature_table()) {
    any = any || (feature.opens_line && feature_flag(ctx, feature));
    second_line = second_line || (feature.opens_second_line && feature_flag(ctx, feature));
  }
  if (!any) {
    write_text(ctx, "None\r\n");
    return;
  }
  const bool sse = has_flag(s, flag::kSse);
  const bool sse2 = has_flag(s, flag::kSse2);
  bool second_line_open = false;
  for (const Feature& feature : feature_table()) {
    if (feature.extension_rule == ExtensionRule::second_line) {
      if (!second_line) {
        continue;
      }
      if (!second_line_open) {
        write_text(ctx, ",\r\n                      ");
        second_line_open = true;
      }
    }
    if (extension_shown(ctx, feature, sse, sse2)) {
      write_text(ctx, feature.extension);
    }
  }
  write_text(ctx, kCrLf);
}

void write_cache_lines(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, " Size of L1 cache    : ");
  write_l1_text(ctx);
  write_text(ctx, kCrLf);
  write_text(ctx, " Integrated L2 cache : ");
  write_l2_text(ctx);
  write_text(ctx, kCrLf);
  if (has_l3_line(s)) {
    write_text(ctx, " Integrated L3 cache : ");
    write_l3_text(ctx);
    write_text(ctx, kCrLf);
  }
}

}  // namespace

void report_standard(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  // Before the first line: a failed measurement inside refinement leaves its
  // line here.
  write_clock_failure(ctx, refine_product_class(ctx));

  write_text(ctx, " CPU Vendor and Model: ");
  write_vendor_and_model(ctx, NameForm::long_form);
  write_text(ctx, kCrLf);

  if (!ctx.options.has(kCpuidOnly)) {
    write_speed_line(ctx);
  }

  write_text(ctx, " System CPU count    : ");
  write_decimal(ctx, s.physical_cpus);
  write_text(ctx, " Physical CPU(s), ");
  write_decimal(ctx, s.cores);
  write_text(ctx, " Core(s) per CPU, ");
  write_decimal(ctx, s.threads);
  write_text(ctx, " Thread(s)\r\n");

  write_text(ctx, " CPU-ID Vendor string: ");
  write_bytes(ctx, s.vendor_string.data(), s.vendor_string.size());
  write_text(ctx, kCrLf);

  const NameText name = processor_name_text(s);
  if (name.present) {
    write_text(ctx, " CPU-ID Name string  : ");
    write_bytes(ctx, name.text, name.length);
    write_text(ctx, kCrLf);
  }

  write_text(ctx, " CPU-ID Signature    : ");
  signature_text(ctx);
  write_text(ctx, kCrLf);

  // The extended report is the verbose one with more lines after it.
  if (!ctx.options.has(kVerbose) && !ctx.options.has(kExtended)) {
    write_text(ctx, kSignatureLegend);
    return;
  }
  write_feature_lines(ctx);
  write_extension_line(ctx);
  write_cache_lines(ctx);
}

}  // namespace tavrik
