// The XML document: its prologue, which start-up writes before the CPUID
// test, and the report between the prologue and the end of the document.
#include <cstring>

#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// The three characters that XML reserves in content are written as
// references, and a byte outside printable ASCII (invalid in the declared
// encoding) as "?". The name string is the one text that the processor
// supplies; a vendor name ("DM&P ") and a model text may hold an ampersand.
void write_escaped(Output& out, const char* text, size_t length) {
  size_t run_start = 0;
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    if (byte == '&') {
      replacement = "&amp;";
    } else if (byte == '<') {
      replacement = "&lt;";
    } else if (byte == '>') {
      replacement = "&gt;";
    } else if (byte < 0x20 || byte > 0x7E) {
      replacement = "?";
    }
    if (replacement != nullptr) {
      write_bytes(out, text + run_start, i - run_start);
      write_text(out, replacement);
      run_start = i + 1;
    }
  }
  write_bytes(out, text + run_start, length - run_start);
}

// An element on its own line, indented by two: "  <tag>", its content, then
// "</tag>" and CR LF.
void open_element(Output& out, const char* tag) {
  write_text(out, "  <");
  write_text(out, tag);
  write_text(out, ">");
}

void close_element(Output& out, const char* tag) {
  write_text(out, "</");
  write_text(out, tag);
  write_text(out, ">\r\n");
}

void write_escaped_element(Output& out, const char* tag, const char* text) {
  open_element(out, tag);
  write_escaped(out, text, std::strlen(text));
  close_element(out, tag);
}

void write_text_element(Output& out, const char* tag, const char* text) {
  open_element(out, tag);
  write_text(out, text);
  close_element(out, tag);
}

void write_decimal_element(Output& out, const char* tag, uint32_t value) {
  open_element(out, tag);
  write_decimal(out, value);
  close_element(out, tag);
}

// The flag elements of the feature table, every one for every processor,
// on the lines the table ends.
void write_flag_lines(const Facts& f, Output& out) {
  bool line_open = false;
  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    const Feature& feature = table[i];
    if (feature.xml_tag == nullptr) {
      continue;
    }
    if (!line_open) {
      write_text(out, "  ");
      line_open = true;
    }
    write_text(out, "<");
    write_text(out, feature.xml_tag);
    write_text(out, ">");
    write_one_zero(out, f.features[i].set);
    write_text(out, "</");
    write_text(out, feature.xml_tag);
    write_text(out, ">");
    if (feature.ends_xml_line) {
      write_text(out, kCrLf);
      line_open = false;
    }
  }
}

}  // namespace

void write_xml_prologue(Output& out, const char* release_version, const char* maker_notice) {
  write_text(out, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\n");
  write_text(out, "<tavrik32>\r\n");
  write_text_element(out, "ident", "CPU Identification utility");
  write_text_element(out, "version", release_version);
  write_text_element(out, "copyright", maker_notice);
}

void report_xml(const Facts& f, Output& out) {
  write_escaped_element(out, "cpu_vendor", f.vendor_long.c_str());
  write_escaped_element(out, "cpu_model", f.recognised ? f.model_long.c_str() : "Unknown");

  // In XML mode a failed measurement writes no line, here or in refinement,
  // and the speed is 0.
  open_element(out, "cpu_speed");
  write_decimal(out, f.speed.mhz != 0 ? f.speed.whole_mhz() : 0);
  write_text(out, "</cpu_speed><speed_unit>MHz</speed_unit>\r\n");

  open_element(out, "cpu_name");
  write_escaped(out, f.name.data(), f.name.size());
  close_element(out, "cpu_name");

  open_element(out, "cpuid_sign");
  write_text(out, "0x");
  write_text(out, f.signature.digits.c_str());
  close_element(out, "cpuid_sign");

  write_decimal_element(out, "physical_cpus", f.packages);
  write_decimal_element(out, "cores", f.cores);
  write_decimal_element(out, "threads", f.threads);

  write_flag_lines(f, out);

  open_element(out, "l1");
  write_cache_line(out, f.l1);
  close_element(out, "l1");
  open_element(out, "l2");
  write_cache_line(out, f.l2);
  close_element(out, "l2");
  open_element(out, "l3");
  write_cache_line(out, f.l3);
  close_element(out, "l3");
  write_text(out, "</tavrik32>\r\n");
}

}  // namespace tavrik
