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

// "AVX-512 (F CD BW DQ VL), AVX-VNNI, AMX (TILE INT8 BF16), AVX10.1/512",
// " (OS state off)" where the processor has more; "None".
std::string vector_text(const Facts& f) {
  std::string text;
  for (const Facts::VectorGroupFacts& g : f.vector_groups) {
    text += text.empty() ? "" : ", ";
    if (g.group->avx10) {
      text += "AVX10.";
      text += std::to_string(f.avx10.version);
      if (f.avx10.vector_lengths != 0) {
        text += '/';
        text += std::to_string(f.avx10.vector_bits[f.avx10.vector_lengths - 1]);
      }
      continue;
    }
    text += g.group->name;
    if (g.group->listed) {
      text += " (";
      for (size_t i = 0; i < g.members.size(); ++i) {
        text += i == 0 ? "" : " ";
        text += g.members[i];
      }
      text += ")";
    }
  }
  if (text.empty()) {
    text = "None";
  }
  return f.vector_state_off ? text + " (OS state off)" : text;
}

}  // namespace

void report_extended(const Facts& f, Output& out) {
  report_standard(f, out);
  write_wrapped_line(out, "Processors surveyed", survey_text(f), BreakAt::blank);
  write_wrapped_line(out, "Core kinds", core_kinds_text(f), BreakAt::plus);
  if (const std::string cpus = core_kind_cpus_text(f); !cpus.empty()) {
    write_wrapped_line(out, "Core kind CPUs", cpus, BreakAt::comma);
  }
  write_cache_detail_lines(out, f);
  write_wrapped_line(out, "Microarchitecture", microarchitecture_text(f), BreakAt::plus);
  write_text(out, " Microcode revision  : ");
  write_text(out, f.microcode.empty() ? "Unknown" : f.microcode.c_str());
  write_text(out, kCrLf);
  write_wrapped_line(out, "Frequencies", frequencies_text(f), BreakAt::blank);
  write_text(out, " Hypervisor          : ");
  if (!f.has_hypervisor) {
    write_text(out, "None");
  } else {
    // The name the table gives the signature, else the signature as it is.
    const Virtualization& v = f.virtualization;
    if (v.name != nullptr) {
      write_text(out, v.name);
    } else {
      write_shown_bytes(out, f.hypervisor.data(), f.hypervisor.size());
    }
    if (v.role == VirtualRole::root) {
      write_text(out, " (root partition)");
    }
    if (const char* guest = confidential_text(v.confidential)) {
      write_text(out, " (");
      write_text(out, guest);
      write_text(out, ")");
    }
  }
  write_text(out, kCrLf);
  write_wrapped_line(out, "x86-64 level", level_text(f), BreakAt::blank);
  write_wrapped_line(out, "Vector extensions", vector_text(f), BreakAt::any_blank);
  if (f.avx10.present) {
    write_wrapped_line(out, "AVX10 version", avx10_text(f.avx10), BreakAt::blank);
  }
  write_wrapped_line(out, "OS-enabled state", os_state_text(f), BreakAt::blank);
  write_wrapped_line(out, "CPUID flags", flag_list_text(f.flags), BreakAt::blank);
}

}  // namespace tavrik
