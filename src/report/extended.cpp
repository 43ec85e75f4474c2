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

std::string avx10_text(const Avx10& avx10) {
  std::string text = "AVX10." + std::to_string(avx10.version);
  for (uint32_t i = 0; i < avx10.vector_lengths; ++i) {
    text += (i == 0 ? ", " : "/") + std::to_string(avx10.vector_bits[i]);
  }
  return avx10.vector_lengths == 0 ? text : text + "-bit vectors";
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
    write_bytes(out, f.hypervisor.data(), f.hypervisor.size());
  } else {
    write_text(out, "None");
  }
  write_text(out, kCrLf);
  write_wrapped_line(out, "x86-64 level", level_text(f), BreakAt::blank);
  if (f.avx10.present) {
    write_wrapped_line(out, "AVX10 version", avx10_text(f.avx10), BreakAt::blank);
  }
  write_wrapped_line(out, "OS-enabled state", os_state_text(f), BreakAt::blank);
  write_wrapped_line(out, "CPUID flags", flag_list_text(f.flags), BreakAt::blank);
}

}  // namespace tavrik
