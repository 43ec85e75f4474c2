#include "core/options.h"

namespace tavrik {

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
    const auto letter = static_cast<unsigned char>(static_cast<unsigned char>(*p) & ~0x20u);
    switch (letter) {
      case 'C':
        scan.flags.bits |= kCpuidOnly;
        break;
      case 'D':
        scan.flags.bits |= kDebugMode;
        break;
      case 'S':
        scan.flags.bits |= kShortDisplay;
        break;
      case 'V':
        scan.flags.bits |= kVerbose;
        break;
      case 'F':
        scan.flags.bits |= kFrequencyOnly;
        break;
      case 'X':
        scan.flags.bits |= kXml;
        break;
      case 'R':
        scan.flags.bits |= kRegistrySpeed;
        break;
      case 0x1F:  // "?" with bit 5 cleared
      case 'H':
        scan.help = true;
        return scan;
      default:
        break;  // not an option; the character is consumed all the same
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
