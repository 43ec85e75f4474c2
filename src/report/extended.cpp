// The extended report (/E): the verbose report, then what the processor and
// the operating system say beyond it: the survey, the core kinds, the
// microarchitecture, the microcode revision, the hypervisor, the x86-64
// level, the state the operating system has enabled and every CPUID feature
// flag.
#include <string>

#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

std::string level_text(const Facts& f) {
  if (f.processor_level == X86Level::none) {
    return "None (a 32-bit processor)";
  }
  std::string text = level_name(f.level);
  if (f.processor_level > f.level) {
    // "x86-64-v4" without its "x86-64-".
    text += std::string(" (the processor has ") + (level_name(f.processor_level) + 7) +
            "; OS state off)";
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

std::string os_state_text(const Facts& f) {
  if (!f.has_xcr0) {
    return "None (XSAVE not enabled by the OS)";
  }
  std::string text;
  for (const StateGroup* group : f.os_state) {
    text += group->name;
    text += ' ';
  }
  return (text.empty() ? "None " : text) + "(XCR0=" + f.xcr0 + ")";
}

std::string flags_text(const Facts& f) {
  std::string text;
  for (const char* name : f.flags) {
    text += text.empty() ? "" : " ";
    text += name;
  }
  return text.empty() ? "None" : text;
}

}  // namespace

void report_extended(const Facts& f, Output& out) {
  report_standard(f, out);
  write_wrapped_line(out, "Processors surveyed", survey_text(f), BreakAt::blank);
  write_wrapped_line(out, "Core kinds", core_kinds_text(f), BreakAt::plus);
  write_wrapped_line(out, "Microarchitecture", microarchitecture_text(f), BreakAt::plus);
  write_text(out, " Microcode revision  : ");
  write_text(out, f.microcode.empty() ? "Unknown" : f.microcode.c_str());
  write_text(out, kCrLf);
  write_text(out, " Hypervisor          : ");
  if (f.has_hypervisor) {
    write_shown_bytes(out, f.hypervisor.data(), f.hypervisor.size());
  } else {
    write_text(out, "None");
  }
  write_text(out, kCrLf);
  write_wrapped_line(out, "x86-64 level", level_text(f), BreakAt::blank);
  if (f.avx10.present) {
    write_wrapped_line(out, "AVX10 version", avx10_text(f.avx10), BreakAt::blank);
  }
  write_wrapped_line(out, "OS-enabled state", os_state_text(f), BreakAt::blank);
  write_wrapped_line(out, "CPUID flags", flags_text(f), BreakAt::blank);
}

}  // namespace tavrik
