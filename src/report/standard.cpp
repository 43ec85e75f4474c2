// The standard report, normal and verbose.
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

void write_speed_line(const Facts& f, Output& out) {
  write_text(out, " Internal CPU speed  : ");
  if (!f.has_tsc) {
    write_text(out, " Unable to measure; No TSC\r\n");
    return;
  }
  // A failure line ends the line; a silent "no value" leaves it to us.
  if (write_clock_failure(out, f.speed.outcome)) {
    return;
  }
  if (!f.speed_text.empty()) {
    write_text(out, f.speed_text.c_str());
    write_text(out, " MHz");
  }
  write_text(out, kCrLf);
}

// One line per feature the processor's generation and vendor call for; the
// first carries the label of the list.
void write_feature_lines(const Facts& f, Output& out) {
  bool first = true;
  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (!f.features[i].line) {
      continue;
    }
    write_text(out, first ? " CPU Features        : " : "                       ");
    first = false;
    write_text(out, table[i].label);
    write_text(out, ": ");
    write_yes_no(out, f.features[i].set);
  }
}

// The extensions on one line, or "None" without MMX, SSE and SSE2; a second
// line follows only with AES, AVX or F16C.
void write_extension_line(const Facts& f, Output& out) {
  write_text(out, " Instr set extensions: ");
  if (!f.extensions_any) {
    write_text(out, "None\r\n");
    return;
  }
  bool second_line_open = false;
  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].extension_rule == ExtensionRule::second_line) {
      if (!f.extensions_second_line) {
        continue;
      }
      if (!second_line_open) {
        write_text(out, ",\r\n                      ");
        second_line_open = true;
      }
    }
    if (f.features[i].extension) {
      write_text(out, table[i].extension);
    }
  }
  write_text(out, kCrLf);
}

void write_cache_lines(const Facts& f, Output& out) {
  write_text(out, " Size of L1 cache    : ");
  write_cache_line(out, f.l1);
  write_text(out, kCrLf);
  write_text(out, " Integrated L2 cache : ");
  write_cache_line(out, f.l2);
  write_text(out, kCrLf);
  if (f.l3_shown) {
    write_text(out, " Integrated L3 cache : ");
    write_cache_line(out, f.l3);
    write_text(out, kCrLf);
  }
}

}  // namespace

void report_standard(const Facts& f, Output& out) {
  // Before the first line: a failed measurement inside refinement leaves its
  // line here.
  write_clock_failure(out, f.refinement_clock.outcome);

  write_text(out, " CPU Vendor and Model: ");
  write_vendor_and_model(out, f, NameForm::long_form);
  write_text(out, kCrLf);

  if (!f.options.has(kCpuidOnly)) {
    write_speed_line(f, out);
  }

  write_text(out, " System CPU count    : ");
  write_decimal(out, f.packages);
  write_text(out, " Physical CPU(s), ");
  write_decimal(out, f.cores);
  write_text(out, " Core(s) per CPU, ");
  write_decimal(out, f.threads);
  write_text(out, " Thread(s)\r\n");

  write_text(out, " CPU-ID Vendor string: ");
  write_shown_bytes(out, f.vendor_string.data(), f.vendor_string.size());
  write_text(out, kCrLf);

  if (f.name_present) {
    write_text(out, " CPU-ID Name string  : ");
    write_shown_bytes(out, f.name.data(), f.name.size());
    write_text(out, kCrLf);
  }

  write_text(out, " CPU-ID Signature    : ");
  write_text(out, f.signature.digits.c_str());
  write_text(out, kCrLf);

  // The extended report is the verbose one with more lines after it.
  if (!f.options.has(kVerbose) && f.form != ReportForm::extended) {
    write_text(out, kSignatureLegend);
    return;
  }
  write_feature_lines(f, out);
  write_extension_line(f, out);
  write_cache_lines(f, out);
}

}  // namespace tavrik
