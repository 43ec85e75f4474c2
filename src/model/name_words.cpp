// The product lines, model numbers and form factors of name strings and
// model texts, read by one table of the words that name each line.
#include "model/name_words.h"

#include <array>
#include <string>

namespace tavrik {

namespace {

using Line = ProductLine;

// The lines whose name is a word followed by another ("Core i5", "Pentium
// Gold", "Ryzen AI"): the first word opens the family, and a list of
// members may follow it ("Core i5/i7/i9", "Ryzen 5/7/9").
enum class Family : uint8_t { none, core, core_i, core_ultra, pentium, ryzen, ryzen_ai };

struct Member {
  Family family;
  const char* word;
  Line line;
  Family next;  // the family the next item of a list belongs to
};

// The members of each family. A member matches an item that is the word or
// begins with the word and a hyphen ("i5-2400"); "Z" matches "Z1", "Z2".
// In a list after "i7", a bare digit is an i-number ("Core i7/9"); after
// "Ultra" and "AI", the digits are levels of the same line.
constexpr Member kMembers[] = {
    {Family::core, "i3", Line::core_i3, Family::core_i},
    {Family::core, "i5", Line::core_i5, Family::core_i},
    {Family::core, "i7", Line::core_i7, Family::core_i},
    {Family::core, "i9", Line::core_i9, Family::core_i},
    {Family::core, "Ultra", Line::core_ultra, Family::core_ultra},
    {Family::core, "2", Line::core_2, Family::none},
    {Family::core, "3", Line::core_3, Family::core},
    {Family::core, "5", Line::core_5, Family::core},
    {Family::core, "7", Line::core_7, Family::core},
    {Family::core, "9", Line::core_9, Family::core},
    {Family::core_i, "i3", Line::core_i3, Family::core_i},
    {Family::core_i, "i5", Line::core_i5, Family::core_i},
    {Family::core_i, "i7", Line::core_i7, Family::core_i},
    {Family::core_i, "i9", Line::core_i9, Family::core_i},
    {Family::core_i, "3", Line::core_i3, Family::core_i},
    {Family::core_i, "5", Line::core_i5, Family::core_i},
    {Family::core_i, "7", Line::core_i7, Family::core_i},
    {Family::core_i, "9", Line::core_i9, Family::core_i},
    {Family::core_ultra, "3", Line::core_ultra, Family::core_ultra},
    {Family::core_ultra, "5", Line::core_ultra, Family::core_ultra},
    {Family::core_ultra, "7", Line::core_ultra, Family::core_ultra},
    {Family::core_ultra, "9", Line::core_ultra, Family::core_ultra},
    {Family::core_ultra, "X7", Line::core_ultra, Family::core_ultra},
    {Family::core_ultra, "X9", Line::core_ultra, Family::core_ultra},
    {Family::pentium, "D", Line::pentium_d, Family::none},
    {Family::pentium, "4", Line::pentium_4, Family::none},
    {Family::pentium, "M", Line::pentium_m, Family::none},
    {Family::pentium, "Gold", Line::pentium_gold, Family::none},
    {Family::pentium, "Silver", Line::pentium_silver, Family::none},
    {Family::ryzen, "3", Line::ryzen_3, Family::ryzen},
    {Family::ryzen, "5", Line::ryzen_5, Family::ryzen},
    {Family::ryzen, "7", Line::ryzen_7, Family::ryzen},
    {Family::ryzen, "9", Line::ryzen_9, Family::ryzen},
    {Family::ryzen, "AI", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen, "Z", Line::ryzen_z, Family::none},
    {Family::ryzen, "Threadripper", Line::threadripper, Family::none},
    {Family::ryzen_ai, "3", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "5", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "7", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "9", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "Max", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "Max+", Line::ryzen_ai, Family::ryzen_ai},
    {Family::ryzen_ai, "HX", Line::ryzen_ai, Family::ryzen_ai},
};

// The words that open a family: "Core", "Pentium" and "Ryzen" stand alone.
struct Opener {
  const char* word;
  Family family;
};
constexpr Opener kOpeners[] = {
    {"Core", Family::core},
    {"Pentium", Family::pentium},
    {"Ryzen", Family::ryzen},
};

// The lines named by one word, which may go on ("Celeron-A", "Sempron-M",
// "PentiumIII", "FX-8350").
struct LineWord {
  const char* word;
  Line line;
};
constexpr LineWord kLineWords[] = {
    {"Xeon", Line::xeon},       {"Pentium", Line::pentium}, {"Celeron", Line::celeron},
    {"Atom", Line::atom},       {"EPYC", Line::epyc},       {"Threadripper", Line::threadripper},
    {"Athlon", Line::athlon},   {"Opteron", Line::opteron}, {"Phenom", Line::phenom},
    {"Sempron", Line::sempron}, {"Turion", Line::turion},   {"FX", Line::fx},
};

// The mobile parts' letters after a model number.
constexpr std::array<std::string_view, 6> kMobileSuffixes = {"M", "U", "H", "HQ", "HX", "Y"};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A member's word matches the item, or the item's beginning up to a hyphen.
bool member_matches(const Member& m, std::string_view item) {
  const std::string_view word = m.word;
  if (word == "Z") {
    return item.size() >= 2 && item[0] == 'Z' && is_digit(item[1]);
  }
  return item == word ||
         (starts_with(item, word) && item.size() > word.size() && item[word.size()] == '-');
}

const Member* member_of(Family family, std::string_view item) {
  for (const Member& m : kMembers) {
    if (m.family == family && member_matches(m, item)) {
      return &m;
    }
  }
  return nullptr;
}

Family opener_of(std::string_view item) {
  for (const Opener& o : kOpeners) {
    if (item == o.word) {
      return o.family;
    }
  }
  return Family::none;
}

// The APU lines by the shape of their numbers: A4- to A12- ("A10-7850K"),
// C- ("C-50"), E-, E1- and E2- ("E-350", "E2-3000M"); a stepping such as
// "E1-rev." or "A0-step" has a letter after its hyphen.
Line apu_line(std::string_view item) {
  if (item.size() < 2) {
    return Line::none;
  }
  size_t i = 1;
  while (i < item.size() && is_digit(item[i])) {
    ++i;
  }
  const size_t digits = i - 1;
  if (i >= item.size() || item[i] != '-') {
    return Line::none;
  }
  const bool number_after = i + 1 == item.size() || is_digit(item[i + 1]);
  if (!number_after) {
    return Line::none;
  }
  switch (item[0]) {
    case 'A':
      return digits >= 1 ? Line::a_series : Line::none;
    case 'C':
      return digits == 0 ? Line::c_series : Line::none;
    case 'E':  // not the Xeon E3- and E5-
      return digits == 0 || (digits == 1 && (item[1] == '1' || item[1] == '2')) ? Line::e_series
                                                                                : Line::none;
    default:
      return Line::none;
  }
}

// The line one item names by itself, if any.
Line line_word(std::string_view item) {
  for (const LineWord& w : kLineWords) {
    if (starts_with(item, w.word)) {
      return w.line;
    }
  }
  return apu_line(item);
}

// The items of a text: separated by blanks and commas, and in a model text
// by slashes too ("Core i5/i7/i9").
std::vector<std::string_view> items_of(std::string_view text, bool slashes) {
  std::vector<std::string_view> items;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end =
        i == text.size() || text[i] == ' ' || text[i] == ',' || (slashes && text[i] == '/');
    if (end) {
      if (i > start) {
        items.push_back(text.substr(start, i - start));
      }
      start = i + 1;
    }
  }
  return items;
}

// The first run of `min_digits` digits or more in an item (three for a
// model number, two after an APU line's hyphen: "C-50"), and the capital
// letters right after it; false without one.
bool model_number(std::string_view item, uint32_t& number, std::string_view& suffix,
                  size_t min_digits = 3) {
  size_t i = 0;
  while (i < item.size()) {
    if (!is_digit(item[i])) {
      ++i;
      continue;
    }
    const size_t first = i;
    while (i < item.size() && is_digit(item[i])) {
      ++i;
    }
    if (i - first >= min_digits && i - first <= 9) {
      number = 0;
      for (size_t d = first; d < i; ++d) {
        number = number * 10 + static_cast<uint32_t>(item[d] - '0');
      }
      size_t end = i;
      while (end < item.size() && is_upper(item[end])) {
        ++end;
      }
      suffix = item.substr(i, end - i);
      return true;
    }
  }
  return false;
}

// The number of an APU line's own word: the digits after its hyphen, two
// or more ("C-50", "E2-3000M").
bool apu_number(std::string_view item, uint32_t& number, std::string_view& suffix) {
  const size_t hyphen = item.find('-');
  return apu_line(item) != Line::none && hyphen != std::string_view::npos &&
         model_number(item.substr(hyphen + 1), number, suffix, 2);
}

// The name string without its trademark marks, which may stand inside a
// word ("Core(TM)2", "FX(tm)-8350").
std::string without_marks(std::string_view name) {
  constexpr std::array<std::string_view, 4> kMarks = {"(R)", "(r)", "(TM)", "(tm)"};
  std::string text;
  size_t i = 0;
  while (i < name.size()) {
    size_t mark = 0;
    for (const std::string_view m : kMarks) {
      mark = starts_with(name.substr(i), m) ? m.size() : mark;
    }
    if (mark != 0) {
      text += ' ';
      i += mark;
    } else {
      text += name[i];
      ++i;
    }
  }
  return text;
}

// The number of a name: the first model number from item `from` on, up to
// the clock.
void read_name_number(const std::vector<std::string_view>& items, size_t from, NameWords& name) {
  for (size_t i = from; i < items.size(); ++i) {
    const std::string_view item = items[i];
    if (item.front() == '@') {
      return;
    }
    if (item.size() >= 2 && item.substr(item.size() - 2) == "Hz") {
      continue;
    }
    uint32_t number = 0;
    std::string_view suffix;
    if (apu_number(item, number, suffix) || model_number(item, number, suffix)) {
      name.number = number;
      for (const std::string_view mobile : kMobileSuffixes) {
        name.mobile = name.mobile || suffix == mobile;
      }
      return;
    }
  }
}

// The numbers of one item of a model text: a range where two parts joined
// by a hyphen hold numbers ("2600-2700K", "E6300-E6700"), else each number.
// A core count ("8-128-Core") is no model number. A series ("i5-2300/2400
// series", "6200-series") is the hundred, or for a round thousand the
// thousand, of numbers that its number begins.
void read_text_numbers(std::string_view item, bool series, std::vector<NumberRange>& numbers) {
  if (item.size() >= 4 && item.substr(item.size() - 4) == "Core") {
    return;
  }
  constexpr std::string_view kSeriesSuffix = "-series";
  if (item.size() > kSeriesSuffix.size() &&
      item.substr(item.size() - kSeriesSuffix.size()) == kSeriesSuffix) {
    item.remove_suffix(kSeriesSuffix.size());
    series = true;
  }
  std::vector<uint32_t> parts;
  uint32_t apu = 0;
  std::string_view apu_suffix;
  if (apu_number(item, apu, apu_suffix)) {
    parts.push_back(apu);
  } else {
    // An i-number's own digit ("i7-2600") is no part of the range.
    if (item.size() >= 3 && item[0] == 'i' && is_digit(item[1]) && item[2] == '-') {
      item.remove_prefix(3);
    }
    size_t start = 0;
    for (size_t i = 0; i <= item.size(); ++i) {
      if (i == item.size() || item[i] == '-') {
        uint32_t number = 0;
        std::string_view suffix;
        if (model_number(item.substr(start, i - start), number, suffix)) {
          parts.push_back(number);
        }
        start = i + 1;
      }
    }
  }
  if (parts.size() == 2) {
    const uint32_t low = parts[0] < parts[1] ? parts[0] : parts[1];
    const uint32_t high = parts[0] < parts[1] ? parts[1] : parts[0];
    numbers.push_back({low, high});
    return;
  }
  for (const uint32_t n : parts) {
    if (series && n % 1000 == 0 && n >= 1000) {
      numbers.push_back({n, n + 999});
    } else if (series && n % 100 == 0) {
      numbers.push_back({n, n + 99});
    } else {
      numbers.push_back({n, n});
    }
  }
}

// Whether a name item holds a model-number pattern: its digits from the
// first character on, as many as the pattern has, each the pattern's digit
// or any digit for "x", and no digit after them.
bool holds_number_pattern(std::string_view item, std::string_view pattern) {
  if (item.size() < pattern.size()) {
    return false;
  }
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (!is_digit(item[i]) || (pattern[i] != 'x' && pattern[i] != item[i])) {
      return false;
    }
  }
  return item.size() == pattern.size() || !is_digit(item[pattern.size()]);
}

}  // namespace

