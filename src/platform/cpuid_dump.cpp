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

// "0x" followed by exactly 8 hexadecimal digits, as `cpuid -r` and /A write
// a register: a value cut short (the last line of a truncated file) is
// refused.
bool read_register(const char*& p, uint32_t& value) {
  const char* start = p;
  return read_hex(p, value) && p - start == 10;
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
    if (!read_register(p, *fields[i])) {
      fault = std::string("register ") + std::string(names[i], 3) +
              " is not 0x and 8 hexadecimal digits";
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

bool starts_with(const std::string& bytes, const char* mark) {
  return bytes.rfind(mark, 0) == 0;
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

std::string format_cpuid_dump(const CpuidDump& dump, const std::string& heading,
                              const std::vector<std::string>& comments) {
  std::string out = "# " + heading + "\r\n";
  out += kSettingsLinePrefix;
  for (const std::string& word : dump.settings) {
    out += ' ';
    out += word;
  }
  out += "\r\n";
  for (const std::string& comment : comments) {
    out += "# " + comment + "\r\n";
  }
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

bool DumpReader::fail(size_t line, std::string message) {
  failed_ = true;
  error_ = {line, std::move(message)};
  return false;
}

// The byte-order mark, once the first bytes tell it: FF FE is UTF-16
// little-endian, FE FF big-endian, EF BB BF UTF-8 (dropped); any other
// bytes are the text itself.
bool DumpReader::decide_encoding(bool at_end) {
  const bool utf16 = starts_with(head_, "\xFF\xFE") || starts_with(head_, "\xFE\xFF");
  const bool may_grow = std::string("\xEF\xBB\xBF").rfind(head_, 0) == 0 ||
                        std::string("\xFF\xFE").rfind(head_, 0) == 0 ||
                        std::string("\xFE\xFF").rfind(head_, 0) == 0;
  if (!utf16 && may_grow && head_.size() < 3 && !at_end) {
    return true;  // not enough bytes yet
  }
  const std::string head = std::move(head_);
  head_.clear();
  if (utf16) {
    encoding_ = head[0] == '\xFE' ? Encoding::utf16_big : Encoding::utf16_little;
    return add_utf16(head.data() + 2, head.size() - 2);
  }
  encoding_ = Encoding::bytes;
  const size_t mark = starts_with(head, "\xEF\xBB\xBF") ? 3 : 0;
  return add_text(head.data() + mark, head.size() - mark);
}

bool DumpReader::add(const char* data, size_t length) {
  if (failed_) {
    return false;
  }
  bytes_ += length;
  if (bytes_ > kMaxDumpBytes) {
    return fail(0, "the dump is larger than " + std::to_string(kMaxDumpBytes >> 20) +
                       " MB, which no machine's dump is");
  }
  if (encoding_ == Encoding::undecided) {
    head_.append(data, length);
    return decide_encoding(false);
  }
  if (encoding_ == Encoding::bytes) {
    return add_text(data, length);
  }
  return add_utf16(data, length);
}

// UTF-16 (Windows PowerShell's ">" writes it) as UTF-8: the dump's ASCII
// lines come out as they were saved, and a character beyond ASCII keeps its
// UTF-8 form, which a comment may hold and any other line refuses. A NUL
// character or an unpaired surrogate is refused, named by its line; what
// was decoded before it is read first.
bool DumpReader::add_utf16(const char* data, size_t length) {
  std::string text;
  text.reserve(length / 2 + 4);
  const bool big = encoding_ == Encoding::utf16_big;
  std::string fault;
  for (size_t i = 0; i < length && fault.empty(); ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (odd_byte_ < 0) {
      odd_byte_ = byte;
      continue;
    }
    const auto first = static_cast<uint32_t>(odd_byte_);
    odd_byte_ = -1;
    const uint32_t unit = big ? (first << 8 | byte) : (uint32_t{byte} << 8 | first);
    if (high_surrogate_ != 0) {
      if (unit < 0xDC00 || unit > 0xDFFF) {
        fault = "the UTF-16 text holds an unpaired surrogate";
        break;
      }
      append_utf8(text, 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (unit - 0xDC00));
      high_surrogate_ = 0;
    } else if (unit == 0) {
      fault = "line holds a NUL character";
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_surrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      fault = "the UTF-16 text holds an unpaired surrogate";
    } else {
      append_utf8(text, unit);
    }
  }
  if (!add_text(text.data(), text.size())) {
    return false;
  }
  return fault.empty() || fail(line_number_, fault);
}

bool DumpReader::add_text(const char* data, size_t length) {
  const char* const end = data + length;
  while (data < end) {
    const char* const newline =
        static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
    const char* const piece_end = newline == nullptr ? end : newline;
    if (std::memchr(data, '\0', static_cast<size_t>(piece_end - data)) != nullptr) {
      return fail(line_number_, "line holds a NUL byte");
    }
    line_.append(data, piece_end);
    if (newline == nullptr) {
      return true;
    }
    if (!take_line()) {
      return false;
    }
    line_.clear();
    ++line_number_;
    data = newline + 1;
  }
  return true;
}

// The block that ends here holds a leaf.
bool DumpReader::end_block() {
  if (in_block_ && dump_.processors.back().leaves.empty()) {
    return fail(block_line_, "the \"CPU N:\" block holds no leaf");
  }
  return true;
}

bool DumpReader::take_line() {
  const char* p = line_.c_str();
  if (line_.rfind(kSettingsLinePrefix, 0) == 0) {
    if (dump_.settings_line != 0) {
      return fail(line_number_, "a second \"# settings:\" line (the first is line " +
                                    std::to_string(dump_.settings_line) + ")");
    }
    dump_.settings = settings_words(p + std::strlen(kSettingsLinePrefix));
    dump_.settings_line = line_number_;
  }
  skip_blanks(p);
  if (*p == '\0' || *p == '#') {
    return true;
  }
  if (holds_non_ascii(line_)) {
    return fail(line_number_, "a character beyond ASCII outside a comment line");
  }
  bool numbered = false;
  uint32_t number = 0;
  if (parse_header(p, numbered, number)) {
    if (seen_unnumbered_ || (!numbered && !dump_.processors.empty())) {
      return fail(line_number_, "a \"CPU:\" block must be the only block");
    }
    if (numbered && number != dump_.processors.size()) {
      return fail(line_number_, "CPU blocks must be numbered 0, 1, 2, ... in order");
    }
    if (dump_.processors.size() >= kMaxDumpBlocks) {
      std::string message = "more than ";  // built in steps: GCC 12 warns of a false overlap
      message += std::to_string(kMaxDumpBlocks);
      message += " CPU blocks, which no machine has";
      return fail(line_number_, message);
    }
    if (!end_block()) {
      return false;
    }
    seen_unnumbered_ = !numbered;
    dump_.processors.emplace_back();
    in_block_ = true;
    block_line_ = line_number_;
    return true;
  }
  uint32_t leaf = 0;
  uint32_t subleaf = 0;
  CpuidRegs regs;
  std::string fault;
  if (!parse_register_line(p, leaf, subleaf, regs, fault)) {
    return fail(line_number_,
                *p == '0' ? fault : "neither a comment, a \"CPU N:\" header nor a register line");
  }
  if (!in_block_) {
    return fail(line_number_, "register line before the first \"CPU N:\" header");
  }
  const auto [it, added] = dump_.processors.back().leaves.try_emplace({leaf, subleaf}, regs);
  const CpuidRegs& first = it->second;
  if (!added && (first.eax != regs.eax || first.ebx != regs.ebx || first.ecx != regs.ecx ||
                 first.edx != regs.edx)) {
    return fail(line_number_, "leaf 0x" + hex_text(leaf, 8, HexCase::lower) + " subleaf 0x" +
                                  hex_text(subleaf, 2, HexCase::lower) +
                                  " is given again in this block, with other values");
  }
  return true;
}

bool DumpReader::finish(CpuidDump& dump) {
  if (failed_) {
    return false;
  }
  if (encoding_ == Encoding::undecided && !decide_encoding(true)) {
    return false;
  }
  if (odd_byte_ >= 0) {
    return fail(line_number_, "the UTF-16 text ends in half a character (an odd number of bytes)");
  }
  if (high_surrogate_ != 0) {
    return fail(line_number_, "the UTF-16 text holds an unpaired surrogate");
  }
  if (!take_line() || !end_block()) {
    return false;
  }
  if (dump_.processors.empty() && holds_word(dump_.settings, "--no-cpuid")) {
    dump = std::move(dump_);
    return true;  // a machine without CPUID has no leaves to hold
  }
  if (dump_.processors.empty()) {
    return fail(0, "no \"CPU N:\" block");
  }
  if (dump_.processors[0].leaves.count({0, 0}) == 0) {
    return fail(0, "no leaf 0 for processor 0");
  }
  dump = std::move(dump_);
  return true;
}

bool parse_cpuid_dump(const std::string& bytes, CpuidDump& dump, DumpError& error) {
  dump = {};
  DumpReader reader;
  if (reader.add(bytes.data(), bytes.size()) && reader.finish(dump)) {
    return true;
  }
  error = reader.error();
  return false;
}

}  // namespace tavrik
