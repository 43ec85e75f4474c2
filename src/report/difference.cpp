// tavrik32-replay --diff: each machine's identification, levels, OS state
// and profiles, then the flags that only one has, then the count and cache
// lines that differ.
//
//     FILE1               : host.txt
//     CPU Vendor and Model: AMD Ryzen 5/7/9 7000 series ...
//     ...
//     only in FILE1       : avx512f avx512dq ...
//     only in FILE2       : hypervisor
//     System CPU count    : FILE1 1 Physical CPU(s), 16 Core(s) per CPU, 32 Thread(s)
//                           FILE2 1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)
#include <string>

#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

const char* level_or_none(X86Level level) {
  const char* name = level_name(level);
  return name == nullptr ? "None" : name;
}

void write_side(const Facts& f, const char* side, const std::string& name, Output& out) {
  write_wrapped_line(out, side, name, BreakAt::blank);
  if (!f.has_cpuid) {
    write_text(out, " CPUID               : None (the processor has no CPUID)\r\n");
    return;
  }
  write_text(out, " CPU Vendor and Model: ");
  write_vendor_and_model(out, f, NameForm::long_form);
  write_text(out, kCrLf);
  write_cpuid_string_lines(out, f);
  write_wrapped_line(out, "x86-64 level", level_or_none(f.level), BreakAt::blank);
  write_wrapped_line(out, "Processor's level", level_or_none(f.processor_level), BreakAt::blank);
  write_wrapped_line(out, "OS-enabled state", os_state_text(f), BreakAt::blank);
  std::vector<const char*> met;
  for (const RequirementResult& r : f.profiles) {
    if (r.met) {
      met.push_back(r.item.c_str());
    }
  }
  write_wrapped_line(out, "Profiles met", flag_list_text(met), BreakAt::blank);
}

// A line of the standard report whose values differ: each side's after its
// name.
void write_two_values(const char* label, const std::string& first, const std::string& second,
                      Output& out) {
  std::string text = " ";
  text += label;
  text.resize(21, ' ');
  text += ": FILE1 " + first + kCrLf + std::string(23, ' ') + "FILE2 " + second + kCrLf;
  write_bytes(out, text.data(), text.size());
}

// A cache line's text, as the standard report writes it.
std::string cache_text(const CacheLine& line, bool shown) {
  if (!shown) {
    return "(no line)";
  }
  LfTextOutput text;
  write_cache_line(text, line);
  return text.text();
}

}  // namespace

void report_difference(const Facts& first, const Facts& second, const MachineDifference& d,
                       const std::string& first_name, const std::string& second_name, Output& out) {
  write_side(first, "FILE1", first_name, out);
  write_text(out, kCrLf);
  write_side(second, "FILE2", second_name, out);
  if (!first.has_cpuid || !second.has_cpuid) {
    return;
  }
  write_text(out, kCrLf);
  write_wrapped_line(out, "only in FILE1", flag_list_text(d.only_first), BreakAt::blank);
  write_wrapped_line(out, "only in FILE2", flag_list_text(d.only_second), BreakAt::blank);
  if (d.counts) {
    write_two_values("System CPU count", counts_text(first), counts_text(second), out);
  }
  if (d.l1) {
    write_two_values("Size of L1 cache", cache_text(first.l1, true), cache_text(second.l1, true),
                     out);
  }
  if (d.l2) {
    write_two_values("Integrated L2 cache", cache_text(first.l2, true), cache_text(second.l2, true),
                     out);
  }
  if (d.l3) {
    write_two_values("Integrated L3 cache", cache_text(first.l3, first.l3_shown),
                     cache_text(second.l3, second.l3_shown), out);
  }
}

}  // namespace tavrik
