#include "platform/cpuid_dump.h"

#include <cstring>

#include "platform/text_bytes.h"

namespace tavrik {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

void skip_blanks(const char*& p) {
  while (is_blank(*p)) {
    ++p;
  }
}

bool expect(const char*& p, const char* literal) {
  const size_t n = std::strlen(literal);
  if (std::strncmp(p, literal, n) != 0) {
    return false;
  }
  p += n;
  return true;
}

// "0x" followed by 1 to 8 hexadecimal digits.
bool read_hex(const char*& p, uint32_t& value) {
  if (!(p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))) {
    return false;
  }
  p += 2;
  uint64_t digits = 0;
  if (!read_hex_digits(p, 8, digits)) {
    return false;
  }
  value = static_cast<uint32_t>(digits);
  return true;
}

bool read_decimal(const char*& p, uint32_t& value) {
  value = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > 9) {
      return false;
    }
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    ++p;
  }
  return digits > 0;
}

// "CPU:" or "CPU N:".
bool parse_header(const char* p, bool& numbered, uint32_t& number) {
  if (!expect(p, "CPU")) {
    return false;
  }
  numbered = false;
  skip_blanks(p);
  if (*p >= '0' && *p <= '9') {
    if (!read_decimal(p, number)) {
      return false;
    }
    numbered = true;
    skip_blanks(p);
  }
  if (*p != ':') {
    return false;
  }
  ++p;
  skip_blanks(p);
  return *p == '\0';
}

bool parse_register_line(const char* p, uint32_t& leaf, uint32_t& subleaf, CpuidRegs& regs,
                         std::string& fault) {
  skip_blanks(p);
  if (!read_hex(p, leaf)) {
    fault = "leaf number is not hexadecimal";
    return false;
  }
  skip_blanks(p);
  if (!read_hex(p, subleaf)) {
    fault = "subleaf number is not hexadecimal";
    return false;
  }
  if (*p != ':') {
    fault = "expected ':' after the subleaf";
    return false;
  }
  ++p;
  const char* names[4] = {"eax=", "ebx=", "ecx=", "edx="};
  uint32_t* fields[4] = {&regs.eax, &regs.ebx, &regs.ecx, &regs.edx};
  for (int i = 0; i < 4; ++i) {
    skip_blanks(p);
    if (!expect(p, names[i])) {
      fault = std::string("expected ") + names[i];
      return false;
    }
    if (!read_hex(p, *fields[i])) {
      fault = std::string("register ") + std::string(names[i], 3) + " is not hexadecimal";
      return false;
    }
  }
  skip_blanks(p);
  if (*p != '\0') {
    fault = "unexpected text after edx";
    return false;
  }
  return true;
}

// The words of a settings line after its prefix: the runs of characters
// between blanks.
std::vector<std::string> settings_words(const char* p) {
  std::vector<std::string> words;
  while (true) {
    skip_blanks(p);
    if (*p == '\0') {
      return words;
    }
    const char* start = p;
    while (*p != '\0' && !is_blank(*p)) {
      ++p;
    }
    words.emplace_back(start, static_cast<size_t>(p - start));
  }
}

// The text of a dump saved as UTF-16 (Windows PowerShell's ">" writes it),
// its two-byte byte-order mark skipped, as UTF-8: the dump's ASCII lines
// come out as they were saved, and a character beyond ASCII keeps its UTF-8
// form, which a comment may hold and any other line refuses. A NUL
// character, an unpaired surrogate or half a character at the end is
// refused, named by its line.
bool decode_utf16(const std::string& bytes, bool big_endian, std::string& text, DumpError& error) {
  text.clear();
  text.reserve(bytes.size() / 2);
  const auto unit_at = [&](size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? static_cast<uint32_t>(first << 8 | second)
                      : static_cast<uint32_t>(second << 8 | first);
  };
  size_t line = 1;
  size_t i = 2;
  for (; i + 1 < bytes.size(); i += 2) {
    uint32_t c = unit_at(i);
    if (c == 0) {
      error = {line, "line holds a NUL character"};
      return false;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      const bool paired = c <= 0xDBFF && i + 3 < bytes.size() && unit_at(i + 2) >= 0xDC00 &&
                          unit_at(i + 2) <= 0xDFFF;
      if (!paired) {
        error = {line, "the UTF-16 text holds an unpaired surrogate"};
        return false;
      }
      c = 0x10000 + ((c - 0xD800) << 10) + (unit_at(i + 2) - 0xDC00);
      i += 2;
    }
    if (c == '\n') {
      ++line;
    }
    append_utf8(text, c);
  }
  if (i < bytes.size()) {
    error = {line, "the UTF-16 text ends in half a character (an odd number of bytes)"};
    return false;
  }
  return true;
}

bool starts_with(const std::string& bytes, const char* mark) {
  return bytes.rfind(mark, 0) == 0;
}

