// The dump parser, the replay settings and the simulated machine's defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"

namespace tavrik {
namespace {

TEST(DumpParser, BlocksCommentsAndMissingLeaves) {
  const std::string text =
      "# source: somewhere\n"
      "CPU 0:\n"
      "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\r\n"
      "   0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000\n"
      "\n"
      "CPU 1:\n"
      "   0x00000001 0x00: eax=0x000206A7 ebx=0x02100800 ecx=0x1fbae3ff edx=0xbfebfbff";
  CpuidDump dump;
  DumpError error;
  ASSERT_TRUE(parse_cpuid_dump(text, dump, error)) << error.line << ": " << error.message;
  ASSERT_EQ(dump.processors.size(), 2u);
  SimulatedPlatform p(dump, MachineFacts{});
  EXPECT_EQ(p.cpuid(0, 0).eax, 0xDu);
  EXPECT_EQ(p.cpuid(4, 1).ebx, 0x01C0003Fu);
  EXPECT_EQ(p.cpuid(4, 2).eax, 0u);  // absent: all zero
  EXPECT_EQ(p.cpuid(1, 0).eax, 0u);  // processor 1's leaf, not processor 0's
  ASSERT_EQ(p.misses().size(), 2u);
}

// A register line of leaf 0 with the given registers, as /A writes it.
std::string leaf0_line(const std::string& registers) {
  return "   0x00000000 0x00: " + registers + "\n";
}

const std::string kLeaf0 = "eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69";
const std::string kZeros = "eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000";

TEST(DumpParser, SingleUnnumberedBlock) {
  CpuidDump dump;
  DumpError error;
  ASSERT_TRUE(parse_cpuid_dump("CPU:\n" + leaf0_line(kLeaf0), dump, error));
  EXPECT_EQ(dump.processors.size(), 1u);
}

TEST(DumpParser, Faults) {
  struct Case {
    std::string text;
    size_t line;
    const char* message;
  } cases[] = {
      {"", 0, "no \"CPU N:\" block"},
      {"# only a comment\n", 0, "no \"CPU N:\" block"},
      {"CPU 0:\n   0x00000001 0x00: " + kZeros + "\n", 0, "no leaf 0"},
      {leaf0_line(kZeros), 1, "before the first \"CPU N:\" header"},
      {"CPU 0:\nhello\n", 2, "neither a comment"},
      {"CPU 0:\n" + leaf0_line("eax=0x00000001 ebx=0x000000ZZ ecx=0x00000000 edx=0x00000000"), 2,
       "register ebx is not 0x and 8 hexadecimal digits"},
      {"CPU 0:\n" + leaf0_line("eax=0x00000001 ebx=0x00000000 ecx=0x00000000"), 2, "expected edx="},
      {"CPU 0:\n" + leaf0_line("eax=0x123456789 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"), 2,
       "register eax is not 0x and 8 hexadecimal digits"},
      {"CPU 0:\n" + leaf0_line(kZeros + " extra"), 2, "unexpected text after edx"},
      {"CPU 1:\n" + leaf0_line(kZeros), 1, "numbered 0, 1, 2"},
      {"CPU:\n" + leaf0_line(kZeros) + "CPU:\n", 3, "must be the only block"},
      // The last line of a file cut short: a register of fewer digits.
      {"CPU 0:\n   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656", 2,
       "register edx is not 0x and 8 hexadecimal digits"},
      {"CPU 0:\n" + leaf0_line("eax=0x1 ebx=0x0 ecx=0x0 edx=0x0"), 2,
       "register eax is not 0x and 8 hexadecimal digits"},
      // A leaf given twice with other values; a block without a leaf,
      // whether others follow or the dump ends with it.
      {"CPU 0:\n" + leaf0_line(kLeaf0) + leaf0_line(kZeros), 3,
       "leaf 0x00000000 subleaf 0x00 is given again in this block, with other values"},
      {"CPU 0:\n" + leaf0_line(kLeaf0) + "CPU 1:\n\nCPU 2:\n" + leaf0_line(kLeaf0), 3,
       "the \"CPU N:\" block holds no leaf"},
      {"CPU 0:\n" + leaf0_line(kLeaf0) + "CPU 1:\n", 3, "the \"CPU N:\" block holds no leaf"},
      {"CPU:\n# nothing\n", 1, "the \"CPU N:\" block holds no leaf"},
      {"CPU 0:\n" + leaf0_line(kLeaf0) + std::string("# a NUL: \0 here\n", 16), 3,
       "line holds a NUL byte"},
  };
  for (const Case& c : cases) {
    CpuidDump dump;
    DumpError error;
    EXPECT_FALSE(parse_cpuid_dump(c.text, dump, error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text << " -> " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos)
        << c.text << " -> " << error.message;
  }
  // The same leaf twice with the same values is the same answer.
  CpuidDump dump;
  DumpError error;
  EXPECT_TRUE(parse_cpuid_dump("CPU 0:\n" + leaf0_line(kLeaf0) + leaf0_line(kLeaf0), dump, error))
      << error.message;
}

// The limits no machine's dump reaches: 4096 blocks, 64 MB.
TEST(DumpParser, Limits) {
  std::string blocks;
  for (size_t i = 0; i < kMaxDumpBlocks; ++i) {
    blocks += "CPU " + std::to_string(i) + ":\n" + leaf0_line(kLeaf0);
  }
  CpuidDump dump;
  DumpError error;
  EXPECT_TRUE(parse_cpuid_dump(blocks, dump, error)) << error.message;
  EXPECT_EQ(dump.processors.size(), kMaxDumpBlocks);
  EXPECT_FALSE(parse_cpuid_dump(blocks + "CPU 4096:\n" + leaf0_line(kLeaf0), dump, error));
  EXPECT_EQ(error.line, 2 * kMaxDumpBlocks + 1);
  EXPECT_EQ(error.message, "more than 4096 CPU blocks, which no machine has");

  // Comments up to the limit are read; one byte more is refused, before
  // anything after it is read.
  const std::string head = "CPU 0:\n" + leaf0_line(kLeaf0);
  std::string big = head + std::string(kMaxDumpBytes - head.size() - 1, '#') + "\n";
  ASSERT_EQ(big.size(), kMaxDumpBytes);
  EXPECT_TRUE(parse_cpuid_dump(big, dump, error)) << error.message;
  big += "x";
  EXPECT_FALSE(parse_cpuid_dump(big, dump, error));
  EXPECT_EQ(error.line, 0u);
  EXPECT_EQ(error.message, "the dump is larger than 64 MB, which no machine's dump is");
}

// Read in pieces of any size, a dump gives what it gives read whole: the
// same machine, or the same fault on the same line, in every encoding.
TEST(DumpParser, PiecesGiveTheWhole) {
  const std::string plain =
      test::read_file(test::dumps_dir() / "intel/intel-0206A7-sandybridge.txt");
  std::string utf16 = "\xFF\xFE";
  for (char c : plain) {
    utf16 += c;
    utf16 += '\0';
  }
  const std::string cut = plain.substr(0, plain.size() - 5);  // the last register cut short
  for (const std::string& text : {plain, utf16, "\xEF\xBB\xBF" + plain, cut}) {
    CpuidDump whole;
    DumpError whole_error;
    const bool whole_ok = parse_cpuid_dump(text, whole, whole_error);
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}}) {
      DumpReader reader;
      bool ok = true;
      for (size_t at = 0; ok && at < text.size(); at += piece) {
        ok = reader.add(text.data() + at, std::min(piece, text.size() - at));
      }
      CpuidDump dump;
      ok = ok && reader.finish(dump);
      ASSERT_EQ(ok, whole_ok) << piece << ": " << reader.error().message;
      if (ok) {
        ASSERT_EQ(dump.processors.size(), whole.processors.size());
        EXPECT_EQ(format_cpuid_dump(dump, "x"), format_cpuid_dump(whole, "x")) << piece;
      } else {
        EXPECT_EQ(reader.error().line, whole_error.line) << piece;
        EXPECT_EQ(reader.error().message, whole_error.message) << piece;
      }
    }
  }
}