std::string_view name_string(const ProcessorState& state) {
  size_t length = 0;
  while (length < state.cpu_name.size() && state.cpu_name[length] != '\0') {
    ++length;
  }
  return {state.cpu_name.data(), length};
}

NameWords read_name_string(std::string_view name_text) {
  const std::string text = without_marks(name_text);
  const std::vector<std::string_view> items = items_of(text, false);
  NameWords name;
  for (size_t i = 0; i < items.size() && name.line == Line::none; ++i) {
    const Family family = opener_of(items[i]);
    if (family != Family::none && i + 1 < items.size()) {
      if (const Member* m = member_of(family, items[i + 1]); m != nullptr) {
        name.line = m->line;
        read_name_number(items, i + 1, name);
        return name;
      }
    }
    if (family == Family::core || family == Family::ryzen) {
      continue;  // "Core Duo", "Ryzen Embedded": no line of the table
    }
    const Line line = line_word(items[i]);
    if (line != Line::none) {
      name.line = line;
      read_name_number(items, i, name);
    }
  }
  return name;
}

bool TextWords::states(uint32_t number) const {
  for (const NumberRange& r : numbers) {
    if (number >= r.first && number <= r.last) {
      return true;
    }
  }
  return false;
}

TextWords read_model_text(std::string_view text) {
  TextWords words;
  auto add = [&words](Line line) {
    if (line != Line::none) {
      words.lines |= uint64_t{1} << static_cast<unsigned>(line);
    }
  };
  Family family = Family::none;
  bool ryzen = false;
  const std::vector<std::string_view> blank_words = items_of(text, false);
  for (size_t w = 0; w < blank_words.size(); ++w) {
    const bool series = w + 1 < blank_words.size() && starts_with(blank_words[w + 1], "series");
    for (const std::string_view item : items_of(blank_words[w], true)) {
      read_text_numbers(item, series, words.numbers);
    }
  }
  for (const std::string_view item : items_of(text, true)) {
    words.mobile = words.mobile || item == "M" || item == "mobile" ||
                   (item.size() > 2 && item.substr(item.size() - 2) == "-M");
    if (family != Family::none) {
      if (const Member* m = member_of(family, item); m != nullptr) {
        add(m->line);
        family = m->next;
        continue;
      }
      if (family == Family::pentium) {
        add(Line::pentium);  // "Pentium Dual-Core", "Pentium/Celeron"
      }
      family = Family::none;
    }
    family = opener_of(item);
    if (family != Family::none) {
      ryzen = ryzen || family == Family::ryzen;
      continue;
    }
    if (ryzen && item.size() >= 2 && item[0] == 'Z' && is_digit(item[1])) {
      add(Line::ryzen_z);  // "Ryzen 5/7/9 7040 series, Z1 Extreme"
      continue;
    }
    add(line_word(item));
  }
  if (family == Family::pentium) {
    add(Line::pentium);
  }
  return words;
}

bool name_holds_words(std::string_view name_text, std::string_view words) {
  const std::string text = without_marks(name_text);
  const std::vector<std::string_view> items = items_of(text, false);
  for (const std::string_view requirement : items_of(words, false)) {
    bool holds = false;
    size_t start = 0;
    for (size_t i = 0; i <= requirement.size() && !holds; ++i) {
      if (i != requirement.size() && requirement[i] != '/') {
        continue;
      }
      const std::string_view choice = requirement.substr(start, i - start);
      start = i + 1;
      const bool pattern = !choice.empty() && is_digit(choice[0]);
      for (const std::string_view item : items) {
        holds = holds || (pattern ? holds_number_pattern(item, choice) : item == choice);
      }
    }
    if (!holds) {
      return false;
    }
  }
  return true;
}

}  // namespace tavrik
