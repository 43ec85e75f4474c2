#include "core/options.h"

#include <string>
#include <string_view>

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

// The long options that act as their slash options, as the help text lists
// them.
// clang-format off
constexpr LongOption kLongOptions[] = {
    {"--verbose", kVerbose},
    {"--extended", kExtended},
    {"--short", kShortDisplay},
    {"--frequency", kFrequencyOnly},
    {"--xml", kXml},
    {"--json", kJson},
    {"--prometheus", kPrometheus},
    {"--dump", kAllDump},
    {"--debug", kDebugMode},
    {"--no-clock", kCpuidOnly},
    {"--registry-clock", kRegistrySpeed},
};
// clang-format on

constexpr char kHelpQuestionMark = 0x1F;  // "?" with bit 5 cleared
constexpr std::string_view kRequire = "--require";

bool is_argument_blank(char c) {
  return c == ' ' || c == '\t';
}

// The argument that begins at `p` (after its blanks), quotes removed, and
// where the next one may begin. A quoted blank is part of an argument.
std::string next_argument(const char*& p) {
  std::string word;
  bool quoted = false;
  for (; *p != '\0' && (quoted || !is_argument_blank(*p)); ++p) {
    if (*p == '"') {
      quoted = !quoted;
      continue;
    }
    word += *p;
  }
  return word;
}

// Reads one argument: sets the bit of a long option, and says whether the
// argument ends the scan (--help, --version, --require).
bool read_long_option(const std::string& word, OptionScan& scan) {
  if (word == "--help") {
    scan.help = true;
    scan.long_help = true;
    return true;
  }
  if (word == "--version") {
    scan.version = true;
    return true;
  }
  if (word == kRequire || word.starts_with(std::string(kRequire) + "=")) {
    scan.require = true;
    scan.require_list = word.size() > kRequire.size() ? word.substr(kRequire.size() + 1) : "";
    return true;
  }
  for (const LongOption& option : kLongOptions) {
    if (word == option.name) {
      scan.flags.bits = static_cast<uint16_t>(scan.flags.bits | option.bit);
    }
  }
  return false;
}

}  // namespace

std::span<const LongOption> long_options() {
  return kLongOptions;
}

char option_letter(OptionBit bit) {
  for (const OptionLetter& option : kOptionLetters) {
    if (option.bit == bit) {
      return option.letter;
    }
  }
  return '?';
}

OptionScan scan_options(const char* text) {
  OptionScan words;
  // The arguments up to the first that ends the scan, which stands after a
  // blank (or at the text's start), so that no "/" before it consumes its
  // first character; an argument of its kind holds no "/" itself.
  const char* end = text;
  for (const char* p = text;;) {
    while (is_argument_blank(*p)) {
      ++p;
    }
    end = p;
    if (*p == '\0' || read_long_option(next_argument(p), words)) {
      break;
    }
  }
  // The slash options, up to that argument.
  OptionScan scan;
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
  words.flags.bits = static_cast<uint16_t>(words.flags.bits | scan.flags.bits);
  return words;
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