TEST(ReplaySettings, ClockFromNameString) {
  struct Case {
    const char* name;
    uint64_t khz;
  } cases[] = {
      {"Intel(R) Core(TM) i5-2400 CPU @ 3.10GHz", 3100000},
      {"Intel(R) Xeon(R) CPU E5-2680 0 @ 2.70 GHz", 2700000},
      {"Intel(R) Celeron(R) CPU @ 1.833GHz", 1833000},
      {"AMD Athlon(tm) 64 Processor 3200+", 0},
      {"Intel(R) Pentium(R) 4 CPU 1500MHz", 1500000},
      {"VIA Esther processor 1500MHz", 1500000},
      {"AMD Phenom(tm) @ x GHz then 2600MHz", 2600000},
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clock_khz_from_name(c.name), c.khz) << c.name;
  }
}

TEST(ReplaySettings, ArgumentsAndSettings) {
  ReplayRequest request;
  std::string message;
  ASSERT_TRUE(
      split_replay_arguments({"--os=6.1", "--wow64=0", "f.txt", "/S", "/C"}, request, message));
  EXPECT_EQ(request.dump_file, "f.txt");
  EXPECT_EQ(request.option_text, "/S /C");
  MachineFacts facts;
  ASSERT_TRUE(apply_settings(request.settings, facts, message)) << message;
  EXPECT_EQ(facts.os_major, 6u);
  EXPECT_EQ(facts.os_minor, 1u);
  EXPECT_EQ(facts.os_build, 0u);  // no build number means build 0
  EXPECT_EQ(facts.wow64, 0u);

  ASSERT_TRUE(apply_settings({"--clock-mhz=2793.456", "--counter-hz=999999999", "--threads=80",
                              "--groups=2", "--affinity=0xD", "--athlon-mp-chipset", "--no-cpuid"},
                             facts, message))
      << message;
  EXPECT_EQ(facts.clock_khz, 2793456u);
  EXPECT_EQ(facts.registry_mhz, 2793u);  // follows the clock, truncated
  EXPECT_EQ(facts.counter_hz, 999999999u);
  EXPECT_EQ(facts.threads, 80u);
  EXPECT_EQ(facts.groups, 2u);
  EXPECT_EQ(facts.affinity, 0xDu);
  EXPECT_TRUE(facts.athlon_mp_chipset);
  EXPECT_TRUE(facts.no_cpuid);

  ASSERT_TRUE(apply_settings({"--registry-mhz=none"}, facts, message));
  EXPECT_EQ(facts.registry_kind, RegistryValueKind::absent);

  for (const char* bad :
       {"--bogus", "--os=6", "--os=6.x", "--os=1.2.3.4", "--wow64=2", "--clock-mhz=1.2345",
        "--clock-mhz=abc", "--clock-mhz=0", "--counter-hz=-1", "--registry-mhz=", "--affinity=0xG",
        "--threads", "--no-cpuid=1", "--athlon-mp-chipset=yes"}) {
    MachineFacts f;
    EXPECT_FALSE(apply_settings({bad}, f, message)) << bad;
    EXPECT_NE(message.find(std::string(bad).substr(0, std::string(bad).find('='))),
              std::string::npos)
        << message;
  }
  ReplayRequest none;
  EXPECT_FALSE(split_replay_arguments({"--os=6.1"}, none, message));
  for (const char* help : {"--help", "-h"}) {
    ReplayRequest request_help;
    EXPECT_TRUE(split_replay_arguments({"--os=6.1", help}, request_help, message)) << help;
    EXPECT_TRUE(request_help.help) << help;
  }
  ReplayRequest dump_help;  // after the dump file a word is the simulated run's option
  ASSERT_TRUE(split_replay_arguments({"f.txt", "-h", "/H"}, dump_help, message));
  EXPECT_FALSE(dump_help.help);
  EXPECT_EQ(dump_help.option_text, "-h /H");
  ReplayRequest tables;
  EXPECT_TRUE(split_replay_arguments({"--tables"}, tables, message));
  EXPECT_TRUE(tables.list_tables);
  ReplayRequest mixed;
  EXPECT_FALSE(split_replay_arguments({"--tables", "f.txt"}, mixed, message));
}

