// The JSON report (/J): one object for scripts and inventory tools, with the
// facts of the other forms as numbers, booleans and lists, the decoded
// signature and the hypervisor. UTF-8, two-space indentation, one member per
// line, CR LF line ends, no banner.
#include <initializer_list>
#include <optional>
#include <string>

#include "report/json_writer.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// Members whose values are numbers, in the order given.
struct NumberMember {
  const char* key;
  uint64_t value;
};
void number_members(JsonWriter& j, std::initializer_list<NumberMember> members) {
  for (const NumberMember& member : members) {
    j.key(member.key);
    j.number(member.value);
  }
}

// A number, or null where it is not known.
void number_or_null(JsonWriter& j, const std::optional<uint32_t>& value) {
  if (value.has_value()) {
    j.number(*value);
  } else {
    j.null();
  }
}

// The vendor text, and the display name without its trailing space (none
// for an empty name).
void vendor(JsonWriter& j, const Facts& f) {
  j.begin_object();
  j.key("text");
  j.string(f.vendor_string.data(), f.vendor_string.size());
  j.key("name");
  j.string_or_null(f.vendor_name.empty() ? nullptr : f.vendor_name.c_str());
  j.end_object();
}

void model(JsonWriter& j, const Facts& f) {
  if (!f.recognised) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("long");
  j.string(f.model_long);
  j.key("short");
  j.string(f.model_short);
  j.end_object();
}

// The code name and the core designs the machine has, or null for a
// processor the table lacks.
void microarchitecture(JsonWriter& j, const Facts& f) {
  if (f.microarchitecture == nullptr) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("codename");
  j.string(f.microarchitecture->codename);
  j.key("cores");
  j.begin_array();
  for (const DesignFacts& d : f.designs) {
    j.begin_object();
    j.key("kind");
    j.string(d.label);
    j.key("name");
    j.string(d.design.name);
    j.key("process");
    j.string(d.design.process);
    j.end_object();
  }
  j.end_array();
  j.end_object();
}

void name(JsonWriter& j, const Facts& f) {
  if (f.name_present) {
    j.string(f.name);
  } else {
    j.null();
  }
}

void signature(JsonWriter& j, const Facts& f) {
  j.begin_object();
  j.key("value");
  j.string("0x" + f.signature.digits);  // as the XML cpuid_sign
  number_members(j, {{"type", f.signature.type},
                     {"family", f.signature.family},
                     {"model", f.signature.model},
                     {"stepping", f.signature.stepping},
                     {"class", f.signature.product_class}});
  j.end_object();
}

void microcode(JsonWriter& j, const Facts& f) {
  j.string_or_null(f.microcode.empty() ? nullptr : f.microcode.c_str());
}

// The standard report's speed: MHz with its tenth, the registry's whole MHz
// under /R, none under /C, without a time-stamp counter or when the
// measurement gives no value (every failure leaves none).
void clock(JsonWriter& j, const Facts& f) {
  if (f.speed_text.empty()) {
    j.null();
  } else {
    j.number_text(f.speed_text);
  }
}

// Leaf 0x16's frequencies, else the operating system's: the base and bus
// frequencies of the first kind that gives them, the maximum of each kind;
// null where nothing is known.
void frequencies(JsonWriter& j, const Facts& f) {
  const Frequencies& fr = f.frequencies;
  if (fr.source == FrequencySource::none) {
    j.null();
    return;
  }
  const auto first = [&](uint32_t KindFrequencies::*value) {
    for (const KindFrequencies& k : fr.kinds) {
      if (k.*value != 0) {
        return std::optional<uint32_t>(k.*value);
      }
    }
    return std::optional<uint32_t>();
  };
  j.begin_object();
  j.key("base_mhz");
  number_or_null(j, first(&KindFrequencies::base_mhz));
  j.key("max_mhz");
  j.begin_array();
  for (const KindFrequencies& k : fr.kinds) {
    if (k.max_mhz != 0) {
      j.begin_object();
      j.key("kind");
      j.string(kind_label(k.kind));
      number_members(j, {{"mhz", k.max_mhz}});
      j.end_object();
    }
  }
  j.end_array();
  j.key("bus_mhz");
  number_or_null(j, first(&KindFrequencies::bus_mhz));
  j.key("source");
  j.string(fr.source == FrequencySource::cpuid ? "cpuid" : "os");
  j.end_object();
}

