// The metrics report (/P): the facts of the JSON report as gauges in the
// Prometheus text exposition format 0.0.4, for the textfile collectors of
// node_exporter and windows_exporter. No banner; LF line ends, which the
// format requires, on every platform.
#include <string>

#include "core/console.h"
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
    } else {
      append_text_byte_utf8(out, byte);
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
std::string info_labels(const Facts& f, const char* release_version) {
  std::string labels;
  std::string vendor, model, name, signature, codename, level, hypervisor;
  if (f.has_cpuid) {
    vendor = label_value(f.vendor_name);
    if (f.recognised) {
      model = label_value(f.model_long);
    }
    if (f.name_present) {
      name = label_value(f.name);
    }
    signature = "0x" + f.signature.digits;
    if (f.microarchitecture != nullptr) {
      codename = label_value(f.microarchitecture->codename);
    }
    if (const char* text = level_name(f.level); text != nullptr) {
      level = text;
    }
    if (f.has_hypervisor) {
      hypervisor = label_value(f.hypervisor);
    }
  }
  add_label(labels, "vendor", vendor);
  add_label(labels, "model", model);
  add_label(labels, "name", name);
  add_label(labels, "signature", signature);
  add_label(labels, "codename", codename);
  add_label(labels, "x86_64_level", level);
  add_label(labels, "hypervisor", hypervisor);
  add_label(labels, "microcode", f.microcode);
  add_label(labels, "version", label_value(release_version));
  return labels;
}

// Every cache of a line added, in bytes; false for Unknown and None.
bool line_bytes(const CacheLine& line, uint64_t& bytes) {
  if (line.size != CacheSize::sized) {
    return false;
  }
  uint64_t kb = 0;
  for (const CacheGroup& group : line.groups) {
    kb += uint64_t{line.counted ? group.count : 1} * group.kb;
  }
  bytes = kb * 1024;
  return true;
}

}  // namespace

