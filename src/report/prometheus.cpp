// The metrics report (/P): the facts of the JSON report as gauges in the
// Prometheus text exposition format 0.0.4, for the textfile collectors of
// node_exporter and windows_exporter. No banner; LF line ends, which the
// format requires, on every platform.
#include <string>

#include "core/console.h"
#include "detect/clock.h"
#include "detect/extended_facts.h"
#include "model/model.h"
#include "report/features.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// A label value of processor bytes: bytes from 0x80 as the Latin-1
// characters they stand for (in UTF-8), backslash, quote and line feed
// escaped as the format says, every other control character a blank.
std::string label_value(const char* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\\' || byte == '"') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte == '\n') {
      out += "\\n";
    } else if (byte < 0x20 || byte == 0x7F) {
      out += ' ';
    } else if (byte >= 0x80) {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

std::string label_value(const std::string& text) {
  return label_value(text.data(), text.size());
}

void add_help(std::string& out, const char* name, const char* help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += " gauge\n";
}

void add_sample(std::string& out, const char* name, const std::string& labels, uint64_t value) {
  out += name;
  if (!labels.empty()) {
    out += '{' + labels + '}';
  }
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

void add_label(std::string& labels, const char* name, const std::string& value) {
  labels += labels.empty() ? "" : ",";
  labels += name;
  labels += "=\"" + value + '"';
}

// The identification texts; a text the program does not have is empty.
std::string info_labels(RunContext& ctx, const char* release_version) {
  std::string labels;
  const ProcessorState& s = ctx.state;
  const bool known = ctx.platform.cpuid_supported();
  const ExtendedFacts& facts = s.extended;
  std::string vendor, model, name, signature, codename, level, hypervisor, microcode;
  if (known) {
    vendor = label_value(vendor_name(s));
    if (is_recognised(s.vendor)) {
      model = label_value(model_text(s, NameForm::long_form));
    }
    if (const NameText text = processor_name_text(s); text.present) {
      name = label_value(text.text, text.length);
    }
    signature = "0x" + signature_digits(s);
    if (const Microarchitecture* row = record_microarchitecture(s); row != nullptr) {
      codename = label_value(row->codename);
    }
    if (const char* text = level_name(usable_level(s)); text != nullptr) {
      level = text;
    }
    if (facts.has_hypervisor) {
      hypervisor = label_value(facts.hypervisor.data(), facts.hypervisor_length);
    }
    if (facts.has_microcode) {
      microcode = "0x" + upper_hex(facts.microcode, 8);
    }
  }
  add_label(labels, "vendor", vendor);
  add_label(labels, "model", model);
  add_label(labels, "name", name);
  add_label(labels, "signature", signature);
  add_label(labels, "codename", codename);
  add_label(labels, "x86_64_level", level);
  add_label(labels, "hypervisor", hypervisor);
  add_label(labels, "microcode", microcode);
  add_label(labels, "version", label_value(release_version));
  return labels;
}

// The standard report's speed in hertz; false under /C, without a
// time-stamp counter or a value.
bool clock_hertz(RunContext& ctx, uint64_t& hertz) {
  ProcessorState& s = ctx.state;
  if (ctx.options.has(kCpuidOnly) || !has_flag(s, flag::kTsc)) {
    return false;
  }
  measure_clock_speed(ctx);
  if (s.speed_mhz == 0) {
    return false;
  }
  const uint64_t tenths = ctx.options.has(kRegistrySpeed) ? 0 : s.speed_tenths;
  hertz = uint64_t{s.speed_mhz} * 1000000 + tenths * 100000;
  return true;
}

// Every cache of a line added, in bytes; false for Unknown and None.
bool line_bytes(const CacheLine& line, uint64_t& bytes) {
  if (line.size != CacheSize::sized) {
    return false;
  }
  uint64_t kb = 0;
  for (uint8_t i = 0; i < line.groups.count; ++i) {
    const CacheGroup& group = line.groups.groups[i];
    kb += uint64_t{line.counted ? group.count : 1} * group.kb;
  }
  bytes = kb * 1024;
  return true;
}

}  // namespace

void report_prometheus(RunContext& ctx, const char* release_version) {
  ProcessorState& s = ctx.state;
  const bool known = ctx.platform.cpuid_supported();
  if (known) {
    // A failed measurement writes no line here, as in XML.
    refine_product_class(ctx);
    read_extended_facts(ctx);
  }
  std::string out;
  add_help(out, "tavrik32_info",
           "Processor identification; the labels hold the texts, the value is 1.");
  add_sample(out, "tavrik32_info", info_labels(ctx, release_version), 1);
  if (!known) {
    write_bytes(ctx, out.data(), out.size());
    return;
  }

  if (uint64_t hertz = 0; clock_hertz(ctx, hertz)) {
    add_help(out, "tavrik32_clock_hertz", "Internal clock speed, in hertz.");
    add_sample(out, "tavrik32_clock_hertz", "", hertz);
  }
  add_help(out, "tavrik32_packages", "Physical processors.");
  add_sample(out, "tavrik32_packages", "", s.physical_cpus);
  add_help(out, "tavrik32_cores", "Cores per physical processor.");
  add_sample(out, "tavrik32_cores", "", s.cores);
  add_help(out, "tavrik32_threads", "Logical processors.");
  add_sample(out, "tavrik32_threads", "", s.threads);

  if (s.core_kind_count != 0) {
    add_help(out, "tavrik32_kind_cores", "Cores of each core kind, from a complete survey.");
    for (uint8_t i = 0; i < s.core_kind_count; ++i) {
      std::string labels;
      add_label(labels, "kind",
                s.core_kind_count == 1 ? "uniform" : core_kind_name(s.core_kinds[i].kind));
      add_sample(out, "tavrik32_kind_cores", labels, s.core_kinds[i].cores);
    }
  }

  // The levels whose lines give sizes (the L3 where the verbose report has
  // its line); none, no metric.
  std::string caches;
  const CacheLine lines[] = {l1_line(s), l2_line(s), l3_line(s)};
  const char* const levels[] = {"l1", "l2", "l3"};
  for (size_t i = 0; i < 3; ++i) {
    if (uint64_t bytes = 0; (i < 2 || has_l3_line(s)) && line_bytes(lines[i], bytes)) {
      std::string labels;
      add_label(labels, "level", levels[i]);
      add_sample(caches, "tavrik32_cache_bytes", labels, bytes);
    }
  }
  if (!caches.empty()) {
    add_help(out, "tavrik32_cache_bytes",
             "Cache of each level in one physical processor, all its caches of the level added, "
             "in bytes.");
    out += caches;
  }

  add_help(out, "tavrik32_x86_64_level",
           "Usable x86-64 level: 0 none, 1 baseline, 2 to 4 for v2 to v4.");
  add_sample(out, "tavrik32_x86_64_level", "", static_cast<uint64_t>(usable_level(s)));

  add_help(out, "tavrik32_feature", "The 21 features of the XML report, 1 when present.");
  for (const Feature& feature : feature_table()) {
    if (feature.xml_tag == nullptr) {
      continue;
    }
    std::string labels;
    add_label(labels, "name", feature.xml_tag[0] == '_' ? feature.xml_tag + 1 : feature.xml_tag);
    add_sample(out, "tavrik32_feature", labels, feature_flag(ctx, feature) ? 1 : 0);
  }
  write_bytes(ctx, out.data(), out.size());
}

}  // namespace tavrik
