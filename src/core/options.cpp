#include "core/options.h"

#include <cstring>

namespace tavrik {

namespace {

struct OptionLetter {
  char letter;  // upper case
  OptionBit bit;
};

constexpr OptionLetter kOptionLetters[] = {
    {'C', kCpuidOnly},     {'D', kDebugMode}, {'S', kShortDisplay},  {'V', kVerbose},
    {'F', kFrequencyOnly}, {'X', kXml},       {'R', kRegistrySpeed}, {'A', kAllDump},
    {'J', kJson},          {'E', kExtended},  {'P', kPrometheus},
};

constexpr char kHelpQuestionMark = 0x1F;  // "?" with bit 5 cleared

bool is_argument_blank(char c) {
  return c == ' ' || c == '\t';
}

enum class LongOption { none, help, version };

// The long option an argument's characters (quotes removed) are exactly.
LongOption long_option(const char* word, size_t length) {
  const auto is = [&](const char* name) {
    return std::strlen(name) == length && std::memcmp(word, name, length) == 0;
  };
  if (is("--help")) {
    return LongOption::help;
  }
  if (is("--version")) {
    return LongOption::version;
  }
  return LongOption::none;
}

// The first argument of the text that is a long option, and where it begins
// in the text (after a blank, or at the text's start); the text's end with
// none. A quoted blank is part of an argument; the quotes are not.
LongOption first_long_option(const char* text, const char*& start) {
  const char* p = text;
  while (true) {
    while (is_argument_blank(*p)) {
      ++p;
    }
    start = p;
    if (*p == '\0') {
      return LongOption::none;
    }
    char word[16];  // longer than either long option: the rest is only counted
    size_t length = 0;
    bool quoted = false;
    for (; *p != '\0' && (quoted || !is_argument_blank(*p)); ++p) {
      if (*p == '"') {
        quoted = !quoted;
        continue;
      }
      if (length < sizeof word) {
        word[length] = *p;
      }
      ++length;
    }
    const LongOption found = length <= sizeof word ? long_option(word, length) : LongOption::none;
    if (found != LongOption::none) {
      return found;
    }
  }
}

}  // namespace

OptionScan scan_options(const char* text) {
  OptionScan scan;
  // The slash options are scanned up to the first long option, which ends
  // the scan where it stands. It begins after a blank, so no "/" before it
  // consumes its first character, and it holds no "/" itself.
  const char* end = nullptr;
  const LongOption long_found = first_long_option(text, end);
  for (const char* p = text; p < end; ++p) {
    if (*p != '/') {
      continue;
    }
    ++p;
    if (*p == '\0') {
      break;  // a trailing "/" ends the scan
    }
    const auto letter = static_cast<char>(static_cast<unsigned char>(*p) & ~0x20u);
    if (letter == kHelpQuestionMark || letter == 'H') {
      scan.help = true;
      return scan;
    }
    // Any other character is not an option; it is consumed all the same.
    for (const OptionLetter& option : kOptionLetters) {
      if (option.letter == letter) {
        scan.flags.bits = static_cast<uint16_t>(scan.flags.bits | option.bit);
      }
    }
  }
  scan.help = long_found == LongOption::help;
  scan.version = long_found == LongOption::version;
  return scan;
}

const char* skip_program_name(const char* command_line) {
  const char* p = command_line;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') {
      ++p;
    }
    if (*p == '"') {
      ++p;
    }
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t') {
      ++p;
    }
  }
  return p;
}

}  // namespace tavrik
