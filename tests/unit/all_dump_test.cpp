// The all-processor dump (/A) and its round trip: a machine's /A output,
// replayed with its settings line, is the same machine to every form.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine.h"

namespace tavrik {
namespace {

// The forms compared: the five of the native round trip and those the
// simulated clock and registry make exact as well.
const char* const kForms[] = {"/V /C", "/X /C", "/S /C", "/D", "/J /C", "/E /C",
                              "",      "/V",    "/F",    "/J", "/S /R"};

MachineFacts facts_of(const CpuidDump& dump, const std::vector<std::string>& settings = {}) {
  return test::replay_facts(dump, settings);
}

// The /A output of the machine, parsed back as a dump.
CpuidDump all_dump_of(const CpuidDump& dump, const MachineFacts& facts,
                      std::string* text = nullptr) {
  const std::string out = test::run_program_on(dump, facts, "/A");
  if (text != nullptr) {
    *text = out;
  }
  CpuidDump parsed;
  DumpError error;
  EXPECT_TRUE(parse_cpuid_dump(out, parsed, error)) << error.line << ": " << error.message << "\n"
                                                    << out.substr(0, 400);
  return parsed;
}

// Every form gives the same bytes on the machine and on the replay of its
// /A output, and that replay asks for no leaf the output lacks. A dump of
// the processors a restricted process may use (or of the first 32 of the
// Windows program) describes those alone: its replay is the machine whose
// operating system tells no more than they.
void expect_round_trip(const CpuidDump& dump, const std::string& file,
                       const std::vector<std::string>& settings) {
  MachineFacts facts = facts_of(dump, settings);
  const CpuidDump again = all_dump_of(dump, facts);
  const MachineFacts facts_again = facts_of(again, {});
  if (again.processors.size() < dump.processors.size()) {
    facts.os_topology = false;
  }
  for (const char* form : kForms) {
    SimulatedPlatform replayed(again, facts_again, form);
    run_program(replayed);
    EXPECT_EQ(test::run_program_on(dump, facts, form), replayed.output())
        << file << " " << testing::PrintToString(settings) << " form [" << form << "]";
    EXPECT_TRUE(replayed.misses().empty())
        << file << " form [" << form << "]: leaf " << std::hex << replayed.misses()[0].first
        << " subleaf " << replayed.misses()[0].second << " is not in the /A output";
  }
}

void expect_round_trip(const std::string& file, const std::vector<std::string>& settings) {
  expect_round_trip(file.empty() ? test::make_dump({{0, 0, {}}}) : test::load_dump(file), file,
                    settings);
}

TEST(AllDump, EveryCorpusDumpRoundTrips) {
  for (const std::string& file : test::all_dump_files()) {
    expect_round_trip(file, {});
  }
}

// Machines whose system answers differ from the defaults.
TEST(AllDump, SystemAnswersRoundTrip) {
  struct Case {
    const char* file;
    std::vector<std::string> settings;
  } cases[] = {
      // Cores of two kinds, started on an E-core.
      {"intel/intel-0C0662-arrowlake-hx.txt", {"--start-cpu=20"}},
      {"intel/intel-0906A3-alderlake-p.txt", {"--start-cpu=19", "--clock-mhz=2918.7"}},
      // The process may use the first four processors only.
      {"intel/intel-0906A3-alderlake-p.txt", {"--affinity=F"}},
      // Windows XP with its service pack, 32-bit; Windows 98 SE.
      {"intel/intel-0206A7-sandybridge.txt",
       {"--os=5.1.2600", "--service-pack=Service%20Pack%203", "--wow64=0"}},
      {"intel/intel-0006B1-tualatin.txt",
       {"--os=4.10.67766446", "--service-pack=%20A%20", "--wow64=0"}},
      // Two groups; a counter of an odd rate; no registry value.
      {"amd/amd-B40F40-graniteridge.txt", {"--groups=2", "--threads=80"}},
      {"intel/intel-0106A4-bloomfield.txt",
       {"--counter-hz=3579545", "--clock-mhz=3192.15", "--registry-mhz=none"}},
      // The counter that runs at the clock itself.
      {"intel/intel-0006F6-conroe.txt", {"--counter-hz=2133000000"}},
      // The dual-processor AMD chipset.
      {"amd/amd-0006A0-barton.txt", {"--athlon-mp-chipset", "--registry-mhz=2083"}},
      // No CPUID: the dump holds no block.
      {"", {"--no-cpuid", "--os=4.0.950"}},
      // An operating system that enabled less state than the processor has,
      // and one that states the microcode revision.
      {"amd/amd-A60F12-raphael.txt", {"--xcr0=0x7", "--microcode=0A601206"}},
      // The frequencies the operating system states.
      {"amd/amd-A60F12-raphael.txt", {"--base-mhz=4700", "--max-mhz=5300"}},
      {"intel/intel-0C0662-arrowlake-hx.txt", {"--max-mhz=5500"}},
  };
  for (const Case& c : cases) {
    expect_round_trip(c.file, c.settings);
  }
}

// Machines whose leaves the program reads past a highest leaf: /A holds
// those leaves too, and the extended facts read only the leaves that the
// processor they run on reports.
TEST(AllDump, UnusualMachinesRoundTrip) {
  struct Case {
    const char* what;
    const char* file;
    bool last_only;  // the last processor changed, else every one
    uint32_t leaf;
    uint32_t eax;
  } cases[] = {
      // The cache steps read leaf 2 whatever leaf 0 says.
      {"Gallatin with a highest leaf of 1", "intel/intel-000F25-gallatin-p4ee.txt", 0, 0, 1},
      {"a Core 2 with a highest leaf of 1", "intel/intel-0006F6-conroe.txt", 0, 0, 1},
      {"a K7 whose extended leaves end at 0x80000001", "amd/amd-0006A0-barton.txt", 0, 0x80000000,
       0x80000001},
      // The steps after the survey read, on the last processor, what the
      // first processor's highest leaves allow.
      {"a last processor without extended leaves", "centaur/centaur-0006FC-isaiah-quadcore.txt",
       true, 0x80000000, 0x80000000},
      {"a last processor whose highest leaf is 1", "amd/amd-600F12-interlagos.txt", true, 0, 1},
      {"a last processor whose highest leaf is 0", "centaur/centaur-040672-cns.txt", true, 0, 0},
      {"a last processor whose extended leaves end at 0x80000001",
       "intel/intel-0906A3-alderlake-p.txt", true, 0x80000000, 0x80000001},
  };
  for (const Case& c : cases) {
    CpuidDump dump = test::load_dump(c.file);
    for (size_t i = c.last_only ? dump.processors.size() - 1 : 0; i < dump.processors.size(); ++i) {
      dump.processors[i].leaves[{c.leaf, 0}].eax = c.eax;
    }
    expect_round_trip(dump, c.what, {});
  }
}

TEST(AllDump, HeaderNamesProgramAndSettings) {
  const CpuidDump dump = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  std::string text;
  const CpuidDump again =
      all_dump_of(dump,
                  facts_of(dump, {"--os=5.1.2600", "--service-pack=Service%20Pack%203", "--wow64=0",
                                  "--clock-mhz=3392.3", "--counter-hz=14318180",
                                  "--registry-mhz=3400", "--microcode=2f"}),
                  &text);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1),
            "# tavrik32 1.0.0 /A: the CPUID leaves of every processor it may run on; replay with "
            "tavrik32-replay FILE [OPTION...]\r\n");
  EXPECT_EQ(again.settings_line, 2u);
  EXPECT_EQ(again.settings,
            (std::vector<std::string>{
                "--os=5.1.2600", "--service-pack=Service%20Pack%203", "--wow64=0", "--threads=4",
                "--groups=1", "--affinity=F", "--counter-hz=14318180", "--registry-mhz=3400",
                "--clock-mhz=3392.35", "--xcr0=0000000000000007", "--microcode=0000002F"}));
  EXPECT_EQ(again.processors.size(), dump.processors.size());
  // The raw lines as the dump parser reads them, in leaf order.
  EXPECT_NE(text.find("\r\nCPU 0:\r\n   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 "
                      "ecx=0x6c65746e edx=0x49656e69\r\n   0x00000001 0x00: "),
            std::string::npos);
}

