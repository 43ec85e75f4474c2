#include "core/options.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

struct ScanCase {
  const char* text;
  uint16_t bits;
  bool help;
  bool version = false;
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
      // An argument that is exactly --help or --version; blanks and tabs
      // separate arguments, double quotes group them and are dropped.
      {"--help", 0, true},
      {"--version", 0, false, true},
      {"\t--version\t", 0, false, true},
      {"\"--help\"", 0, true},
      {"--ver\"\"sion", 0, false, true},
      {"\"--version\" /S", 0, false, true},
      {"--HELP", 0, false},
      {"-help", 0, false},
      {"--helpx", 0, false},
      {"x--version", 0, false},
      {"--version--version", 0, false},
      {"--versionxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0, false},
      {"--help/S", kShortDisplay, false},  // not exactly --help: scanned as today
      {"/--help", 0, false},
      {"\"/S --help\"", kShortDisplay, false},  // a quoted blank separates nothing
      {"\"/S\" --help", kShortDisplay, true},
      // Like /?, it ends the scan; the first of /?, /H, --help and --version wins.
      {"/S /X --version /C", kShortDisplay | kXml, false, true},
      {"--version /?", 0, false, true},
      {"/? --version", 0, true},
      {"/H--version", 0, true},
      {"--help --version", 0, true},
      {"--version --help", 0, false, true},
      // The long options set their options and the scan goes on.
      {"--verbose", kVerbose, false},
      {"--extended --short --frequency", kExtended | kShortDisplay | kFrequencyOnly, false},
      {"--xml --json --prometheus --dump", kXml | kJson | kPrometheus | kAllDump, false},
      {"--debug --no-clock --registry-clock", kDebugMode | kCpuidOnly | kRegistrySpeed, false},
      {"\"--json\" /C", kJson | kCpuidOnly, false},
      {"--json --version --xml", kJson, false, true},
      {"--JSON", 0, false},
      {"--json/S", kShortDisplay, false},  // not exactly --json: scanned as today
      {"--jsonx", 0, false},
      {"--frobnicate /S", kShortDisplay, false},  // an unknown --word is ignored
      {"/version", kVerbose, false},              // "/v", then letters without "/"
  };
  for (const ScanCase& c : cases) {
    const OptionScan scan = scan_options(c.text);
    EXPECT_EQ(scan.flags.bits, c.bits) << '"' << c.text << '"';
    EXPECT_EQ(scan.help, c.help) << '"' << c.text << '"';
    EXPECT_EQ(scan.version, c.version) << '"' << c.text << '"';
  }
}

// Only --help adds the long options to the help text; /? is unchanged.
TEST(OptionScan, LongHelp) {
  EXPECT_TRUE(scan_options("--help").long_help);
  EXPECT_FALSE(scan_options("/?").long_help);
  EXPECT_FALSE(scan_options("/? --help").long_help);
  EXPECT_TRUE(scan_options("/S --help /?").long_help);
}

// --require=LIST ends the scan like --help, the first of them winning; the
// list is the rest of its argument, quotes removed.
TEST(OptionScan, Require) {
  const struct {
    const char* text;
    bool require;
    const char* list;
    uint16_t bits = 0;
    bool help = false;
    bool version = false;
  } cases[] = {
      {"--require=rhel-9", true, "rhel-9"},
      {"--require=x86-64-v3,avx2", true, "x86-64-v3,avx2"},
      {"\"--require=rhel-9, sles-16\"", true, "rhel-9, sles-16"},
      {"--require=", true, ""},
      {"--require", true, ""},
      {"--require=a/b /S", true, "a/b"},  // its own text is no slash option
      {"/S --json --require=rhel-9 /X", true, "rhel-9", kShortDisplay | kJson},
      {"--require=rhel-9 --help", true, "rhel-9"},
      {"--help --require=rhel-9", false, "", 0, true},
      {"/? --require=rhel-9", false, "", 0, true},
      {"--version --require=rhel-9", false, "", 0, false, true},
      {"--requirex=rhel-9", false, ""},
      {"x--require=rhel-9", false, ""},
  };
  for (const auto& c : cases) {
    const OptionScan scan = scan_options(c.text);
    EXPECT_EQ(scan.require, c.require) << c.text;
    EXPECT_EQ(scan.require_list, c.list) << c.text;
    EXPECT_EQ(scan.flags.bits, c.bits) << c.text;
    EXPECT_EQ(scan.help, c.help) << c.text;
    EXPECT_EQ(scan.version, c.version) << c.text;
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