// Each ranged setting at both ends of its range and just outside: refused
// with a message naming the setting and its range, the facts untouched.
TEST(ReplaySettings, RangesOfTheMachine) {
  struct Case {
    const char* setting;
    bool taken;
    const char* range;  // what the refusal states
  } cases[] = {
      // No counter of a PC runs below 1 MHz (below 20 Hz the interval would
      // be 0 counts); from 10^9 it runs at the clock.
      {"--counter-hz=0", false, "from 1000000 to 10000000000"},
      {"--counter-hz=1", false, "from 1000000 to 10000000000"},
      {"--counter-hz=999999", false, "from 1000000 to 10000000000"},
      {"--counter-hz=1000000", true, ""},
      {"--counter-hz=10000000000", true, ""},
      {"--counter-hz=10000000001", false, "from 1000000 to 10000000000"},
      {"--counter-hz=999999999999999", false, "from 1000000 to 10000000000"},
      // Below 1 MHz there is no value; from 65536 the speed fields overflow.
      {"--clock-mhz=0.000", false, "from 1 to 65535.999"},
      {"--clock-mhz=0.999", false, "from 1 to 65535.999"},
      {"--clock-mhz=1", true, ""},
      {"--clock-mhz=65535.999", true, ""},
      {"--clock-mhz=65536", false, "from 1 to 65535.999"},
      {"--clock-mhz=100000", false, "from 1 to 65535.999"},
      {"--threads=0", false, "from 1 to 65535"},
      {"--threads=1", true, ""},
      {"--threads=65535", true, ""},
      {"--threads=65536", false, "from 1 to 65535"},
      {"--groups=0", false, "from 1 to 65535"},
      {"--groups=65535", true, ""},
      {"--groups=65536", false, "from 1 to 65535"},
      {"--affinity=0", false, "non-zero hexadecimal mask of at most 32 bits"},
      {"--affinity=1", true, ""},
      {"--affinity=0xFFFFFFFF", true, ""},
      {"--affinity=0x100000000", false, "non-zero hexadecimal mask of at most 32 bits"},
      {"--affinity=FFFFFFFFFFFF", false, "non-zero hexadecimal mask of at most 32 bits"},
      {"--os=65535.65535.65535", true, ""},
      {"--os=65536.0", false, "MAJOR and MINOR from 0 to 65535"},
      {"--os=6.65536", false, "MAJOR and MINOR from 0 to 65535"},
      {"--os=4.10.67766446", true, ""},  // Windows 98 SE: version in the high word
      {"--os=6.1.4294967295", true, ""},
      {"--os=6.1.4294967296", false, "BUILD from 0 to 4294967295"},
      {"--registry-mhz=4294967295", true, ""},
      {"--registry-mhz=4294967296", false, "from 0 to 4294967295, or none"},
  };
  for (const Case& c : cases) {
    MachineFacts facts;
    std::string message;
    const bool taken = apply_settings({c.setting}, facts, message);
    EXPECT_EQ(taken, c.taken) << c.setting << ": " << message;
    if (!c.taken) {
      const std::string name = std::string(c.setting).substr(0, std::string(c.setting).find('='));
      EXPECT_NE(message.find(c.setting), std::string::npos) << message;
      EXPECT_NE(message.find(name + " takes "), std::string::npos) << message;
      EXPECT_NE(message.find(c.range), std::string::npos) << message;
      EXPECT_EQ(facts.counter_hz, MachineFacts{}.counter_hz);
      EXPECT_EQ(facts.threads, MachineFacts{}.threads);
    }
  }
  MachineFacts facts;
  std::string message;
  ASSERT_TRUE(
      apply_settings({"--os=65535.65535.4294967295", "--affinity=0xFFFFFFFF"}, facts, message));
  EXPECT_EQ(facts.os_major, 65535u);
  EXPECT_EQ(facts.os_build, 4294967295u);
  EXPECT_EQ(facts.affinity, 0xFFFFFFFFu);
  // A registry value set before or after the clock stays; otherwise it follows the clock.
  ASSERT_TRUE(apply_settings({"--registry-mhz=5", "--clock-mhz=3000"}, facts, message));
  EXPECT_EQ(facts.registry_mhz, 5u);
  ASSERT_TRUE(apply_settings({"--clock-mhz=2000", "--registry-mhz=7"}, facts, message));
  EXPECT_EQ(facts.registry_mhz, 7u);
  ASSERT_TRUE(apply_settings({"--clock-mhz=1234.999"}, facts, message));
  EXPECT_EQ(facts.registry_mhz, 1234u);

  // A counter of 10^9 counts per second or more runs at the clock: the
  // clock follows it, and a clock setting outside its tenth is refused.
  facts = MachineFacts{};
  ASSERT_TRUE(apply_settings({"--counter-hz=2133000000"}, facts, message));
  EXPECT_EQ(facts.clock_khz, 2133000u);
  EXPECT_EQ(facts.registry_mhz, 2133u);
  ASSERT_TRUE(apply_settings({"--counter-hz=2133000000", "--clock-mhz=2133.05"}, facts, message));
  EXPECT_EQ(facts.clock_khz, 2133050u);
  ASSERT_TRUE(apply_settings({"--clock-mhz=2133.099", "--counter-hz=2133099999"}, facts, message));
  EXPECT_FALSE(apply_settings({"--counter-hz=2133000000", "--clock-mhz=3000"}, facts, message));
  EXPECT_EQ(message,
            "setting refused '--clock-mhz=3000': with '--counter-hz=2133000000' the counter runs "
            "at the clock, which is then 2133.0 MHz (up to 2133.099)");
  EXPECT_FALSE(apply_settings({"--clock-mhz=2133.1", "--counter-hz=2133000000"}, facts, message));
  // Below 10^9 the two are apart.
  ASSERT_TRUE(apply_settings({"--counter-hz=999999999", "--clock-mhz=3000"}, facts, message));
  EXPECT_EQ(facts.clock_khz, 3000000u);
}

