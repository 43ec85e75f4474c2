#include "platform/cpu_list.h"

#include <algorithm>

namespace tavrik {

namespace {

bool read_number(const std::string& text, size_t& at, uint32_t& value) {
  const size_t start = at;
  uint64_t n = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    n = n * 10 + static_cast<uint64_t>(text[at] - '0');
    ++at;
    if (at - start > 9) {
      return false;
    }
  }
  value = static_cast<uint32_t>(n);
  return at > start;
}

}  // namespace

bool parse_cpu_list(const std::string& input, std::vector<uint32_t>& numbers, uint32_t limit) {
  numbers.clear();
  std::string text = input;
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
  }
  if (text.empty()) {
    return false;
  }
  size_t at = 0;
  while (true) {
    uint32_t first = 0;
    if (!read_number(text, at, first)) {
      return false;
    }
    uint32_t last = first;
    if (at < text.size() && text[at] == '-') {
      ++at;
      if (!read_number(text, at, last) || last < first) {
        return false;
      }
    }
    if (last >= limit) {
      return false;
    }
    for (uint32_t n = first;; ++n) {
      numbers.push_back(n);
      if (n == last) {
        break;
      }
    }
    if (at == text.size()) {
      break;
    }
    if (text[at] != ',') {
      return false;
    }
    ++at;
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return true;
}

std::string format_cpu_list(const std::vector<uint32_t>& numbers) {
  std::string text;
  for (size_t i = 0; i < numbers.size();) {
    size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
      ++j;
    }
    text += text.empty() ? "" : ",";
    text += std::to_string(numbers[i]);
    if (j > i) {
      text += '-';
      text += std::to_string(numbers[j]);
    }
    i = j + 1;
  }
  return text;
}

}  // namespace tavrik
