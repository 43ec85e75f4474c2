// --require on corpus machines: levels, flags, the OS state, the profiles,
// the exit codes and the lists it refuses.
#include "facts/requirements.h"

#include <gtest/gtest.h>

#include <string>

#include "control/startup.h"
#include "machine.h"

namespace tavrik {
namespace {

struct RunResult {
  int code = 0;
  std::string out;
  std::string errors;
};

// The whole program on a corpus machine, with settings beyond its dump's.
RunResult run_on(const char* dump_file, const std::vector<std::string>& settings,
                 const std::string& options) {
  const CpuidDump dump = test::load_dump(dump_file);
  SimulatedPlatform platform(dump, test::replay_facts(dump, settings), options);
  RunResult run;
  run.code = run_program(platform);
  run.out = platform.output();
  run.errors = platform.error_output();
  return run;
}

constexpr const char* kConroe = "intel/intel-0006F6-conroe.txt";            // Core 2: not v2
constexpr const char* kNehalem = "intel/intel-0106A4-bloomfield.txt";       // v2
constexpr const char* kSandyBridge = "intel/intel-0206A7-sandybridge.txt";  // v2 with AVX
constexpr const char* kRaptorLake = "intel/intel-0B0671-raptorlake.txt";    // v3
constexpr const char* kZen4 = "amd/amd-A60F12-raphael.txt";                 // v4
constexpr const char* kWillamette = "intel/intel-000F0A-willamette.txt";    // no long mode

constexpr const char* kStateOff = "no (the processor has it; the OS has not enabled its state)";

TEST(Require, ItemsOnCorpusMachines) {
  const struct {
    const char* dump;
    std::vector<std::string> settings;
    const char* item;
    std::string verdict;
  } cases[] = {
      // Levels.
      {kConroe, {}, "x86-64", "yes"},
      {kConroe, {}, "x86-64-v2", "no (missing popcnt, sse4_1, sse4_2)"},
      {kNehalem, {}, "x86-64-v2", "yes"},
      {kNehalem, {}, "x86-64-v3", "no (missing abm, avx, avx2, bmi1, bmi2, f16c, fma, movbe)"},
      {kSandyBridge, {}, "x86-64-v2", "yes"},
      {kSandyBridge, {}, "x86-64-v3", "no (missing abm, avx2, bmi1, bmi2, f16c, fma, movbe)"},
      {kRaptorLake, {}, "x86-64-v3", "yes"},
      {kRaptorLake,
       {},
       "x86-64-v4",
       "no (missing avx512bw, avx512cd, avx512dq, avx512f, avx512vl)"},
      {kZen4, {}, "x86-64-v4", "yes"},
      {kWillamette, {}, "x86-64", "no (missing lm)"},
      // Single flags: one the processor lacks is simply not met.
      {kNehalem, {}, "sse4_2", "yes"},
      {kConroe, {}, "popcnt", "no"},
      {kRaptorLake, {}, "avx512f", "no"},
      {kZen4, {}, "avx512f", "yes"},
      // The OS state: enabled by default, and left off with --xcr0.
      {kSandyBridge, {}, "avx", "yes"},
      {kSandyBridge, {"--xcr0=3"}, "avx", kStateOff},
      {kSandyBridge, {"--xcr0=3"}, "sse4_2", "yes"},  // needs no state of its own
      {kSandyBridge, {"--xcr0=3"}, "x86-64-v2", "yes"},
      {kRaptorLake, {"--xcr0=3"}, "x86-64-v3", kStateOff},
      {kRaptorLake, {"--xcr0=3"}, "avx_vnni", kStateOff},
      // An AVX-512 part whose XCR0 leaves that state off: the level and the
      // flag are not met, and a profile, which asks of the processor, is.
      {kZen4, {"--xcr0=7"}, "x86-64-v4", kStateOff},
      {kZen4, {"--xcr0=7"}, "avx512f", kStateOff},
      {kZen4, {"--xcr0=7"}, "avx512_bf16", kStateOff},
      {kZen4, {"--xcr0=7"}, "x86-64-v3", "yes"},
      {kZen4, {"--xcr0=7"}, "rhel-10", "yes"},
      {kRaptorLake, {"--xcr0=3"}, "rhel-10", "yes"},
      // Each profile met and not met.
      {kConroe, {}, "rhel-9", "no (missing popcnt, sse4_1, sse4_2)"},
      {kNehalem, {}, "rhel-9", "yes"},
      {kNehalem, {}, "rhel-10", "no (missing abm, avx, avx2, bmi1, bmi2, f16c, fma, movbe)"},
      {kRaptorLake, {}, "rhel-10", "yes"},
      {kConroe, {}, "sles-16", "no (missing popcnt, sse4_1, sse4_2)"},
      {kSandyBridge, {}, "sles-16", "yes"},
      {kConroe, {}, "windows-11-24h2", "no (missing popcnt, sse4_2)"},
      {kWillamette, {}, "windows-11-24h2", "no (missing lm, popcnt, sse4_2)"},
      {kNehalem, {}, "windows-11-24h2", "yes"},
  };
  for (const auto& c : cases) {
    const RunResult run = run_on(c.dump, c.settings, std::string("--require=") + c.item);
    std::string expected = c.item;
    expected.resize(21, ' ');
    expected += ": " + c.verdict + "\r\n";
    EXPECT_EQ(run.out, expected) << c.dump << " " << c.item;
    EXPECT_EQ(run.code, c.verdict == "yes" ? 0 : 1) << c.dump << " " << c.item;
    EXPECT_EQ(run.errors, "") << c.dump << " " << c.item;
  }
}

TEST(Require, ListOfItems) {
  const RunResult met = run_on(kRaptorLake, {}, "/J --require=x86-64-v3,rhel-9,rhel-10,avx2 /X");
  EXPECT_EQ(met.out,
            "x86-64-v3            : yes\r\n"
            "rhel-9               : yes\r\n"
            "rhel-10              : yes\r\n"
            "avx2                 : yes\r\n");
  EXPECT_EQ(met.code, 0);
  // One item not met makes the run's code 1; an item may stand twice, and a
  // name longer than the column keeps one blank.
  const RunResult one_not =
      run_on(kRaptorLake, {}, "--require=rhel-10,x86-64-v4,rhel-10,tsc_deadline_timer");
  EXPECT_EQ(
      one_not.out,
      "rhel-10              : yes\r\n"
      "x86-64-v4            : no (missing avx512bw, avx512cd, avx512dq, avx512f, avx512vl)\r\n"
      "rhel-10              : yes\r\n"
      "tsc_deadline_timer   : yes\r\n");
  EXPECT_EQ(one_not.code, 1);
  const RunResult long_name = run_on(kRaptorLake, {}, "--require=hwp_request_ignore_idle");
  EXPECT_EQ(long_name.out, "hwp_request_ignore_idle : yes\r\n");
}

// An unknown, empty or blank item: one message naming the known profiles on
// standard error, nothing on standard output, exit code 2, also on a
// machine without CPUID.
TEST(Require, RefusedLists) {
  const struct {
    const char* options;
    const char* fault;
  } cases[] = {
      {"--require=rhel-8", "unknown item 'rhel-8'"},
      {"--require=RHEL-9", "unknown item 'RHEL-9'"},
      {"--require=avx2,frobnicate", "unknown item 'frobnicate'"},
      {"--require=", "an empty item"},
      {"--require", "an empty item"},
      {"--require=rhel-9,", "an empty item"},
      {"--require=rhel-9,,avx2", "an empty item"},
      {"\"--require=rhel-9, avx2\"", "the item ' avx2' holds a blank"},
      {"\"--require= \"", "the item ' ' holds a blank"},
      {"--require=rhel-9\x1b", "unknown item 'rhel-9?'"},
  };
  for (const auto& c : cases) {
    for (const std::vector<std::string>& settings :
         {std::vector<std::string>{}, std::vector<std::string>{"--no-cpuid"}}) {
      const RunResult run = run_on(kNehalem, settings, c.options);
      EXPECT_EQ(run.code, 2) << c.options;
      EXPECT_EQ(run.out, "") << c.options;
      EXPECT_NE(run.errors.find(c.fault), std::string::npos) << c.options << ": " << run.errors;
      EXPECT_NE(run.errors.find("rhel-9, rhel-10, sles-16, windows-11-24h2"), std::string::npos)
          << run.errors;
      EXPECT_EQ(run.errors.rfind("tavrik32: ", 0), 0u) << run.errors;
      EXPECT_EQ(run.errors.find("\r\n"), run.errors.size() - 2) << "one line: " << run.errors;
    }
  }
}

// Without CPUID every item is "no"; the checks come after the list is read.
TEST(Require, NoCpuid) {
  const RunResult run = run_on(kNehalem, {"--no-cpuid"}, "--require=x86-64,sse2,windows-11-24h2");
  EXPECT_EQ(run.out,
            "x86-64               : no\r\n"
            "sse2                 : no\r\n"
            "windows-11-24h2      : no\r\n");
  EXPECT_EQ(run.code, 1);
}

// The first of /?, /H, --help, --version and --require= wins; every run
// without --require exits 0, also where a profile is not met.
TEST(Require, PrecedenceAndOtherRuns) {
  const RunResult help = run_on(kConroe, {}, "/? --require=rhel-9");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("Syntax:"), std::string::npos);
  const RunResult version = run_on(kConroe, {}, "--version --require=rhel-9");
  EXPECT_EQ(version.out, "tavrik32 1.0.0\r\n");
  EXPECT_EQ(version.code, 0);
  const RunResult require = run_on(kConroe, {}, "--require=rhel-9 --help /?");
  EXPECT_EQ(require.out, "rhel-9               : no (missing popcnt, sse4_1, sse4_2)\r\n");
  EXPECT_EQ(require.code, 1);
  for (const char* options : {"", "/J /C", "/P /C", "/E /C", "/S", "/D", "/X /C", "/A"}) {
    EXPECT_EQ(run_on(kConroe, {}, options).code, 0) << options;
  }
  EXPECT_EQ(run_on(kConroe, {"--no-cpuid"}, "/V").code, 0);
}

// The Linux build writes the lines and the message with LF.
TEST(Require, LinuxLineEnds) {
  const CpuidDump dump = test::load_dump(kNehalem);
  MachineFacts facts = test::replay_facts(dump);
  facts.system = OsFamily::linux_build;
  SimulatedPlatform met(dump, facts, "--require=rhel-9");
  EXPECT_EQ(run_program(met), 0);
  EXPECT_EQ(met.output(), "rhel-9               : yes\n");
  SimulatedPlatform refused(dump, facts, "--require=rhel-8");
  EXPECT_EQ(run_program(refused), 2);
  EXPECT_EQ(refused.error_output().find('\r'), std::string::npos);
  EXPECT_EQ(refused.error_output().back(), '\n');
}

// Every profile row names a level, and its flags are rows of the flag
// table that the item lookup finds; profiles and levels do not share a
// name with a flag.
TEST(Require, ProfileTable) {
  ASSERT_EQ(profiles().size(), 4u);
  for (const Profile& p : profiles()) {
    EXPECT_NE(p.level, X86Level::none) << p.name;
    EXPECT_EQ(requirement_flag(p.name), nullptr) << p.name;
    for (const FeatureFlag& flag : p.flags) {
      if (flag.name != nullptr) {
        EXPECT_EQ(requirement_flag(flag.name), find_feature_flag(flag.name)) << p.name;
      }
    }
  }
  for (const char* level : {"x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"}) {
    EXPECT_EQ(requirement_flag(level), nullptr) << level;
  }
}

}  // namespace
}  // namespace tavrik