TEST(ReplaySettings, UsageNamesEverySetting) {
  const std::string usage = replay_usage();
  for (const char* name : {"--os=", "--wow64=", "--clock-mhz=", "--counter-hz=", "--registry-mhz=",
                           "--athlon-mp-chipset", "--affinity=", "--threads=", "--groups=",
                           "--no-cpuid", "--tables", "--help", "10000000000", "65535"}) {
    EXPECT_NE(usage.find(name), std::string::npos) << name;
  }
}

TEST(ReplaySettings, DefaultsFromDump) {
  CpuidDump dump = test::make_dump({{0, 0, test::vendor_leaf(1, "GenuineIntel")}}, 40);
  const MachineFacts facts = default_facts(dump);
  EXPECT_EQ(facts.threads, 40u);
  EXPECT_EQ(facts.affinity, 0xFFFFFFFFu);  // at most 32 processors
  EXPECT_EQ(facts.clock_khz, 1000000u);
  EXPECT_EQ(facts.counter_hz, 10000000u);
  EXPECT_EQ(facts.os_major, 10u);
  EXPECT_EQ(facts.os_build, 19045u);
  EXPECT_EQ(facts.wow64, 1u);
  EXPECT_EQ(default_facts(test::make_dump({{0, 0, {}}}, 3)).affinity, 0x7u);
}