void report_prometheus(const Facts& f, Output& out_sink, const char* release_version) {
  std::string out;
  add_help(out, "tavrik32_info",
           "Processor identification; the labels hold the texts, the value is 1.");
  add_sample(out, "tavrik32_info", info_labels(f, release_version), 1);
  if (!f.has_cpuid) {
    write_bytes(out_sink, out.data(), out.size());
    return;
  }

  if (f.speed_hertz != 0) {
    add_help(out, "tavrik32_clock_hertz", "Internal clock speed, in hertz.");
    add_sample(out, "tavrik32_clock_hertz", "", f.speed_hertz);
  }
  if (f.has_hypervisor) {
    const Virtualization& v = f.virtualization;
    const auto text = [](const char* name) { return std::string(name == nullptr ? "" : name); };
    std::string labels;
    add_label(labels, "name", label_value(text(v.name)));
    add_label(labels, "role", text(virtual_role_name(v.role)));
    add_label(labels, "confidential", text(confidential_name(v.confidential)));
    add_help(out, "tavrik32_virtualization_info",
             "The hypervisor by name, the role under it (guest or root) and the confidential "
             "guest type; empty where not known. The value is 1.");
    add_sample(out, "tavrik32_virtualization_info", labels, 1);
  }
  std::string frequencies;
  for (const KindFrequencies& k : f.frequencies.kinds) {
    const std::pair<const char*, uint32_t> values[] = {
        {"base", k.base_mhz}, {"max", k.max_mhz}, {"bus", k.bus_mhz}};
    for (const auto& [type, mhz] : values) {
      if (mhz != 0) {
        std::string labels;
        add_label(labels, "type", type);
        add_label(labels, "kind", kind_label(k.kind));
        add_sample(frequencies, "tavrik32_frequency_hertz", labels, uint64_t{mhz} * 1000000);
      }
    }
  }
  if (!frequencies.empty()) {
    add_help(out, "tavrik32_frequency_hertz",
             "Base, maximum and bus frequency of each core kind, from CPUID leaf 0x16 or else "
             "the operating system, in hertz.");
    out += frequencies;
  }
  add_help(out, "tavrik32_packages", "Physical processors.");
  add_sample(out, "tavrik32_packages", "", f.packages);
  add_help(out, "tavrik32_cores", "Cores per physical processor.");
  add_sample(out, "tavrik32_cores", "", f.cores);
  add_help(out, "tavrik32_threads", "Logical processors.");
  add_sample(out, "tavrik32_threads", "", f.threads);

  if (!f.core_kinds.empty()) {
    add_help(out, "tavrik32_kind_cores", "Cores of each core kind, from a complete survey.");
    for (const KindFacts& k : f.core_kinds) {
      std::string labels;
      add_label(labels, "kind", k.label);
      add_sample(out, "tavrik32_kind_cores", labels, k.cores);
    }
  }

  // The levels whose lines give sizes (the L3 where the verbose report has
  // its line); none, no metric.
  std::string caches;
  const CacheLine* const lines[] = {&f.l1, &f.l2, &f.l3};
  const char* const levels[] = {"l1", "l2", "l3"};
  for (size_t i = 0; i < 3; ++i) {
    if (uint64_t bytes = 0; (i < 2 || f.l3_shown) && line_bytes(*lines[i], bytes)) {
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

  // Each cache of the detail that has a size in bytes (not a trace cache),
  // and its instances where they are known; a second group of one level,
  // type and kind (the two L3 sizes of an X3D part) takes a group label.
  std::string instance_bytes;
  std::string instances;
  for (size_t i = 0; i < f.cache_detail.size(); ++i) {
    const CacheDetail& d = f.cache_detail[i];
    if (d.type == CacheType::trace) {
      continue;
    }
    uint32_t group = 0;
    for (size_t k = 0; k < i; ++k) {
      const CacheDetail& e = f.cache_detail[k];
      group += e.level == d.level && e.type == d.type && e.kind == d.kind ? 1 : 0;
    }
    std::string level = "l";
    level += std::to_string(d.level);
    std::string labels;
    add_label(labels, "level", level);
    add_label(labels, "type", cache_type_name(d.type));
    add_label(labels, "kind", kind_label(d.kind));
    if (group != 0) {
      add_label(labels, "group", std::to_string(group));
    }
    add_sample(instance_bytes, "tavrik32_cache_instance_bytes", labels, uint64_t{d.kb} * 1024);
    if (d.instances.has_value()) {
      add_sample(instances, "tavrik32_cache_instances", labels, *d.instances);
    }
  }
  if (!instance_bytes.empty()) {
    add_help(out, "tavrik32_cache_instance_bytes",
             "Size of one cache of each level, type and core kind, in bytes.");
    out += instance_bytes;
  }
  if (!instances.empty()) {
    add_help(out, "tavrik32_cache_instances",
             "Caches of each level, type and core kind in one physical processor.");
    out += instances;
  }

  add_help(out, "tavrik32_x86_64_level",
           "Usable x86-64 level: 0 none, 1 baseline, 2 to 4 for v2 to v4.");
  add_sample(out, "tavrik32_x86_64_level", "", static_cast<uint64_t>(f.level));

  add_help(out, "tavrik32_isa_extension",
           "Instruction-set extensions from SSE4.2 to AMX and APX, 1 where the processor has one "
           "and the operating system enables its state.");
  for (const auto& [name, usable] : f.isa_extensions) {
    std::string labels;
    add_label(labels, "name", name);
    add_sample(out, "tavrik32_isa_extension", labels, usable ? 1 : 0);
  }

  add_help(out, "tavrik32_profile_met",
           "Whether the processor could run the system of each profile: 1 when it meets it.");
  for (const RequirementResult& r : f.profiles) {
    std::string labels;
    add_label(labels, "profile", label_value(r.item));
    add_sample(out, "tavrik32_profile_met", labels, r.met ? 1 : 0);
  }

  add_help(out, "tavrik32_feature", "The 21 features of the XML report, 1 when present.");
  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    const char* tag = table[i].xml_tag;
    if (tag == nullptr) {
      continue;
    }
    std::string labels;
    add_label(labels, "name", tag[0] == '_' ? tag + 1 : tag);
    add_sample(out, "tavrik32_feature", labels, f.features[i].set ? 1 : 0);
  }
  write_bytes(out_sink, out.data(), out.size());
}

}  // namespace tavrik
