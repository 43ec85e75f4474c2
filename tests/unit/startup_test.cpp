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

std::string banner() {
  const BuildTexts t = build_texts();
  std::string title = std::string(" CPU Identification utility ") + t.version;
  const std::string maker = t.maker_notice;
  title +=
      std::string(title.size() + maker.size() < 79 ? 79 - title.size() - maker.size() : 1, ' ');
  title += maker;
  return "\r\n" + title + "\r\n " + std::string(78, '-') + "\r\n";
}

const char* const kHelp =
    " This utility determines the type of CPU in a PC, running Win95 or later.\r\n"
    " It supplies info on Vendor, Model, CPU Name, internal speed, CPU features,\r\n"
    " instruction set extensions, internal cache sizes, and number of CPU's.\r\n"
    " Syntax: TAVRIK32 <options>\r\n"
    "         Valid options are:\r\n"
    "         no option: Normal mode for CPU Identification\r\n"
    "          /C      : CPUID mode. Safe detection mode, info from CPUID only\r\n"
    "          /D      : Debug mode, dumps relevant CPUID levels in Hex\r\n"
    "          /F      : Display of CPU Frequency value only\r\n"
    "          /R      : Display of CPU Frequency value from the Registry\r\n"
    "          /S      : Short display, CPU Type and Speed only\r\n"
    "          /V      : Verbose mode, displays more CPU details\r\n"
    "          /X      : XML mode, displays the CPU details in XML format\r\n"
    "          /? or /H: Displays this help text.\r\n"
    " Example: TAVRIK32 /S /C - Short display of CPU type only, no MHz.\r\n";

std::string prologue() {
  const BuildTexts t = build_texts();
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n\n<tavrik32>\r\n") +
         "  <ident>CPU Identification utility</ident>\r\n  <version>" + t.release_version +
         "</version>\r\n  <copyright>" + t.maker_notice + "</copyright>\r\n";
}

std::string run_without_cpuid(const std::string& options) {
  MachineFacts facts;
  facts.no_cpuid = true;
  return run_program_on(make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")}}), facts, options);
}

TEST(Startup, BannerIsTwoLinesOf79Characters) {
  const std::string b = banner();
  const size_t first_end = b.find("\r\n", 2);
  EXPECT_EQ(first_end - 2, 79u);
  EXPECT_EQ(b.size(), 2 + 79 + 2 + 79 + 2);
  // The build's own texts: the banner version and the maker notice.
  EXPECT_STREQ(build_texts().version, "1.0");
  EXPECT_STREQ(build_texts().release_version, "1.0.0");
}

TEST(Startup, HelpEndsTheRunBeforeTheCpuidTest) {
  for (const char* options : {"/?", "/h", "/X /?", "/? /X", "/S /H", "/F/?"}) {
    EXPECT_EQ(run_without_cpuid(options), banner() + kHelp) << options;
  }
}

TEST(Startup, RefusalsWithoutCpuid) {
  const std::string refusal =
      " ERROR: This CPU is not supported by TAVRIK32. Use TAVRIK instead.\r\n\a";
  EXPECT_EQ(run_without_cpuid(""), banner() + refusal);
  EXPECT_EQ(run_without_cpuid("/V /D"), banner() + refusal);
  EXPECT_EQ(run_without_cpuid("/S"), "No CPUID");
  EXPECT_EQ(run_without_cpuid("/F /C"), "No CPUID");
  EXPECT_EQ(run_without_cpuid("/X"),
            prologue() + "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
  EXPECT_EQ(run_without_cpuid("/S /X"),
            prologue() + "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
}

TEST(Startup, PrologueByForm) {
  const CpuidDump dump = make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")}});
  const MachineFacts facts;
  struct Case {
    const char* options;
    std::string starts_with;
    bool banner_expected;
  } cases[] = {
      {"", banner(), true},         {"/D /V", banner(), true}, {"/X /F", prologue(), false},
      {"/S /X", prologue(), false}, {"/Z", banner(), true},    {"-S", banner(), true},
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