// The replay clock without --clock-mhz: the name string's, else leaf 0x16's
// base frequency (EAX bits 0-15) where leaf 0 reaches it and it is not 0,
// else 1000 MHz; the registry value follows it.
TEST(ReplaySettings, ClockDefault) {
  const CpuidRegs base{0xABCD0B54, 0x1388, 0x64, 0};  // 2900 MHz, high bits not part of it
  const struct {
    const char* what;
    uint32_t max_leaf;
    CpuidRegs leaf16;
    const char* name;  // empty: no name string
    std::vector<std::string> settings;
    uint64_t khz;
  } cases[] = {
      {"leaf 0x16", 0x16, base, "", {}, 2900000},
      {"leaf 0x16 and a name without a clock",
       0x20,
       base,
       "12th Gen Intel(R) Core(TM) i9-12900H",
       {},
       2900000},
      {"a clock in the name wins",
       0x16,
       base,
       "Intel(R) Core(TM) i5-2400 CPU @ 3.10GHz",
       {},
       3100000},
      {"leaf 0x16 EAX 0", 0x16, {0xFFFF0000, 0x1388, 0x64, 0}, "", {}, 1000000},
      {"leaf 0 below 0x16", 0x15, base, "", {}, 1000000},
      {"--clock-mhz wins", 0x16, base, "", {"--clock-mhz=1234.5"}, 1234500},
  };
  for (const auto& c : cases) {
    CpuidDump dump = test::make_dump(
        {{0, 0, test::vendor_leaf(c.max_leaf, "GenuineIntel")}, {0x16, 0, c.leaf16}}, 2);
    if (*c.name != '\0') {
      for (DumpProcessor& p : dump.processors) {
        p.leaves[{0x80000000u, 0}] = {0x80000004u, 0, 0, 0};
        for (int part = 0; part < 3; ++part) {
          p.leaves[{0x80000002u + static_cast<uint32_t>(part), 0}] = test::name_leaf(c.name, part);
        }
      }
    }
    MachineFacts facts;
    DumpError error;
    ASSERT_TRUE(dump_machine_facts(dump, c.settings, facts, error)) << c.what;
    EXPECT_EQ(facts.clock_khz, c.khz) << c.what;
    EXPECT_EQ(facts.registry_mhz, c.khz / 1000) << c.what;
  }
  // Processor 0's leaves decide.
  CpuidDump dump = test::make_dump({{0, 0, test::vendor_leaf(0x16, "GenuineIntel")}}, 2);
  dump.processors[1].leaves[{0x16, 0}] = base;
  EXPECT_EQ(default_facts(dump).clock_khz, 1000000u);
  dump.processors[0].leaves[{0x16, 0}] = base;
  EXPECT_EQ(default_facts(dump).clock_khz, 2900000u);
}

