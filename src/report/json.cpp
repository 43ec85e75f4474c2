// The JSON report (/J): one object for scripts and inventory tools, with the
// facts of the other forms as numbers, booleans and lists, the decoded
// signature and the hypervisor. UTF-8, two-space indentation, one member per
// line, CR LF line ends, no banner.
#include <cstring>
#include <string>

#include "core/console.h"
#include "detect/clock.h"
#include "detect/detect.h"
#include "detect/extended_facts.h"
#include "model/model.h"
#include "report/features.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// A JSON string of processor bytes: quote and backslash escaped, control
// characters and DEL as \u00xx, bytes from 0x80 as the Latin-1 characters
// they stand for.
void append_string(std::string& out, const char* text, size_t length) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if (byte >= 0x80) {
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
    } else {
      out += static_cast<char>(byte);
    }
  }
  out += '"';
}

void append_string(std::string& out, const char* text) {
  append_string(out, text, std::strlen(text));
}

void append_member(std::string& out, const char* key) {
  out += '"';
  out += key;
  out += "\": ";
}

void append_bool(std::string& out, bool value) {
  out += value ? "true" : "false";
}

// The vendor text, and the display name without its trailing space (none
// for an empty name).
void append_vendor(std::string& out, const ProcessorState& s) {
  out += "{";
  append_member(out, "text");
  append_string(out, s.vendor_string.data(), s.vendor_string.size());
  out += ", ";
  append_member(out, "name");
  const std::string name = vendor_name(s);
  if (name.empty()) {
    out += "null";
  } else {
    append_string(out, name.c_str());
  }
  out += "}";
}

void append_model(std::string& out, const ProcessorState& s) {
  if (!is_recognised(s.vendor)) {
    out += "null";
    return;
  }
  out += "{";
  append_member(out, "long");
  append_string(out, model_text(s, NameForm::long_form));
  out += ", ";
  append_member(out, "short");
  append_string(out, model_text(s, NameForm::short_form));
  out += "}";
}

// The decoded signature: the family with the extended family above base
// 0xF, the model with the extended model in families 6 and 0xF.
void append_signature(std::string& out, const ProcessorState& s) {
  const uint32_t sign = s.cpuid_sign;
  const uint32_t base_family = (sign >> 8) & 0xF;
  const uint32_t base_model = (sign >> 4) & 0xF;
  const uint32_t family = base_family == 0xF ? base_family + ((sign >> 20) & 0xFF) : base_family;
  const uint32_t model = base_family == 6 || base_family == 0xF
                             ? base_model + (((sign >> 16) & 0xF) << 4)
                             : base_model;
  out += "{";
  append_member(out, "value");
  // As the XML cpuid_sign.
  append_string(out, ("0x" + signature_digits(s)).c_str());
  out += ", ";
  append_member(out, "type");
  out += std::to_string((sign >> 12) & 0x3);
  out += ", ";
  append_member(out, "family");
  out += std::to_string(family);
  out += ", ";
  append_member(out, "model");
  out += std::to_string(model);
  out += ", ";
  append_member(out, "stepping");
  out += std::to_string(sign & 0xF);
  out += ", ";
  append_member(out, "class");
  out += std::to_string(sign >> 28);
  out += "}";
}

// The standard report's speed: MHz with its tenth, the registry's whole MHz
// under /R, none under /C, without a time-stamp counter or when the
// measurement gives no value (every failure leaves none).
void append_clock(std::string& out, RunContext& ctx) {
  ProcessorState& s = ctx.state;
  if (ctx.options.has(kCpuidOnly) || !has_flag(s, flag::kTsc)) {
    out += "null";
    return;
  }
  measure_clock_speed(ctx);
  if (s.speed_mhz == 0) {
    out += "null";
    return;
  }
  out += std::to_string(s.speed_mhz);
  if (!ctx.options.has(kRegistrySpeed)) {
    out += '.';
    out += std::to_string(s.speed_tenths);
  }
}

void append_counts(std::string& out, const ProcessorState& s) {
  out += "{";
  append_member(out, "packages");
  out += std::to_string(s.physical_cpus);
  out += ", ";
  append_member(out, "cores");
  out += std::to_string(s.cores);
  out += ", ";
  append_member(out, "threads");
  out += std::to_string(s.threads);
  out += "}";
}

// How many processors the survey visited of the operating system's, and
// whether that is all of them.
void append_survey(std::string& out, const ProcessorState& s) {
  out += "{";
  append_member(out, "visited");
  out += std::to_string(s.apic_count);
  out += ", ";
  append_member(out, "threads");
  out += std::to_string(s.threads);
  out += ", ";
  append_member(out, "complete");
  append_bool(out, survey_is_complete(s));
  out += "}";
}

