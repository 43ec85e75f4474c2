#include "core/options.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct ScanCase {
  const char* text;
  uint8_t bits;
  bool help;
};

TEST(OptionScan, Cases) {
  const ScanCase cases[] = {
      {"", 0, false},
      {"/S", kShortDisplay, false},
      {"/s", kShortDisplay, false},
      {"/v", kVerbose, false},
      {"//S", 0, false},  // the character after "/" is always consumed
      {"/SC", kShortDisplay, false},
      {"/S/C", kShortDisplay | kCpuidOnly, false},
      {"/S /C", kShortDisplay | kCpuidOnly, false},
      {"/S /", kShortDisplay, false},  // a trailing "/" ends the scan
      {"/", 0, false},
      {"-S", 0, false},
      {"/Z", 0, false},
      {"/S /S /s", kShortDisplay, false},
      {"/C/D/S/V/F/X/R", 0x7F, false},
      {"/c/d/s/v/f/x/r", 0x7F, false},
      {"/X /?", kXml, true},
      {"/? /X", 0, true},
      {"/h", 0, true},
      {"/H /X", 0, true},
      {"/\x7F", 0, false},  // 0x7F with bit 5 cleared is 0x5F, no option
      {"/\x1F", 0,
       true},  // the scan compares with bit 5 cleared, so 0x1F and 0x3F both ask for help
  };
  for (const ScanCase& c : cases) {
    const OptionScan scan = scan_options(c.text);
    EXPECT_EQ(scan.flags.bits, c.bits) << '"' << c.text << '"';
    EXPECT_EQ(scan.help, c.help) << '"' << c.text << '"';
  }
}

TEST(OptionScan, ProgramNameIsSkipped) {
  EXPECT_STREQ(skip_program_name("C:/Hw/tavrik32.exe /S"), " /S");
  EXPECT_STREQ(skip_program_name("\"C:\\Program Files\\x\\tavrik32.exe\" /V"), " /V");
  EXPECT_STREQ(skip_program_name("\"C:\\unterminated /S"), "");
  EXPECT_STREQ(skip_program_name("tavrik32"), "");
  EXPECT_STREQ(skip_program_name(""), "");
  // The name alone would otherwise read as /H.
  EXPECT_FALSE(scan_options(skip_program_name("C:/Hw/tavrik32.exe")).help);
}

}  // namespace
}  // namespace tavrik