// With a restricted mask the blocks are the processors the process may
// use, in their order, each holding every leaf of that processor.
TEST(AllDump, RestrictedMaskDescribesTheAllowedProcessors) {
  const CpuidDump dump = test::load_dump("intel/intel-0C0662-arrowlake-hx.txt");
  struct Case {
    const char* affinity;
    std::vector<size_t> processors;
  } cases[] = {
      {"--affinity=1", {0}}, {"--affinity=F0", {4, 5, 6, 7}}, {"--affinity=80005", {0, 2, 19}}};
  for (const Case& c : cases) {
    const CpuidDump again = all_dump_of(dump, facts_of(dump, {c.affinity}));
    ASSERT_EQ(again.processors.size(), c.processors.size()) << c.affinity;
    for (size_t i = 0; i < c.processors.size(); ++i) {
      // Leaf 1 (EBX holds the APIC ID) names the processor; every leaf that
      // both hold is the same.
      const auto& source = dump.processors[c.processors[i]].leaves;
      const auto& block = again.processors[i].leaves;
      ASSERT_EQ(block.count({1, 0}), 1u);
      EXPECT_EQ(block.at({1, 0}).ebx, source.at({1, 0}).ebx) << c.affinity << " block " << i;
      for (const auto& [key, regs] : source) {
        const auto found = block.find(key);
        if (found != block.end()) {
          EXPECT_TRUE(found->second.eax == regs.eax && found->second.ebx == regs.ebx &&
                      found->second.ecx == regs.ecx && found->second.edx == regs.edx)
              << c.affinity << " block " << i << std::hex << " leaf " << key.first << " subleaf "
              << key.second;
        }
      }
    }
    const std::string mask = "--affinity=" + std::string("137F").substr(c.processors.size() - 1, 1);
    EXPECT_NE(std::find(again.settings.begin(), again.settings.end(), mask), again.settings.end())
        << c.affinity;
  }
}