void counts(JsonWriter& j, const Facts& f) {
  j.begin_object();
  number_members(j, {{"packages", f.packages}, {"cores", f.cores}, {"threads", f.threads}});
  j.end_object();
}

// How many processors the survey visited of the operating system's, and
// whether that is all of them.
void survey(JsonWriter& j, const Facts& f) {
  j.begin_object();
  number_members(j, {{"visited", f.surveyed}, {"threads", f.threads}});
  j.key("complete");
  j.boolean(f.survey_complete);
  j.key("from_os");
  j.number(f.surveyed_from_os);
  j.end_object();
}

// The core kinds of a complete survey; one group is "uniform".
void core_kinds(JsonWriter& j, const Facts& f) {
  if (f.core_kinds.empty()) {
    j.null();
    return;
  }
  j.begin_array();
  for (const KindFacts& k : f.core_kinds) {
    j.begin_object();
    j.key("kind");
    j.string(k.label);
    number_members(j, {{"cores", k.cores}, {"threads", k.threads}});
    j.key("cpus");
    j.string_or_null(k.cpus.empty() ? nullptr : k.cpus.c_str());
    j.key("mask");
    j.string_or_null(k.mask.empty() ? nullptr : k.mask.c_str());
    j.end_object();
  }
  j.end_array();
}

// The flags of the XML report, under its element names.
void features(JsonWriter& j, const Facts& f) {
  j.begin_object();
  const std::span<const Feature> table = feature_table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].xml_tag != nullptr) {
      j.key(table[i].xml_tag);
      j.boolean(f.features[i].set);
    }
  }
  j.end_object();
}

// The instruction-set facts of the extended report: both levels, XCR0 and
// the enabled state groups, AVX10 and every set flag.
void isa(JsonWriter& j, const Facts& f) {
  j.begin_object();
  j.key("level");
  j.string_or_null(level_name(f.level));
  j.key("processor_level");
  j.string_or_null(level_name(f.processor_level));
  j.key("xcr0");
  j.string_or_null(f.has_xcr0 ? f.xcr0.c_str() : nullptr);
  j.key("os_state");
  if (f.has_xcr0) {
    j.begin_array();
    for (const StateGroup* group : f.os_state) {
      j.string(group->json_name);
    }
    j.end_array();
  } else {
    j.null();
  }
  j.key("avx10");
  if (f.avx10.present) {
    j.begin_object();
    number_members(j, {{"version", f.avx10.version}});
    j.key("vector_bits");
    j.begin_array();
    for (uint32_t i = 0; i < f.avx10.vector_lengths; ++i) {
      j.number(f.avx10.vector_bits[i]);
    }
    j.end_array();
    j.end_object();
  } else {
    j.null();
  }
  j.key("flags");
  j.begin_array();
  for (const char* flag : f.flags) {
    j.string(flag);
  }
  j.end_array();
  j.key("vector");
  j.begin_array();
  for (const char* flag : f.vector_flags) {
    j.string(flag);
  }
  j.end_array();
  j.end_object();
}

// Every profile of the table: whether the processor meets it, and the flags
// it lacks, by name.
void requirements(JsonWriter& j, const Facts& f) {
  j.begin_array();
  for (const RequirementResult& r : f.profiles) {
    j.begin_object();
    j.key("profile");
    j.string(r.item);
    j.key("met");
    j.boolean(r.met);
    j.key("missing");
    j.begin_array();
    for (const char* name : r.missing) {
      j.string(name);
    }
    j.end_array();
    j.end_object();
  }
  j.end_array();
}

