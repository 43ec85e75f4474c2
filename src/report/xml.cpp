// The XML document: its prologue, which start-up writes before the CPUID
// test, and the report between the prologue and the end of the document.
#include <cstring>

#include "core/console.h"
#include "detect/clock.h"
#include "model/model.h"
#include "report/features.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// The three characters that XML reserves in content are written as
// references, and a byte outside printable ASCII (invalid in the declared
// encoding) as "?". The name string is the one text that the processor
// supplies; a vendor name ("DM&P ") and a model text may hold an ampersand.
void write_escaped(RunContext& ctx, const char* text, size_t length) {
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
      write_bytes(ctx, text + run_start, i - run_start);
      write_text(ctx, replacement);
      run_start = i + 1;
    }
  }
  write_bytes(ctx, text + run_start, length - run_start);
}

// An element on its own line, indented by two: "  <tag>", its content, then
// "</tag>" and CR LF.
void open_element(RunContext& ctx, const char* tag) {
  write_text(ctx, "  <");
  write_text(ctx, tag);
  write_text(ctx, ">");
}

void close_element(RunContext& ctx, const char* tag) {
  write_text(ctx, "</");
  write_text(ctx, tag);
  write_text(ctx, ">\r\n");
}

void write_escaped_element(RunContext& ctx, const char* tag, const char* text) {
  open_element(ctx, tag);
  write_escaped(ctx, text, std::strlen(text));
  close_element(ctx, tag);
}

void write_text_element(RunContext& ctx, const char* tag, const char* text) {
  open_element(ctx, tag);
  write_text(ctx, text);
  close_element(ctx, tag);
}

void write_decimal_element(RunContext& ctx, const char* tag, uint32_t value) {
  open_element(ctx, tag);
  write_decimal(ctx, value);
  close_element(ctx, tag);
}

// The flag elements of the feature table, every one for every processor,
// on the lines the table ends.
void write_flag_lines(RunContext& ctx) {
  bool line_open = false;
  for (const Feature& feature : feature_table()) {
    if (feature.xml_tag == nullptr) {
      continue;
    }
    if (!line_open) {
      write_text(ctx, "  ");
      line_open = true;
    }
    write_text(ctx, "<");
    write_text(ctx, feature.xml_tag);
    write_text(ctx, ">");
    write_one_zero(ctx, feature_flag(ctx, feature));
    write_text(ctx, "</");
    write_text(ctx, feature.xml_tag);
    write_text(ctx, ">");
    if (feature.ends_xml_line) {
      write_text(ctx, kCrLf);
      line_open = false;
    }
  }
}

}  // namespace

void write_xml_prologue(RunContext& ctx, const char* release_version, const char* maker_notice) {
  write_text(ctx, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\n");
  write_text(ctx, "<tavrik32>\r\n");
  write_text_element(ctx, "ident", "CPU Identification utility");
  write_text_element(ctx, "version", release_version);
  write_text_element(ctx, "copyright", maker_notice);
}

void report_xml(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  refine_product_class(ctx);

  write_escaped_element(ctx, "cpu_vendor", vendor_display_name(s, NameForm::long_form));
  write_escaped_element(ctx, "cpu_model",
                        is_recognised(s.vendor) ? model_text(s, NameForm::long_form) : "Unknown");

  // The line starts before the measurement; in XML mode a failure writes no
  // line, here or in refinement, and the speed is 0.
  open_element(ctx, "cpu_speed");
  uint32_t mhz = 0;
  if (has_flag(s, flag::kTsc) && !ctx.options.has(kCpuidOnly)) {
    measure_clock_speed(ctx);
    if (s.speed_mhz != 0) {
      mhz = whole_mhz(s);
    }
  }
  write_decimal(ctx, mhz);
  write_text(ctx, "</cpu_speed><speed_unit>MHz</speed_unit>\r\n");

  const NameText name = processor_name_text(s);
  open_element(ctx, "cpu_name");
  write_escaped(ctx, name.text, name.length);
  close_element(ctx, "cpu_name");

  open_element(ctx, "cpuid_sign");
  write_text(ctx, "0x");
  signature_text(ctx);
  close_element(ctx, "cpuid_sign");

  write_decimal_element(ctx, "physical_cpus", s.physical_cpus);
  write_decimal_element(ctx, "cores", s.cores);
  write_decimal_element(ctx, "threads", s.threads);

  write_flag_lines(ctx);

  open_element(ctx, "l1");
  write_l1_text(ctx);
  close_element(ctx, "l1");
  open_element(ctx, "l2");
  write_l2_text(ctx);
  close_element(ctx, "l2");
  open_element(ctx, "l3");
  write_l3_text(ctx);
  close_element(ctx, "l3");
  write_text(ctx, "</tavrik32>\r\n");
}

}  // namespace tavrik