// The settings line gives the defaults; the command line's settings win;
// a fault of the line is refused with the line's number.
TEST(AllDump, SettingsLineDefaultsAndRefusals) {
  const std::string blocks =
      "CPU 0:\n   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n";
  CpuidDump dump;
  DumpError error;
  ASSERT_TRUE(parse_cpuid_dump(
      "# x\n# settings: --os=6.1.7601\t--service-pack=Service%20Pack%201  --clock-mhz=1500\r\n" +
          blocks,
      dump, error));
  MachineFacts facts;
  ASSERT_TRUE(dump_machine_facts(dump, {"--clock-mhz=2000"}, facts, error)) << error.message;
  EXPECT_EQ(facts.os_major, 6u);
  EXPECT_EQ(facts.os_build, 7601u);
  EXPECT_EQ(facts.service_pack, "Service Pack 1");
  EXPECT_EQ(facts.clock_khz, 2000000u);

  struct Bad {
    const char* text;
    size_t line;  // of the fault; 0 for a command-line setting
    const char* message;
  } cases[] = {
      {"# settings: --os=6\n", 1, "malformed setting '--os=6'"},
      {"#\n# settings: --bogus\n", 2, "unknown setting '--bogus'"},
      {"# settings: --threads=0\n", 1, "setting out of range '--threads=0'"},
      {"# settings: --service-pack=a b\n", 1, "unknown setting 'b'"},
      {"# settings: --start-cpu=1\n", 1, "--start-cpu takes a processor of the dump"},
      {"# settings:\n# settings:\n", 2, "a second \"# settings:\" line"},
  };
  for (const Bad& c : cases) {
    CpuidDump bad;
    const bool parsed = parse_cpuid_dump(c.text + blocks, bad, error);
    if (parsed) {
      MachineFacts f;
      ASSERT_FALSE(dump_machine_facts(bad, {}, f, error)) << c.text;
    }
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.text << error.message;
  }
  // A fault on the command line is not the line's.
  ASSERT_TRUE(parse_cpuid_dump("# settings: --affinity=1\n" + blocks, dump, error));
  EXPECT_FALSE(dump_machine_facts(dump, {"--wow64=2"}, facts, error));
  EXPECT_EQ(error.line, 0u);
  // Only a dump whose line says so may have no processor.
  EXPECT_TRUE(parse_cpuid_dump("# settings: --no-cpuid\n", dump, error));
  EXPECT_FALSE(parse_cpuid_dump("# settings: --os=5.0\n", dump, error));
  EXPECT_FALSE(parse_cpuid_dump("#settings: --no-cpuid\n", dump, error));
}

