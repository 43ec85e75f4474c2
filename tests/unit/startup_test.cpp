// Start-up: banner, help, XML prologue, the CPUID refusals and dispatch.
#include "control/startup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "machine.h"

namespace tavrik {
namespace {

using test::make_dump;
using test::run_program_on;
using test::vendor_leaf;

// The tests are built with pinned texts: banner version "1.0", release
// version "1.0.0" and the maker notice below.
const std::string kBanner =
    "\r\n"
    " CPU Identification utility 1.0                     (c) the tavrik32 developers\r\n"
    " ------------------------------------------------------------------------------\r\n";

const std::string kPrologue =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\n<tavrik32>\r\n"
    "  <ident>CPU Identification utility</ident>\r\n"
    "  <version>1.0.0</version>\r\n"
    "  <copyright>(c) the tavrik32 developers</copyright>\r\n";

std::string run_without_cpuid(const std::string& options) {
  MachineFacts facts;
  facts.no_cpuid = true;
  return run_program_on(make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")}}), facts, options);
}

// The help text itself is a golden file (tests/golden/no-cpuid/help.txt);
// here: the banner's two lines fill 79 columns, no line of the help is wider,
// and every help option gives the same output before the CPUID test.
TEST(Startup, BannerAndHelpFitSeventyNineColumns) {
  const std::string help = run_without_cpuid("/?");
  ASSERT_EQ(help.substr(0, kBanner.size()), kBanner);
  size_t start = 2;  // after the empty first line
  for (int line = 0; start < help.size(); ++line) {
    const size_t end = help.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    if (line < 2) {
      EXPECT_EQ(end - start, 79u) << "banner line " << line;
    } else {
      EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
    }
    start = end + 2;
  }
  for (const char* options : {"/h", "/X /?", "/? /X", "/S /H", "/F/?"}) {
    EXPECT_EQ(run_without_cpuid(options), help) << options;
  }
}

// --help is /?; --version is one line, the name and the whole release version,
// whatever the machine and the other options.
TEST(Startup, LongOptions) {
  // --help: the /? text, then the long options.
  const std::string help =
      run_without_cpuid("/?") +
      "         Long options, whole arguments:\r\n"
      "          --verbose       : /V      --extended      : /E\r\n"
      "          --short         : /S      --frequency     : /F\r\n"
      "          --xml           : /X      --json          : /J\r\n"
      "          --prometheus    : /P      --dump          : /A\r\n"
      "          --debug         : /D      --no-clock      : /C\r\n"
      "          --registry-clock: /R\r\n"
      "          --help          : Displays this help text and the long "
      "options.\r\n"
      "          --version       : Displays the program's name and version.\r\n"
      "          --require=ITEM[,ITEM...]\r\n"
      "                          : Checks each ITEM, a line each. Exit code 0 when\r\n"
      "                            every one is met, 1 when one is not, 2 for an\r\n"
      "                            unknown ITEM. ITEM: x86-64, x86-64-v2, x86-64-v3,\r\n"
      "                            x86-64-v4, a flag as /E lists it (avx2, sse4_2), or\r\n"
      "                            a profile: rhel-9, rhel-10, sles-16,\r\n"
      "                            windows-11-24h2.\r\n";
  const std::string version = "tavrik32 1.0.0\r\n";
  const CpuidDump dump = make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")}});
  for (const char* options : {"--help", "/X --help", "\"--help\" --version", "--json --help"}) {
    EXPECT_EQ(run_without_cpuid(options), help) << options;
    EXPECT_EQ(run_program_on(dump, MachineFacts{}, options), help) << options;
  }
  for (const char* options : {"--version", "/A /J /X --version", "--version /?"}) {
    EXPECT_EQ(run_without_cpuid(options), version) << options;
    EXPECT_EQ(run_program_on(dump, MachineFacts{}, options), version) << options;
  }
  // The long options that act as slash options give those forms.
  const CpuidDump conroe = test::load_dump("intel/intel-0006F6-conroe.txt");
  const MachineFacts facts = test::replay_facts(conroe);
  const struct {
    const char* long_form;
    const char* slash_form;
  } same[] = {
      {"--verbose --no-clock", "/V /C"},
      {"--extended --no-clock", "/E /C"},
      {"--short", "/S"},
      {"--frequency", "/F"},
      {"--xml --no-clock", "/X /C"},
      {"--json --no-clock", "/J /C"},
      {"--prometheus", "/P"},
      {"--dump", "/A"},
      {"--debug", "/D"},
      {"--registry-clock --verbose", "/R /V"},
      {"--json /C --frobnicate", "/J /C"},
  };
  for (const auto& c : same) {
    EXPECT_EQ(run_program_on(conroe, facts, c.long_form),
              run_program_on(conroe, facts, c.slash_form))
        << c.long_form;
  }
}

// The exit code says whether the output was written whole: 0, whatever the
// machine; 1 where a write failed (one line on standard error) or found the
// output closed (nothing), and nothing is written after that write.
TEST(Startup, ExitCodeOfTheOutput) {
  const CpuidDump dump = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  struct Case {
    const char* options;
    size_t fails_after;  // SIZE_MAX: the output takes everything
    WriteResult failure;
    int code;
    const char* message;
  } cases[] = {
      {"/V /C", SIZE_MAX, WriteResult::failed, 0, ""},
      {"/V /C", 0, WriteResult::failed, 1,
       "tavrik32: cannot write to standard output: No space left on device\r\n"},
      {"/V /C", 300, WriteResult::failed, 1,
       "tavrik32: cannot write to standard output: No space left on device\r\n"},
      {"/V /C", 300, WriteResult::closed, 1, ""},
      {"/A", 1000, WriteResult::failed, 1,
       "tavrik32: cannot write to standard output: No space left on device\r\n"},
      {"/P /C", 10, WriteResult::closed, 1, ""},
      {"/?", 5, WriteResult::closed, 1, ""},
      {"--version", 0, WriteResult::failed, 1,
       "tavrik32: cannot write to standard output: No space left on device\r\n"},
  };
  for (const Case& c : cases) {
    MachineFacts facts = default_facts(dump);
    const std::string whole = run_program_on(dump, facts, c.options);
    facts.output_fails_after = c.fails_after;
    facts.output_failure = {c.failure, 28};
    SimulatedPlatform platform(dump, facts, c.options);
    EXPECT_EQ(run_program(platform), c.code) << c.options << " " << c.fails_after;
    EXPECT_EQ(platform.error_output(), c.message) << c.options << " " << c.fails_after;
    EXPECT_EQ(platform.output(), whole.substr(0, c.fails_after)) << c.options;
  }
  // The output cut at its last byte is whole.
  MachineFacts facts = default_facts(dump);
  facts.output_fails_after = run_program_on(dump, facts, "/X /C").size();
  SimulatedPlatform platform(dump, facts, "/X /C");
  EXPECT_EQ(run_program(platform), 0);
}

TEST(Startup, RefusalsWithoutCpuid) {
  const std::string refusal =
      " ERROR: This CPU is not supported by TAVRIK32. Use TAVRIK instead.\r\n\a";
  EXPECT_EQ(run_without_cpuid(""), kBanner + refusal);
  EXPECT_EQ(run_without_cpuid("/V /D"), kBanner + refusal);
  EXPECT_EQ(run_without_cpuid("/S"), "No CPUID");
  EXPECT_EQ(run_without_cpuid("/F /C"), "No CPUID");
  EXPECT_EQ(run_without_cpuid("/X"), kPrologue + "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
  EXPECT_EQ(run_without_cpuid("/S /X"),
            kPrologue + "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
}

TEST(Startup, PrologueByForm) {
  const CpuidDump dump = make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")}});
  const MachineFacts facts;
  struct Case {
    const char* options;
    std::string starts_with;
    bool banner_expected;
  } cases[] = {
      {"", kBanner, true},         {"/D /V", kBanner, true}, {"/X /F", kPrologue, false},
      {"/S /X", kPrologue, false}, {"/Z", kBanner, true},    {"-S", kBanner, true},
  };
  for (const Case& c : cases) {
    const std::string out = run_program_on(dump, facts, c.options);
    EXPECT_EQ(out.substr(0, c.starts_with.size()), c.starts_with) << c.options;
  }
  // The one-line forms write no banner.
  for (const char* options : {"/S", "/F /S", "/D /S", "/F"}) {
    const std::string out = run_program_on(dump, facts, options);
    EXPECT_EQ(out.find("CPU Identification utility"), std::string::npos) << options;
  }
}

}  // namespace
}  // namespace tavrik