// A cache line as a list of groups: "Unknown" is null, "None" the empty
// list, a size without a count one group of one.
void cache_groups(JsonWriter& j, const CacheLine& line) {
  if (line.size == CacheSize::unknown) {
    j.null();
    return;
  }
  j.begin_array();
  if (line.size == CacheSize::sized) {
    for (const CacheGroup& group : line.groups) {
      j.begin_object();
      number_members(j, {{"count", line.counted ? group.count : 1}, {"kb", group.kb}});
      j.end_object();
    }
  }
  j.end_array();
}

// Every cache by level, type, kind and size; a trace cache's size in
// thousands of micro-operations.
void cache_detail(JsonWriter& j, const Facts& f) {
  j.begin_array();
  for (const CacheDetail& d : f.cache_detail) {
    j.begin_object();
    number_members(j, {{"level", d.level}});
    j.key("type");
    j.string(cache_type_name(d.type));
    j.key("kind");
    j.string(kind_label(d.kind));
    number_members(j, {{d.type == CacheType::trace ? "kuops" : "kb", d.kb}});
    j.key("ways");
    number_or_null(j, d.ways);
    j.key("line_bytes");
    number_or_null(j, d.line_bytes);
    j.key("shared_by");
    number_or_null(j, d.shared_by);
    j.key("instances");
    number_or_null(j, d.instances);
    j.end_object();
  }
  j.end_array();
}

void caches(JsonWriter& j, const Facts& f) {
  j.begin_object();
  j.key("l1");
  cache_groups(j, f.l1);
  j.key("l2");
  cache_groups(j, f.l2);
  j.key("l3_kb");
  if (!f.l3_shown || f.l3.size == CacheSize::unknown) {
    j.null();
  } else if (f.l3.size == CacheSize::none) {
    j.number(0);
  } else {
    j.number(f.l3.groups[0].kb);
  }
  j.key("detail");
  cache_detail(j, f);
  j.end_object();
}

// The hypervisor's vendor text, where leaf 1 says a hypervisor is present.
void hypervisor(JsonWriter& j, const Facts& f) {
  if (f.has_hypervisor) {
    j.string(f.hypervisor);
  } else {
    j.null();
  }
}

// The hypervisor by name and role, where leaf 1 says one is present.
void virtualization(JsonWriter& j, const Facts& f) {
  if (!f.has_hypervisor) {
    j.null();
    return;
  }
  j.begin_object();
  j.key("name");
  j.string_or_null(f.virtualization.name);
  j.key("role");
  j.string_or_null(virtual_role_name(f.virtualization.role));
  j.key("confidential");
  j.string_or_null(confidential_name(f.virtualization.confidential));
  j.end_object();
}

// The members after "program", in the document's order, each with its
// writer. Without CPUID every one of them is null.
struct Member {
  const char* key;
  void (*write)(JsonWriter& j, const Facts& f);
};

constexpr Member kMembers[] = {
    {"vendor", vendor},
    {"model", model},
    {"microarchitecture", microarchitecture},
    {"name", name},
    {"signature", signature},
    {"microcode", microcode},
    {"clock_mhz", clock},
    {"frequencies", frequencies},
    {"counts", counts},
    {"survey", survey},
    {"core_kinds", core_kinds},
    {"features", features},
    {"isa", isa},
    {"requirements", requirements},
    {"caches", caches},
    {"hypervisor", hypervisor},
    {"virtualization", virtualization},
};

}  // namespace

void report_json(const Facts& f, Output& out, const char* release_version) {
  JsonWriter j;
  j.begin_object();
  j.key("program");
  j.begin_object();
  j.key("name");
  j.string("tavrik32");
  j.key("version");
  j.string(release_version);
  j.end_object();
  for (const Member& member : kMembers) {
    j.key(member.key);
    if (f.has_cpuid) {
      member.write(j, f);
    } else {
      j.null();
    }
  }
  j.end_object();
  write_bytes(out, j.text().data(), j.text().size());
}

}  // namespace tavrik