TEST(SimulatedMachine, BindingSelectsTheDumpBlock) {
  CpuidDump dump = test::make_dump({{0, 0, test::vendor_leaf(1, "GenuineIntel")}}, 3);
  for (uint32_t i = 0; i < 3; ++i) {
    dump.processors[i].leaves[{1, 0}] = {0, i << 24, 0, 0};
  }
  MachineFacts facts = default_facts(dump);
  facts.affinity = 0xF;  // the OS lets us try a processor the dump lacks
  SimulatedPlatform p(dump, facts);
  EXPECT_EQ(p.cpuid(1, 0).ebx, 0u);
  EXPECT_NE(p.set_thread_affinity_mask(0x4), 0u);
  EXPECT_EQ(p.cpuid(1, 0).ebx, 2u << 24);
  EXPECT_EQ(p.set_thread_affinity_mask(0x8), 0u);  // not in the dump: fails
  EXPECT_EQ(p.cpuid(1, 0).ebx, 2u << 24);
}

TEST(ReplaySettings, EveryRealDumpParses) {
  const auto files = test::all_dump_files();
  EXPECT_GT(files.size(), 50u);
  for (const std::string& file : files) {
    const CpuidDump dump = test::load_dump(file);
    EXPECT_FALSE(dump.processors.empty()) << file;
  }
}