// The core kinds of a complete survey; one group is "uniform".
void append_core_kinds(std::string& out, const ProcessorState& s) {
  if (s.core_kind_count == 0) {
    out += "null";
    return;
  }
  out += "[";
  for (uint8_t i = 0; i < s.core_kind_count; ++i) {
    const CoreKindCount& k = s.core_kinds[i];
    out += i == 0 ? "{" : ", {";
    append_member(out, "kind");
    append_string(out, s.core_kind_count == 1 ? "uniform" : core_kind_name(k.kind));
    out += ", ";
    append_member(out, "cores");
    out += std::to_string(k.cores);
    out += ", ";
    append_member(out, "threads");
    out += std::to_string(k.threads);
    out += "}";
  }
  out += "]";
}

// The code name and the core designs the machine has, or null for a
// processor the table lacks.
void append_microarchitecture(std::string& out, const ProcessorState& s) {
  const Microarchitecture* row = record_microarchitecture(s);
  if (row == nullptr) {
    out += "null";
    return;
  }
  out += "{";
  append_member(out, "codename");
  append_string(out, row->codename);
  out += ", ";
  append_member(out, "cores");
  out += "[";
  const std::vector<PrintedCore> cores = printed_cores(s, *row);
  for (size_t i = 0; i < cores.size(); ++i) {
    out += i == 0 ? "{" : ", {";
    append_member(out, "kind");
    append_string(out, cores.size() == 1 ? "uniform" : core_kind_name(cores[i].kind));
    out += ", ";
    append_member(out, "name");
    append_string(out, cores[i].design.name);
    out += ", ";
    append_member(out, "process");
    append_string(out, cores[i].design.process);
    out += "}";
  }
  out += "]}";
}

