#include "report/report_pieces.h"

#include <algorithm>
#include <vector>

#include "platform/text_bytes.h"

namespace tavrik {

void write_shown_bytes(Output& out, const char* data, size_t length) {
  const std::string text = shown_text(data, length);
  write_bytes(out, text.data(), text.size());
}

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

// The items of a value: its blank-separated words, a parenthesised group
// counting as one; or the terms of its " + " sum.
std::vector<std::string> value_items(const std::string& value, BreakAt at) {
  std::vector<std::string> items;
  if (at == BreakAt::plus) {
    size_t start = 0;
    for (size_t plus = value.find(" + "); plus != std::string::npos;
         plus = value.find(" + ", start)) {
      items.push_back(value.substr(start, plus - start));
      start = plus + 3;
    }
    items.push_back(value.substr(start));
    return items;
  }
  std::string item;
  int depth = 0;
  for (const char c : value) {
    if (c == ' ' && depth == 0) {
      items.push_back(item);
      item.clear();
      continue;
    }
    depth += c == '(' ? 1 : (c == ')' && depth > 0 ? -1 : 0);
    item += c;
  }
  items.push_back(item);
  return items;
}

}  // namespace

void write_wrapped_line(Output& out_sink, const char* label, const std::string& value, BreakAt at) {
  std::string out = " ";
  out += label;
  out.resize(1 + kLabelWidth, ' ');
  out += ": ";
  const std::vector<std::string> items = value_items(value, at);
  const std::string joint = at == BreakAt::plus ? " + " : " ";
  const std::string line_end = at == BreakAt::plus ? " +" : "";
  size_t first = 0;
  while (first < items.size()) {
    // The most items that fit, the mark of a break included; at least one.
    size_t width = kValueColumn + items[first].size();
    size_t last = first;
    while (last + 1 < items.size()) {
      const size_t next = width + joint.size() + items[last + 1].size();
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
      out += i == first ? "" : joint;
      out += items[i];
    }
    out += last + 1 < items.size() ? line_end + kCrLf : std::string(kCrLf);
    first = last + 1;
  }
  write_bytes(out_sink, out.data(), out.size());
}

std::string survey_text(const Facts& f) {
  return std::to_string(f.surveyed) + " of " + std::to_string(f.threads);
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
