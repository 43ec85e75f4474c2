#include "core/options.h"

namespace tavrik {

namespace {

struct OptionLetter {
  char letter;  // upper case
  OptionBit bit;
};

constexpr OptionLetter kOptionLetters[] = {
    {'C', kCpuidOnly},     {'D', kDebugMode}, {'S', kShortDisplay},  {'V', kVerbose},
    {'F', kFrequencyOnly}, {'X', kXml},       {'R', kRegistrySpeed}, {'A', kAllDump},
    {'J', kJson},          {'E', kExtended},
};

constexpr char kHelpQuestionMark = 0x1F;  // "?" with bit 5 cleared

}  // namespace

OptionScan scan_options(const char* text) {
  OptionScan scan;
  for (const char* p = text; *p != '\0'; ++p) {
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
