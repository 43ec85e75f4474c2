#include "report/report_pieces.h"

#include <algorithm>
#include <vector>

namespace tavrik {

void write_yes_no(Output& out, bool flag) {
  write_text(out, flag ? "Yes\r\n" : "No\r\n");
}

void write_one_zero(Output& out, bool flag) {
  write_decimal(out, flag ? 1 : 0);
}

void write_cache_line(Output& out, const CacheLine& line) {
  switch (line.size) {
    case CacheSize::unknown:
      write_text(out, "Unknown");
      return;
    case CacheSize::none:
      write_text(out, "None");
      return;
    case CacheSize::sized:
      break;
  }
  for (size_t i = 0; i < line.groups.size(); ++i) {
    if (i != 0) {
      write_text(out, " + ");
    }
    if (line.counted) {
      write_decimal(out, line.groups[i].count);
      write_text(out, " x ");
    }
    write_decimal(out, line.groups[i].kb);
    write_text(out, " KB");
  }
}

bool write_clock_failure(Output& out, ClockOutcome outcome) {
  switch (outcome.result) {
    case ClockResult::timer_failure:
      write_text(out, " Error accessing Timer. Last Error: ");
      write_decimal(out, outcome.last_error);
      write_text(out, kCrLf);
      return true;
    case ClockResult::task_switching:
      write_text(out, "* Measurement unreliable due Task-switching *\r\n");
      return true;
    case ClockResult::invalid_data:
      write_text(out, "* Measurement Error due invalid TSC data *\r\n");
      return true;
    case ClockResult::not_measured:
    case ClockResult::measured:
    case ClockResult::direct:
    case ClockResult::registry:
      break;
  }
  return false;
}

void write_vendor_and_model(Output& out, const Facts& facts, NameForm form) {
  if (!facts.recognised) {
    write_text(out, "Unknown");
    return;
  }
  const bool long_form = form == NameForm::long_form;
  const std::string& vendor = long_form ? facts.vendor_long : facts.vendor_short;
  const std::string& model = long_form ? facts.model_long : facts.model_short;
  write_bytes(out, vendor.data(), vendor.size());
  write_bytes(out, model.data(), model.size());
}

namespace {

constexpr size_t kLineWidth = 79;
constexpr size_t kLabelWidth = 20;
constexpr size_t kValueColumn = 23;  // a blank, the label, ": "

// One item of a value and what joins it to the item before it within a
// line.
struct Item {
  std::string text;
  std::string joint;
};

// The items of a value: its blank-separated words, a parenthesised group
// counting as one; or the terms of its " + " sum; or its pieces after each
// comma (the comma ends its piece; a blank after it joins the next).
std::vector<Item> value_items(const std::string& value, BreakAt at) {
  std::vector<Item> items;
  if (at == BreakAt::plus) {
    size_t start = 0;
    for (size_t plus = value.find(" + "); plus != std::string::npos;
         plus = value.find(" + ", start)) {
      items.push_back({value.substr(start, plus - start), " + "});
      start = plus + 3;
    }
    items.push_back({value.substr(start), " + "});
    return items;
  }
  if (at == BreakAt::comma) {
    std::string joint;
    size_t start = 0;
    for (size_t comma = value.find(','); comma != std::string::npos;
         comma = value.find(',', start)) {
      items.push_back({value.substr(start, comma + 1 - start), joint});
      start = comma + 1;
      const bool blank = start < value.size() && value[start] == ' ';
      joint.assign(blank ? 1 : 0, ' ');
      start += joint.size();
    }
    items.push_back({value.substr(start), joint});
    return items;
  }
  std::string item;
  int depth = 0;
  for (const char c : value) {
    if (c == ' ' && depth == 0) {
      items.push_back({item, " "});
      item.clear();
      continue;
    }
    if (at == BreakAt::blank) {
      depth += c == '(' ? 1 : (c == ')' && depth > 0 ? -1 : 0);
    }
    item += c;
  }
  items.push_back({item, " "});
  return items;
}

}  // namespace

void write_wrapped_line(Output& out_sink, const char* label, const std::string& value, BreakAt at) {
  std::string out = " ";
  out += label;
  out.resize(1 + kLabelWidth, ' ');
  out += ": ";
  const std::vector<Item> items = value_items(value, at);
  const std::string line_end = at == BreakAt::plus ? " +" : "";
  size_t first = 0;
  while (first < items.size()) {
    // The most items that fit, the mark of a break included; at least one.
    size_t width = kValueColumn + items[first].text.size();
    size_t last = first;
    while (last + 1 < items.size()) {
      const size_t next = width + items[last + 1].joint.size() + items[last + 1].text.size();
      const size_t end = last + 2 < items.size() ? line_end.size() : 0;
      if (next + end > kLineWidth) {
        break;
      }
      width = next;
      ++last;
    }
    if (first != 0) {
      out.append(kValueColumn, ' ');
    }
    for (size_t i = first; i <= last; ++i) {
      out += i == first ? "" : items[i].joint;
      out += items[i].text;
    }
    out += last + 1 < items.size() ? line_end + kCrLf : std::string(kCrLf);
    first = last + 1;
  }
  write_bytes(out_sink, out.data(), out.size());
}

namespace {

// A piece of a value and the joint that follows it.
enum class Joint : uint8_t { none, comma, plus };

struct Piece {
  std::string text;
  Joint after = Joint::none;
};

const char* joint_text(Joint joint) {
  return joint == Joint::plus ? " + " : (joint == Joint::comma ? ", " : "");
}

// What a line that breaks at the joint ends with.
const char* joint_mark(Joint joint) {
  return joint == Joint::plus ? " +" : (joint == Joint::comma ? "," : "");
}

// The pieces on lines of 79 columns: each line as many as fit, broken
// after the last " + " that fits, else after the last ", " that fits, else
// after its first piece.
void write_pieces(Output& out_sink, const std::string& label, const std::vector<Piece>& pieces) {
  std::string out = " " + label;
  out.resize(1 + kLabelWidth, ' ');
  out += ": ";
  size_t first = 0;
  while (first < pieces.size()) {
    size_t width = kValueColumn;
    size_t last = first;
    size_t last_plus = pieces.size();
    size_t last_comma = pieces.size();
    bool all = false;
    for (size_t k = first; k < pieces.size(); ++k) {
      width += (k == first ? 0 : std::string(joint_text(pieces[k - 1].after)).size()) +
               pieces[k].text.size();
      const bool end = k + 1 == pieces.size();
      const size_t mark = end ? 0 : std::string(joint_mark(pieces[k].after)).size();
      if (width + mark > kLineWidth) {
        break;
      }
      if (end) {
        all = true;
        last = k;
      } else if (pieces[k].after == Joint::plus) {
        last_plus = k;
      } else {
        last_comma = k;
      }
    }
    if (!all) {
      last = last_plus != pieces.size() ? last_plus
                                        : (last_comma != pieces.size() ? last_comma : first);
    }
    if (first != 0) {
      out.append(kValueColumn, ' ');
    }
    for (size_t k = first; k <= last; ++k) {
      out += pieces[k].text;
      if (k != last) {
        out += joint_text(pieces[k].after);
      }
    }
    if (last + 1 < pieces.size()) {
      out += joint_mark(pieces[last].after);
    }
    out += kCrLf;
    first = last + 1;
  }
  write_bytes(out_sink, out.data(), out.size());
}

std::string cache_label(const CacheDetail& d) {
  std::string label = "Cache L" + std::to_string(d.level);
  if (d.type != CacheType::unified) {
    label += std::string(" ") + cache_type_name(d.type);
  }
  return label;
}

// One group's parts: "N x SIZE KB", "W-way", "L-byte lines", "per core",
// the last with the kind where the kinds are named.
std::vector<std::string> cache_group_parts(const CacheDetail& d) {
  std::vector<std::string> parts;
  std::string size = d.instances.has_value() ? std::to_string(*d.instances) + " x " : "";
  size += std::to_string(d.kb) + (d.type == CacheType::trace ? " K-uops" : " KB");
  parts.push_back(size);
  if (d.ways.has_value()) {
    parts.push_back(*d.ways == 0 ? "fully associative" : std::to_string(*d.ways) + "-way");
  }
  if (d.line_bytes.has_value()) {
    parts.push_back(std::to_string(*d.line_bytes) + "-byte lines");
  }
  if (d.cores.has_value()) {
    parts.push_back(*d.cores == 1 ? "per core"
                                  : "shared by " + std::to_string(*d.cores) + " cores");
  }
  if (d.kind.has_value()) {
    parts.back() += std::string(" (") + core_kind_name(*d.kind) + ")";
  }
  return parts;
}

}  // namespace

void write_cache_detail_lines(Output& out, const Facts& f) {
  const std::vector<CacheDetail>& caches = f.cache_detail;
  for (size_t i = 0; i < caches.size();) {
    std::vector<Piece> pieces;
    size_t j = i;
    for (; j < caches.size() && caches[j].level == caches[i].level &&
           caches[j].type == caches[i].type;
         ++j) {
      if (!pieces.empty()) {
        pieces.back().after = Joint::plus;
      }
      const std::vector<std::string> parts = cache_group_parts(caches[j]);
      for (size_t k = 0; k < parts.size(); ++k) {
        pieces.push_back({parts[k], k + 1 < parts.size() ? Joint::comma : Joint::none});
      }
    }
    write_pieces(out, cache_label(caches[i]), pieces);
    i = j;
  }
}

namespace {

// "base 2900 MHz", or "maximum 5000 MHz (performance), 3800 MHz
// (efficient)" where the kinds' values differ (or, for the maximum, some
// kind states none); empty where none has one.
std::string frequency_part(const Facts& f, const char* name, uint32_t KindFrequencies::*value) {
  std::vector<const KindFrequencies*> known;
  for (const KindFrequencies& k : f.frequencies.kinds) {
    if (k.*value != 0) {
      known.push_back(&k);
    }
  }
  if (known.empty()) {
    return "";
  }
  // The base and bus frequencies are the machine's where the kinds that
  // state them agree; one maximum stands for every kind only where every
  // kind states it.
  const bool every_kind =
      value != &KindFrequencies::max_mhz || known.size() == f.frequencies.kinds.size();
  const bool same =
      every_kind && std::all_of(known.begin(), known.end(), [&](const KindFrequencies* k) {
        return k->*value == known[0]->*value;
      });
  std::string text = name;
  for (size_t i = 0; i < (same ? 1 : known.size()); ++i) {
    text += (i == 0 ? " " : ", ") + std::to_string(known[i]->*value) + " MHz";
    if (!same && known[i]->kind.has_value()) {
      text += std::string(" (") + core_kind_name(*known[i]->kind) + ")";
    }
  }
  return text;
}

}  // namespace

std::string frequencies_text(const Facts& f) {
  std::string text;
  for (const std::string& part : {frequency_part(f, "base", &KindFrequencies::base_mhz),
                                  frequency_part(f, "maximum", &KindFrequencies::max_mhz),
                                  frequency_part(f, "bus", &KindFrequencies::bus_mhz)}) {
    if (!part.empty()) {
      text += (text.empty() ? "" : ", ") + part;
    }
  }
  if (text.empty()) {
    return "Unknown";
  }
  return f.frequencies.source == FrequencySource::os ? text + " (from the OS)" : text;
}

void write_cpuid_string_lines(Output& out, const Facts& f) {
  write_text(out, " CPU-ID Vendor string: ");
  write_shown_bytes(out, f.vendor_string.data(), f.vendor_string.size());
  write_text(out, kCrLf);
  if (f.name_present) {
    write_text(out, " CPU-ID Name string  : ");
    write_shown_bytes(out, f.name.data(), f.name.size());
    write_text(out, kCrLf);
  }
}

std::string level_text(const Facts& f) {
  if (f.processor_level == X86Level::none) {
    return "None (a 32-bit processor)";
  }
  std::string text = level_name(f.level);
  if (f.processor_level > f.level) {
    // "x86-64-v4" without its "x86-64-".
    text += std::string(" (the processor has ") + (level_name(f.processor_level) + 7) +
            "; OS state off)";
  }
  return text;
}

std::string os_state_text(const Facts& f) {
  if (!f.has_xcr0) {
    return "None (XSAVE not enabled by the OS)";
  }
  std::string text;
  for (const StateGroup* group : f.os_state) {
    text += group->name;
    text += ' ';
  }
  return (text.empty() ? "None " : text) + "(XCR0=" + f.xcr0 + ")";
}

std::string flag_list_text(const std::vector<const char*>& names) {
  std::string text;
  for (const char* name : names) {
    text += text.empty() ? "" : " ";
    text += name;
  }
  return text.empty() ? "None" : text;
}

std::string counts_text(const Facts& f) {
  return std::to_string(f.packages) + " Physical CPU(s), " + std::to_string(f.cores) +
         " Core(s) per CPU, " + std::to_string(f.threads) + " Thread(s)";
}

std::string survey_text(const Facts& f) {
  std::string text =
      std::to_string(f.surveyed + f.surveyed_from_os) + " of " + std::to_string(f.threads);
  if (f.surveyed_from_os != 0) {
    text += " (" + std::to_string(f.surveyed_from_os) + " from the OS)";
  }
  return text;
}

namespace {

std::string counted(uint32_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string core_kinds_text(const Facts& f) {
  if (f.core_kinds.empty()) {
    return "Unknown";
  }
  if (f.core_kinds.size() == 1) {
    return counted(f.core_kinds[0].cores, "core", "cores") + " of one kind (" +
           counted(f.core_kinds[0].threads, "thread", "threads") + ")";
  }
  std::string text;
  for (size_t i = 0; i < f.core_kinds.size(); ++i) {
    const KindFacts& k = f.core_kinds[i];
    text += (i == 0 ? "" : " + ") + std::to_string(k.cores) + " " + k.label + " (" +
            counted(k.threads, "thread", "threads") + ")";
  }
  return text;
}

std::string core_kind_cpus_text(const Facts& f) {
  std::string text;
  if (f.core_kinds.size() < 2) {
    return text;
  }
  for (const KindFacts& k : f.core_kinds) {
    if (k.cpus.empty()) {
      return "";
    }
    text += (text.empty() ? "" : ", ") + std::string(k.label) + " " + k.cpus;
  }
  return text;
}

std::string microarchitecture_text(const Facts& f) {
  if (f.microarchitecture == nullptr) {
    return "Unknown";
  }
  const std::vector<DesignFacts>& cores = f.designs;
  const bool one_process = std::all_of(cores.begin(), cores.end(), [&](const DesignFacts& c) {
    return std::string(c.design.process) == cores[0].design.process;
  });
  std::string text = std::string(f.microarchitecture->codename) + ": ";
  for (size_t i = 0; i < cores.size(); ++i) {
    text += i == 0 ? "" : " + ";
    text += cores[i].design.name;
    if (!one_process) {
      text += std::string(" (") + cores[i].design.process + ")";
    }
  }
  if (one_process) {
    text += std::string(", ") + cores[0].design.process;
  }
  return text;
}

}  // namespace tavrik