// The flags of the XML report, under its element names.
void append_features(std::string& out, RunContext& ctx) {
  out += "{";
  bool first = true;
  for (const Feature& feature : feature_table()) {
    if (feature.xml_tag == nullptr) {
      continue;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    append_member(out, feature.xml_tag);
    append_bool(out, feature_flag(ctx, feature));
  }
  out += "}";
}

// A cache line as a list of groups: "Unknown" is null, "None" the empty
// list, a size without a count one group of one.
void append_cache_groups(std::string& out, const CacheLine& line) {
  if (line.size == CacheSize::unknown) {
    out += "null";
    return;
  }
  out += "[";
  if (line.size == CacheSize::sized) {
    for (uint8_t i = 0; i < line.groups.count; ++i) {
      const CacheGroup& group = line.groups.groups[i];
      out += i == 0 ? "{" : ", {";
      append_member(out, "count");
      out += std::to_string(line.counted ? group.count : 1);
      out += ", ";
      append_member(out, "kb");
      out += std::to_string(group.kb);
      out += "}";
    }
  }
  out += "]";
}

void append_caches(std::string& out, const ProcessorState& s) {
  out += "{";
  append_member(out, "l1");
  append_cache_groups(out, l1_line(s));
  out += ", ";
  append_member(out, "l2");
  append_cache_groups(out, l2_line(s));
  out += ", ";
  append_member(out, "l3_kb");
  const CacheLine l3 = l3_line(s);
  if (!has_l3_line(s) || l3.size == CacheSize::unknown) {
    out += "null";
  } else if (l3.size == CacheSize::none) {
    out += "0";
  } else {
    out += std::to_string(l3.groups.groups[0].kb);
  }
  out += "}";
}

// The hypervisor's vendor text, where leaf 1 says a hypervisor is present.
void append_hypervisor(std::string& out, const ExtendedFacts& facts) {
  if (!facts.has_hypervisor) {
    out += "null";
    return;
  }
  append_string(out, facts.hypervisor.data(), facts.hypervisor_length);
}

void append_level(std::string& out, X86Level level) {
  const char* name = level_name(level);
  if (name == nullptr) {
    out += "null";
  } else {
    append_string(out, name);
  }
}

// The instruction-set facts of the extended report: both levels, XCR0 and
// the enabled state groups, AVX10 and every set flag.
void append_isa(std::string& out, const ProcessorState& s) {
  const ExtendedFacts& facts = s.extended;
  out += "{";
  append_member(out, "level");
  append_level(out, usable_level(s));
  out += ", ";
  append_member(out, "processor_level");
  append_level(out, processor_level(s));
  out += ", ";
  append_member(out, "xcr0");
  if (facts.has_xcr0) {
    append_string(out, ("0x" + upper_hex(facts.xcr0, 16)).c_str());
  } else {
    out += "null";
  }
  out += ", ";
  append_member(out, "os_state");
  if (facts.has_xcr0) {
    out += "[";
    bool first = true;
    for (const StateGroup& group : state_groups()) {
      if (state_enabled(facts, group)) {
        out += first ? "" : ", ";
        first = false;
        append_string(out, group.json_name);
      }
    }
    out += "]";
  } else {
    out += "null";
  }
  out += ", ";
  append_member(out, "avx10");
  if (const Avx10 avx10 = avx10_of(s); avx10.present) {
    out += "{";
    append_member(out, "version");
    out += std::to_string(avx10.version);
    out += ", ";
    append_member(out, "vector_bits");
    out += "[";
    for (uint32_t i = 0; i < avx10.vector_lengths; ++i) {
      out += i == 0 ? "" : ", ";
      out += std::to_string(avx10.vector_bits[i]);
    }
    out += "]}";
  } else {
    out += "null";
  }
  out += ", ";
  append_member(out, "flags");
  out += "[";
  bool first = true;
  for (const FeatureFlag& flag : feature_flags()) {
    if (has_flag(s, flag)) {
      out += first ? "" : ", ";
      first = false;
      append_string(out, flag.name);
    }
  }
  out += "]}";
}

void start_member(std::string& out, const char* key) {
  out += "  ";
  append_member(out, key);
}

void end_member(std::string& out, bool last = false) {
  out += last ? "\r\n" : ",\r\n";
}

void append_name(std::string& out, const ProcessorState& s) {
  const NameText name = processor_name_text(s);
  if (name.present) {
    append_string(out, name.text, name.length);
  } else {
    out += "null";
  }
}

void append_microcode(std::string& out, const ExtendedFacts& facts) {
  if (facts.has_microcode) {
    append_string(out, ("0x" + upper_hex(facts.microcode, 8)).c_str());
  } else {
    out += "null";
  }
}

// The members after "program", in the document's order, each with its
// writer. Without CPUID every one of them is null.
struct Member {
  const char* key;
  void (*write)(std::string& out, RunContext& ctx);
};

constexpr Member kMembers[] = {
    {"vendor", [](std::string& out, RunContext& ctx) { append_vendor(out, ctx.state); }},
    {"model", [](std::string& out, RunContext& ctx) { append_model(out, ctx.state); }},
    {"microarchitecture",
     [](std::string& out, RunContext& ctx) { append_microarchitecture(out, ctx.state); }},
    {"name", [](std::string& out, RunContext& ctx) { append_name(out, ctx.state); }},
    {"signature", [](std::string& out, RunContext& ctx) { append_signature(out, ctx.state); }},
    {"microcode",
     [](std::string& out, RunContext& ctx) { append_microcode(out, ctx.state.extended); }},
    {"clock_mhz", [](std::string& out, RunContext& ctx) { append_clock(out, ctx); }},
    {"counts", [](std::string& out, RunContext& ctx) { append_counts(out, ctx.state); }},
    {"survey", [](std::string& out, RunContext& ctx) { append_survey(out, ctx.state); }},
    {"core_kinds", [](std::string& out, RunContext& ctx) { append_core_kinds(out, ctx.state); }},
    {"features", [](std::string& out, RunContext& ctx) { append_features(out, ctx); }},
    {"isa", [](std::string& out, RunContext& ctx) { append_isa(out, ctx.state); }},
    {"caches", [](std::string& out, RunContext& ctx) { append_caches(out, ctx.state); }},
    {"hypervisor",
     [](std::string& out, RunContext& ctx) { append_hypervisor(out, ctx.state.extended); }},
};

}  // namespace

void report_json(RunContext& ctx, const char* release_version) {
  std::string out = "{\r\n";
  start_member(out, "program");
  out += "{";
  append_member(out, "name");
  append_string(out, "tavrik32");
  out += ", ";
  append_member(out, "version");
  append_string(out, release_version);
  out += "}";
  end_member(out);

  // Without CPUID nothing is known of the processor.
  const bool cpuid = ctx.platform.cpuid_supported();
  if (cpuid) {
    // A failed measurement inside refinement writes no line here, as in XML.
    refine_product_class(ctx);
    read_extended_facts(ctx);
  }
  for (const Member& member : kMembers) {
    start_member(out, member.key);
    if (cpuid) {
      member.write(out, ctx);
    } else {
      out += "null";
    }
    end_member(out, &member == &kMembers[std::size(kMembers) - 1]);
  }
  out += "}\r\n";
  write_bytes(ctx, out.data(), out.size());
}

}  // namespace tavrik