// The text of the dump's bytes: UTF-16 after its byte-order mark (FF FE
// little-endian, FE FF big-endian) decoded, the UTF-8 mark (EF BB BF)
// dropped, any other bytes as they are.
bool dump_text(const std::string& bytes, std::string& text, DumpError& error) {
  if (starts_with(bytes, "\xFF\xFE") || starts_with(bytes, "\xFE\xFF")) {
    return decode_utf16(bytes, bytes[0] == '\xFE', text, error);
  }
  text = bytes.substr(starts_with(bytes, "\xEF\xBB\xBF") ? 3 : 0);
  return true;
}

bool holds_non_ascii(const std::string& line) {
  for (char c : line) {
    if (static_cast<unsigned char>(c) > 0x7F) {
      return true;
    }
  }
  return false;
}

bool holds_word(const std::vector<std::string>& words, const char* word) {
  for (const std::string& w : words) {
    if (w == word) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string format_cpuid_dump(const CpuidDump& dump, const std::string& heading) {
  std::string out = "# " + heading + "\r\n";
  out += kSettingsLinePrefix;
  for (const std::string& word : dump.settings) {
    out += ' ';
    out += word;
  }
  out += "\r\n";
  for (size_t i = 0; i < dump.processors.size(); ++i) {
    out += "CPU " + std::to_string(i) + ":\r\n";
    for (const auto& [key, regs] : dump.processors[i].leaves) {
      out += "   0x";
      append_hex(out, key.first, 8, HexCase::lower);
      out += " 0x";
      append_hex(out, key.second, 2, HexCase::lower);
      out += ":";
      const char* const names[] = {" eax=0x", " ebx=0x", " ecx=0x", " edx=0x"};
      const uint32_t values[] = {regs.eax, regs.ebx, regs.ecx, regs.edx};
      for (int r = 0; r < 4; ++r) {
        out += names[r];
        append_hex(out, values[r], 8, HexCase::lower);
      }
      out += "\r\n";
    }
  }
  return out;
}

bool parse_cpuid_dump(const std::string& bytes, CpuidDump& dump, DumpError& error) {
  dump.processors.clear();
  dump.settings.clear();
  dump.settings_line = 0;
  std::string text;
  if (!dump_text(bytes, text, error)) {
    return false;
  }
  bool in_block = false;
  bool seen_unnumbered = false;
  size_t line_number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    ++line_number;
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.find('\0') != std::string::npos) {
      error = {line_number, "line holds a NUL byte"};
      return false;
    }
    const char* p = line.c_str();
    if (line.rfind(kSettingsLinePrefix, 0) == 0) {
      if (dump.settings_line != 0) {
        error = {line_number, "a second \"# settings:\" line (the first is line " +
                                  std::to_string(dump.settings_line) + ")"};
        return false;
      }
      dump.settings = settings_words(p + std::strlen(kSettingsLinePrefix));
      dump.settings_line = line_number;
    }
    skip_blanks(p);
    if (*p == '\0' || *p == '#') {
      if (end == text.size()) {
        break;
      }
      continue;
    }
    if (holds_non_ascii(line)) {
      error = {line_number, "a character beyond ASCII outside a comment line"};
      return false;
    }
    bool numbered = false;
    uint32_t number = 0;
    if (parse_header(p, numbered, number)) {
      if (seen_unnumbered || (!numbered && !dump.processors.empty())) {
        error = {line_number, "a \"CPU:\" block must be the only block"};
        return false;
      }
      if (numbered && number != dump.processors.size()) {
        error = {line_number, "CPU blocks must be numbered 0, 1, 2, ... in order"};
        return false;
      }
      if (dump.processors.size() >= 4096) {
        error = {line_number, "too many CPU blocks"};
        return false;
      }
      seen_unnumbered = !numbered;
      dump.processors.emplace_back();
      in_block = true;
      continue;
    }
    uint32_t leaf = 0;
    uint32_t subleaf = 0;
    CpuidRegs regs;
    std::string fault;
    if (!parse_register_line(p, leaf, subleaf, regs, fault)) {
      if (*p == '0') {
        error = {line_number, fault};
      } else {
        error = {line_number, "neither a comment, a \"CPU N:\" header nor a register line"};
      }
      return false;
    }
    if (!in_block) {
      error = {line_number, "register line before the first \"CPU N:\" header"};
      return false;
    }
    dump.processors.back().leaves[{leaf, subleaf}] = regs;
    if (end == text.size()) {
      break;
    }
  }
  if (dump.processors.empty() && holds_word(dump.settings, "--no-cpuid")) {
    return true;  // a machine without CPUID has no leaves to hold
  }
  if (dump.processors.empty()) {
    error = {0, "no \"CPU N:\" block"};
    return false;
  }
  if (dump.processors[0].leaves.count({0, 0}) == 0) {
    error = {0, "no leaf 0 for processor 0"};
    return false;
  }
  return true;
}

}  // namespace tavrik