// The line of a report that starts with `label`, without its line end.
std::string report_line(const std::string& report, const std::string& label) {
  const size_t at = report.find("\r\n" + label);
  if (at == std::string::npos) {
    return "";
  }
  const size_t start = at + 2;
  return report.substr(start, report.find("\r\n", start) - start);
}

// Whole replay runs of real dumps: the counts of the whole machine, with the
// survey complete or not, and the AMD L3 of family 17h and later.
TEST(ReplayRuns, CountsAndL3OfRealDumps) {
  const struct {
    const char* file;
    std::vector<const char*> affinities;  // replay settings, "" for none
    const char* counts;
    const char* l3;
  } cases[] = {
      {"intel/intel-050654-skylake-sp.txt",
       {"", "--affinity=1", "--affinity=3", "--affinity=3FFFF"},
       "1 Physical CPU(s), 18 Core(s) per CPU, 36 Thread(s)",
       "25344 KB"},
      {"intel/intel-0106D1-dunnington.txt",
       {"", "--affinity=1", "--affinity=3", "--affinity=FFF"},
       "4 Physical CPU(s), 6 Core(s) per CPU, 24 Thread(s)",
       "12288 KB"},
      {"amd/amd-A20F10-vermeer.txt",
       {"", "--affinity=1", "--affinity=3", "--affinity=FFF"},
       "1 Physical CPU(s), 12 Core(s) per CPU, 24 Thread(s)",
       "65536 KB"},
      {"amd/amd-B40F40-graniteridge.txt",
       {"", "--affinity=1", "--affinity=FFFF"},
       "1 Physical CPU(s), 16 Core(s) per CPU, 32 Thread(s)",
       "65536 KB"},
      {"amd/amd-600F12-interlagos.txt",
       {"", "--affinity=3", "--affinity=FFFF"},
       "2 Physical CPU(s), 16 Core(s) per CPU, 32 Thread(s)",
       "12288 KB"},
      // Hybrid: a complete survey counts its 14 cores, with the operating
      // system's records where the mask leaves processors out; without
      // them an incomplete one keeps the 10 of leaf 0xB.
      {"intel/intel-0906A3-alderlake-p.txt",
       {"", "--affinity=1", "--affinity=3", "--affinity=3FF"},
       "1 Physical CPU(s), 14 Core(s) per CPU, 20 Thread(s)",
       "24576 KB"},
      {"intel/intel-0906A3-alderlake-p.txt",
       {"--os-topology=none --affinity=1", "--os-topology=none --affinity=3FF"},
       "1 Physical CPU(s), 10 Core(s) per CPU, 20 Thread(s)",
       "24576 KB"},
  };
  for (const auto& c : cases) {
    const CpuidDump dump = test::load_dump(c.file);
    for (const char* setting : c.affinities) {
      MachineFacts facts = default_facts(dump);
      std::string message;
      std::vector<std::string> settings;
      std::string words = setting;
      for (size_t blank = words.find(' '); !words.empty(); blank = words.find(' ')) {
        settings.push_back(words.substr(0, blank));
        words = blank == std::string::npos ? "" : words.substr(blank + 1);
      }
      ASSERT_TRUE(apply_settings(settings, facts, message)) << message;
      const std::string report = test::run_program_on(dump, facts, "/C /V");
      EXPECT_EQ(report_line(report, " System CPU count    : "),
                std::string(" System CPU count    : ") + c.counts)
          << c.file << " " << setting;
      EXPECT_EQ(report_line(report, " Integrated L3 cache : "),
                std::string(" Integrated L3 cache : ") + c.l3)
          << c.file << " " << setting;
    }
  }
}

}  // namespace
}  // namespace tavrik
