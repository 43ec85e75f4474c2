// The extended report (/E): the verbose report, then what the processor and
// the operating system say beyond it: the hypervisor, the x86-64 level, the
// state the operating system has enabled and every CPUID feature flag.
#include <string>

#include "core/console.h"
#include "detect/extended_facts.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

std::string level_text(const ProcessorState& facts) {
  const X86Level usable = usable_level(facts);
  const X86Level processor = processor_level(facts);
  if (processor == X86Level::none) {
    return "None (a 32-bit processor)";
  }
  std::string text = level_name(usable);
  if (processor > usable) {
    // "x86-64-v4" without its "x86-64-".
    text += std::string(" (the processor has ") + (level_name(processor) + 7) + "; OS state off)";
  }
  return text;
}

std::string avx10_text(const Avx10& avx10) {
  std::string text = "AVX10." + std::to_string(avx10.version);
  for (uint32_t i = 0; i < avx10.vector_lengths; ++i) {
    text += (i == 0 ? ", " : "/") + std::to_string(avx10.vector_bits[i]);
  }
  return avx10.vector_lengths == 0 ? text : text + "-bit vectors";
}

std::string os_state_text(const ExtendedFacts& facts) {
  if (!facts.has_xcr0) {
    return "None (XSAVE not enabled by the OS)";
  }
  std::string text;
  for (const StateGroup& group : state_groups()) {
    if (state_enabled(facts, group)) {
      text += group.name;
      text += ' ';
    }
  }
  return (text.empty() ? "None " : text) + "(XCR0=0x" + upper_hex(facts.xcr0, 16) + ")";
}

std::string flags_text(const ProcessorState& facts) {
  std::string text;
  for (const FeatureFlag& flag : feature_flags()) {
    if (has_flag(facts, flag)) {
      text += text.empty() ? "" : " ";
      text += flag.name;
    }
  }
  return text.empty() ? "None" : text;
}

}  // namespace

void report_extended(RunContext& ctx) {
  report_standard(ctx);
  read_extended_facts(ctx);
  const ExtendedFacts& facts = ctx.state.extended;

  write_wrapped_line(ctx, "Processors surveyed", survey_text(ctx.state), BreakAt::blank);
  write_wrapped_line(ctx, "Core kinds", core_kinds_text(ctx.state), BreakAt::plus);
  write_wrapped_line(ctx, "Microarchitecture", microarchitecture_text(ctx.state), BreakAt::plus);
  write_text(ctx, " Microcode revision  : ");
  write_text(ctx, facts.has_microcode ? ("0x" + upper_hex(facts.microcode, 8)).c_str() : "Unknown");
  write_text(ctx, kCrLf);
  write_text(ctx, " Hypervisor          : ");
  if (facts.has_hypervisor) {
    write_bytes(ctx, facts.hypervisor.data(), facts.hypervisor_length);
  } else {
    write_text(ctx, "None");
  }
  write_text(ctx, kCrLf);
  write_wrapped_line(ctx, "x86-64 level", level_text(ctx.state), BreakAt::blank);
  if (const Avx10 avx10 = avx10_of(ctx.state); avx10.present) {
    write_wrapped_line(ctx, "AVX10 version", avx10_text(avx10), BreakAt::blank);
  }
  write_wrapped_line(ctx, "OS-enabled state", os_state_text(facts), BreakAt::blank);
  write_wrapped_line(ctx, "CPUID flags", flags_text(ctx.state), BreakAt::blank);
}

}  // namespace tavrik