// Where the measurement gives no value (every attempt interrupted on a busy
// machine, a counter that fails), /A writes the rate the operating system
// states (here Windows' "~MHz") and a comment line that says so; without
// one, a comment line says there is no clock.
TEST(AllDump, ClockStatedWhereTheMeasurementFails) {
  const CpuidDump dump = test::load_dump("intel/intel-0206A7-sandybridge.txt");
  struct Case {
    const char* what;
    std::vector<std::string> settings;
    bool interrupted;   // every attempt overshoots; else the counter fails
    const char* clock;  // the setting written; "" for none
    const char* comment;
  } cases[] = {
      {"interrupted, the registry's value",
       {"--registry-mhz=3392"},
       true,
       "--clock-mhz=3392",
       "# --clock-mhz is the \"~MHz\" registry value (the measurement failed: every attempt was "
       "interrupted by task switching)\r\n"},
      {"a failing counter",
       {"--registry-mhz=3392"},
       false,
       "--clock-mhz=3392",
       "# --clock-mhz is the \"~MHz\" registry value (the measurement failed: the performance "
       "counter failed)\r\n"},
      {"no registry value",
       {"--registry-mhz=none"},
       true,
       "",
       "# no --clock-mhz: the operating system states no rate (the measurement failed: every "
       "attempt was interrupted by task switching)\r\n"},
  };
  for (const Case& c : cases) {
    MachineFacts facts = facts_of(dump, c.settings);
    if (c.interrupted) {
      facts.overshoot.assign(10, 201);
    } else {
      facts.counter_read_fails_at = 1;
    }
    std::string text;
    const CpuidDump again = all_dump_of(dump, facts, &text);
    const auto clock =
        std::find_if(again.settings.begin(), again.settings.end(),
                     [](const std::string& w) { return w.rfind("--clock-mhz=", 0) == 0; });
    EXPECT_EQ(clock == again.settings.end() ? "" : *clock, c.clock) << c.what;
    const size_t third = text.find("\r\n", text.find("\r\n") + 2) + 2;
    EXPECT_EQ(text.substr(third, text.find("\r\n", third) + 2 - third), c.comment) << c.what;
    // The replay takes the dump as it stands.
    MachineFacts replayed;
    DumpError error;
    EXPECT_TRUE(dump_machine_facts(again, {}, replayed, error)) << c.what << ": " << error.message;
  }
  // A measured clock has no comment line.
  std::string text;
  all_dump_of(dump, facts_of(dump, {}), &text);
  EXPECT_EQ(text.find("\r\n# ", text.find("# settings:")), std::string::npos);
}

// A dump cut short is refused, not replayed as a smaller machine: cut at a
// block boundary (its settings line names the blocks it lost), after a
// block's header, or within a register value.
TEST(AllDump, CutDumpsAreRefused) {
  const CpuidDump machine = test::load_dump("amd/amd-B00F21-turin-kvm.txt");  // 15 processors
  std::string text;
  all_dump_of(machine, facts_of(machine, {}), &text);
  const size_t block11 = text.find("CPU 11:\r\n");
  ASSERT_NE(block11, std::string::npos);
  CpuidDump dump;
  DumpError error;
  ASSERT_TRUE(parse_cpuid_dump(text.substr(0, block11), dump, error)) << error.message;
  MachineFacts facts;
  EXPECT_FALSE(dump_machine_facts(dump, {}, facts, error));
  EXPECT_EQ(error.line, 2u);
  EXPECT_EQ(error.message,
            "the settings line's '--affinity=7FFF' names processors 11 to 14, whose blocks the "
            "dump lacks (it holds 0 to 10): is it cut short?");
  // A mask of the command line may name more: it is no record of the dump.
  ASSERT_TRUE(parse_cpuid_dump(text, dump, error));
  EXPECT_TRUE(dump_machine_facts(dump, {"--affinity=FFFF"}, facts, error)) << error.message;

  EXPECT_FALSE(parse_cpuid_dump(text.substr(0, block11 + 9), dump, error));
  EXPECT_EQ(error.message, "the \"CPU N:\" block holds no leaf");
  const size_t cut = text.rfind("edx=0x") + 10;
  EXPECT_FALSE(parse_cpuid_dump(text.substr(0, cut), dump, error));
  EXPECT_EQ(error.message, "register edx is not 0x and 8 hexadecimal digits");
}

// The service-pack text: printable ASCII, %XX escapes, at most 127.
TEST(AllDump, ServicePackRange) {
  struct Case {
    std::string setting;
    bool taken;
    std::string text;
  } cases[] = {
      {"--service-pack=", true, ""},
      {"--service-pack=Service Pack 2", true, "Service Pack 2"},
      {"--service-pack=100%25%20sure%7e", true, "100% sure~"},
      {"--service-pack=" + std::string(127, 'x'), true, std::string(127, 'x')},
      {"--service-pack=" + std::string(126, 'x') + "%20", true, std::string(126, 'x') + " "},
      {"--service-pack=" + std::string(128, 'x'), false, ""},
      {"--service-pack=" + std::string(127, 'x') + "%41", false, ""},
      {"--service-pack=%", false, ""},
      {"--service-pack=%2", false, ""},
      {"--service-pack=%zz", false, ""},
      {"--service-pack=%09", false, ""},
      {"--service-pack=%7F", false, ""},
      {"--service-pack=caf\xc3\xa9", false, ""},
      {"--service-pack", false, ""},
  };
  for (const Case& c : cases) {
    MachineFacts facts;
    std::string message;
    EXPECT_EQ(apply_settings({c.setting}, facts, message), c.taken) << c.setting;
    if (c.taken) {
      EXPECT_EQ(facts.service_pack, c.text);
    } else {
      EXPECT_NE(message.find("--service-pack takes a text of at most 127 printable ASCII"),
                std::string::npos)
          << message;
    }
  }
}

}  // namespace
}  // namespace tavrik
