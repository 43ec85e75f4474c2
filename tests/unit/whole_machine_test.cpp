// The whole machine wherever the program runs: with the operating system's
// topology, every affinity shape and start processor gives the full-mask
// report (the survey's own line and member aside), under the Windows
// program's system and the Linux build's; and the machines no corpus dump
// shows: x2APIC IDs above 255, a thousand threads, a hybrid part pinned to
// its E-cores, older Windows.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine.h"
#include "platform/cpu_list.h"

namespace tavrik::test {
namespace {

const char* const kForms[] = {"/V /C", "/X /C", "/S /C", "/J /C", "/P /C", "/E /C"};

// The report without the survey's line and JSON member, which say how the
// machine was surveyed; and without the frequencies where `frequencies` is
// false (leaf 0x16 of a kind of core the set leaves out is read nowhere).
std::string without_survey(const std::string& report, bool frequencies = true) {
  std::string out;
  size_t start = 0;
  bool in_frequencies = false;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    end = end == std::string::npos ? report.size() : end + 1;
    const std::string line = report.substr(start, end - start);
    const bool continued = in_frequencies && line.find("                       ") == 0;
    in_frequencies = !frequencies && (line.find(" Frequencies         : ") == 0 || continued);
    if (line.find(" Processors surveyed : ") != 0 && line.find("  \"survey\": ") != 0 &&
        !in_frequencies &&
        (frequencies || (line.find("  \"frequencies\": ") != 0 &&
                         line.find("tavrik32_frequency_hertz") == std::string::npos))) {
      out += line;
    }
    start = end;
  }
  return out;
}

// The processors of each core kind as the full-mask JSON report names them
// (its core_kinds members' "cpus"), in the system's list syntax.
std::vector<std::vector<uint32_t>> kind_processors(const std::string& json) {
  std::vector<std::vector<uint32_t>> kinds;
  for (size_t at = json.find("\"cpus\": \""); at != std::string::npos;
       at = json.find("\"cpus\": \"", at + 1)) {
    const size_t from = at + 9;
    std::vector<uint32_t> numbers;
    EXPECT_TRUE(parse_cpu_list(json.substr(from, json.find('"', from) - from), numbers));
    kinds.push_back(numbers);
  }
  return kinds;
}

bool meets_every_kind(const std::vector<std::vector<uint32_t>>& kinds,
                      const std::vector<uint32_t>& set) {
  return std::ranges::all_of(kinds, [&](const std::vector<uint32_t>& kind) {
    return std::ranges::any_of(kind,
                               [&](uint32_t n) { return std::ranges::find(set, n) != set.end(); });
  });
}

MachineFacts facts_for(const CpuidDump& dump, const std::vector<std::string>& settings) {
  MachineFacts facts;
  DumpError error;
  EXPECT_TRUE(dump_machine_facts(dump, settings, facts, error)) << error.message;
  return facts;
}

// The affinity shapes over processors 0 to n-1: the last alone, the upper
// half, every other one, all but processor 0, and a random set.
std::vector<std::vector<uint32_t>> shapes_of(uint32_t n, std::mt19937& random) {
  std::vector<std::vector<uint32_t>> shapes(5);
  for (uint32_t i = 0; i < n; ++i) {
    if (i == n - 1) {
      shapes[0].push_back(i);
    }
    if (i >= n / 2) {
      shapes[1].push_back(i);
    }
    if (i % 2 == 1) {
      shapes[2].push_back(i);
    }
    if (i != 0) {
      shapes[3].push_back(i);
    }
    if (random() % 3 == 0) {
      shapes[4].push_back(i);
    }
  }
  if (shapes[4].empty()) {
    shapes[4].push_back(n / 3);
  }
  return shapes;
}

std::string mask_setting(const std::vector<uint32_t>& processors) {
  uint64_t mask = 0;
  for (const uint32_t n : processors) {
    mask |= uint64_t{1} << n;
  }
  char text[32];
  std::snprintf(text, sizeof text, "--affinity=%llX", static_cast<unsigned long long>(mask));
  return text;
}

// Processors whose signatures differ (a dual Pentium MMX of two steppings):
// the record is the one the program runs on, whatever the survey knows.
const char* const kDifferentProcessors[] = {"intel/intel-000543-p55c-pentium-mmx.txt"};

TEST(WholeMachine, EveryAffinityGivesTheFullMaskReport) {
  std::mt19937 random(29);
  size_t runs = 0;
  for (const std::string& file : all_dump_files()) {
    if (std::find(std::begin(kDifferentProcessors), std::end(kDifferentProcessors), file) !=
        std::end(kDifferentProcessors)) {
      continue;
    }
    const CpuidDump dump = load_dump(file);
    for (const char* system : {"windows", "linux"}) {
      const bool on_linux = std::string(system) == "linux";
      const uint32_t blocks = static_cast<uint32_t>(dump.processors.size());
      const uint32_t n = on_linux || blocks <= 32 ? blocks : 32;
      if (n < 2) {
        continue;
      }
      const std::vector<std::string> base = {std::string("--system=") + system};
      const MachineFacts whole = facts_for(dump, base);
      std::vector<std::string> full;
      std::vector<std::string> full_reports;
      for (const char* form : kForms) {
        full_reports.push_back(run_program_on(dump, whole, form));
        full.push_back(without_survey(full_reports.back()));
      }
      const auto kinds = kind_processors(full_reports[3]);
      for (const std::vector<uint32_t>& shape : shapes_of(n, random)) {
        const bool every_kind = meets_every_kind(kinds, shape);
        std::vector<std::string> settings = base;
        settings.push_back(on_linux ? "--cpus=" + format_cpu_list(shape) : mask_setting(shape));
        // The program starts anywhere in the set.
        settings.push_back("--start-cpu=" + std::to_string(shape[random() % shape.size()]));
        const MachineFacts facts = facts_for(dump, settings);
        for (size_t f = 0; f < std::size(kForms); ++f) {
          EXPECT_EQ(without_survey(run_program_on(dump, facts, kForms[f]), every_kind),
                    every_kind ? full[f] : without_survey(full_reports[f], false))
              << file << " " << testing::PrintToString(settings) << " [" << kForms[f] << "]";
          ++runs;
        }
      }
    }
  }
  EXPECT_GT(runs, 2000u);
}

// Leaf 0xB's topology for a machine of `packages` packages of `cores`
// cores with `threads` threads each: processor i's x2APIC ID, the SMT and
// package shifts, and one L2 per core and one L3 per package.
CpuidDump server(uint32_t packages, uint32_t cores, uint32_t threads, uint32_t package_shift) {
  const uint32_t smt_shift = threads > 1 ? 1 : 0;
  return machine_of(packages * cores * threads, [=](uint32_t i) -> std::vector<Leaf> {
    const uint32_t package = i / (cores * threads);
    const uint32_t core = i / threads % cores;
    const uint32_t thread = i % threads;
    const uint32_t apic = package << package_shift | core << smt_shift | thread;
    const uint32_t per_package = cores * threads;
    return {
        {0, 0, vendor_leaf(0xB, "GenuineIntel")},
        {1,
         0,
         {0x000A06D1, (apic & 0xFF) << 24 | (per_package > 255 ? 255 : per_package) << 16, 0,
          0x1FEBFBFF}},
        {2, 0, {0x00FF0001, 0, 0, 0}},  // the caches are leaf 4's
        {4, 0, cache(0x121, threads, 12, 64)},
        {4, 1, cache(0x122, threads, 16, 64)},
        {4, 2, cache(0x143, threads, 16, 2048)},
        {4, 3, cache(0x163, 1u << package_shift, 16, 65536)},
        {0xB, 0, {smt_shift, threads, 0x100, apic}},
        {0xB, 1, {package_shift, per_package, 0x201, apic}},
        {0x80000000, 0, {0x80000008, 0, 0, 0}},
        {0x80000001, 0, {0, 0, 1, 0x2C100800}},
    };
  });
}

// The survey's lines of a machine: the counts, the caches, the kinds.
struct Lines {
  std::string counts, l2, l3, surveyed, kinds;
};

Lines lines_of(const CpuidDump& dump, const std::vector<std::string>& settings) {
  const std::string report = run_program_on(dump, facts_for(dump, settings), "/E /C");
  return {
      line_after(report, " System CPU count    : "), line_after(report, " Integrated L2 cache : "),
      line_after(report, " Integrated L3 cache : "), line_after(report, " Processors surveyed : "),
      line_after(report, " Core kinds          : ")};
}

// Two packages of 96 cores of two threads: the second package's x2APIC IDs
// are 256 and up, which leaf 1's 8 bits cannot tell from the first's.
TEST(WholeMachine, TwoPackagesOfX2ApicIds) {
  const CpuidDump dump = server(2, 96, 2, 8);
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{"--system=linux"},
        std::vector<std::string>{"--system=linux", "--cpus=200-210"}}) {
    const Lines lines = lines_of(dump, settings);
    SCOPED_TRACE(testing::PrintToString(settings));
    EXPECT_EQ(lines.counts, "2 Physical CPU(s), 96 Core(s) per CPU, 384 Thread(s)");
    EXPECT_EQ(lines.l2, "96 x 2048 KB");
    EXPECT_EQ(lines.l3, "65536 KB");
    EXPECT_EQ(lines.kinds, "192 cores of one kind (384 threads)");
  }
  EXPECT_EQ(lines_of(dump, {"--system=linux"}).surveyed, "384 of 384");
  EXPECT_EQ(lines_of(dump, {"--system=linux", "--cpus=200-210"}).surveyed,
            "384 of 384 (373 from the OS)");
}

// A Linux machine of 1024 threads: the survey visits every processor of
// its affinity set, past the Windows program's 32.
TEST(WholeMachine, AThousandThreadsOnLinux) {
  const CpuidDump dump = server(4, 128, 2, 8);
  const Lines all = lines_of(dump, {"--system=linux"});
  EXPECT_EQ(all.counts, "4 Physical CPU(s), 128 Core(s) per CPU, 1024 Thread(s)");
  EXPECT_EQ(all.surveyed, "1024 of 1024");
  EXPECT_EQ(all.kinds, "512 cores of one kind (1024 threads)");
  const Lines some = lines_of(dump, {"--system=linux", "--cpus=0-15,1000-1023"});
  EXPECT_EQ(some.counts, all.counts);
  EXPECT_EQ(some.l2, all.l2);
  EXPECT_EQ(some.surveyed, "1024 of 1024 (984 from the OS)");
  // The Windows program of the same machine visits 32 of them, and its
  // 32-bit masks name the first 32 processors of each of the 16 groups of 64:
  // the others it counts but cannot name.
  const Lines windows = lines_of(dump, {});
  EXPECT_EQ(windows.surveyed, "512 of 1024 (480 from the OS)");
  EXPECT_EQ(windows.counts, all.counts);
  EXPECT_EQ(windows.kinds, all.kinds);
}

// A hybrid part pinned to its E-cores: the record is filled on an E-core,
// and the counts, cache lines and kinds are the whole machine's, under every
// mask with the operating system's topology.
TEST(WholeMachine, AHybridPartUnderEveryMask) {
  const CpuidDump dump = load_dump("intel/intel-0906A3-alderlake-p.txt");
  const Lines whole = lines_of(dump, {});
  EXPECT_EQ(whole.counts, "1 Physical CPU(s), 14 Core(s) per CPU, 20 Thread(s)");
  EXPECT_EQ(whole.l2, "6 x 1280 KB + 2 x 2048 KB");
  for (uint32_t first = 0; first < 20; ++first) {
    for (uint32_t last = first; last < 20; last += 3) {
      std::vector<uint32_t> set;
      for (uint32_t n = first; n <= last; ++n) {
        set.push_back(n);
      }
      for (const std::vector<std::string>& settings :
           {std::vector<std::string>{mask_setting(set), "--start-cpu=" + std::to_string(first)},
            std::vector<std::string>{"--system=linux", "--cpus=" + format_cpu_list(set)}}) {
        const Lines lines = lines_of(dump, settings);
        EXPECT_EQ(lines.counts, whole.counts) << testing::PrintToString(settings);
        EXPECT_EQ(lines.l2, whole.l2) << testing::PrintToString(settings);
        EXPECT_EQ(lines.kinds, whole.kinds) << testing::PrintToString(settings);
      }
    }
  }
  // The E-cores alone: the kinds' processors as the system numbers them.
  const std::string report =
      run_program_on(dump, facts_for(dump, {"--affinity=FF000", "--start-cpu=12"}), "/E /C");
  EXPECT_EQ(line_after(report, " Core kind CPUs      : "), "performance 0-11, efficient 12-19");
  EXPECT_EQ(line_after(report, " Processors surveyed : "), "20 of 20 (12 from the OS)");
  // Leaf 0x16 of the P-cores is read nowhere: the maximum is the E-cores'.
  EXPECT_EQ(line_after(report, " Frequencies         : "),
            "base 2900 MHz, maximum 3800 MHz (efficient), bus 100 MHz");
}

// Older Windows: Windows 7 has the Ex records but no efficiency classes;
// Windows XP SP3 the older records alone; Windows 2000 neither.
TEST(WholeMachine, OlderWindows) {
  const CpuidDump uniform = load_dump("intel/intel-0206A7-sandybridge.txt");
  const Lines whole = lines_of(uniform, {});
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{"--os=6.1.7601", "--affinity=3"},
        std::vector<std::string>{"--os=5.1.2600", "--service-pack=Service%20Pack%203", "--wow64=0",
                                 "--affinity=3"}}) {
    const Lines lines = lines_of(uniform, settings);
    EXPECT_EQ(lines.counts, whole.counts) << testing::PrintToString(settings);
    EXPECT_EQ(lines.kinds, whole.kinds) << testing::PrintToString(settings);
    EXPECT_EQ(lines.surveyed, "4 of 4 (2 from the OS)") << testing::PrintToString(settings);
  }
  EXPECT_EQ(lines_of(uniform, {"--os=5.0.2195", "--wow64=0", "--affinity=3"}).surveyed, "2 of 4");
  EXPECT_EQ(lines_of(uniform, {"--os=5.1.2600", "--service-pack=Service%20Pack%202", "--wow64=0",
                               "--affinity=3"})
                .surveyed,
            "2 of 4");
  // A hybrid part under Windows 7: no classes, so the kinds follow the
  // hybrid flag and the system's caches.
  const CpuidDump hybrid = load_dump("intel/intel-0906A3-alderlake-p.txt");
  const Lines seven = lines_of(hybrid, {"--os=6.1.7601", "--affinity=FF000", "--start-cpu=12"});
  EXPECT_EQ(seven.l2, "6 x 1280 KB + 2 x 2048 KB");
  EXPECT_EQ(seven.kinds, "6 performance (12 threads) + 8 efficient (8 threads)");
}

// Past 32 processors: the Linux build names all 36 of Skylake-SP; the
// Windows program under WOW64 visits 32 and counts the others from folded
// masks it cannot name.
TEST(WholeMachine, ThirtySixThreads) {
  const CpuidDump dump = load_dump("intel/intel-050654-skylake-sp.txt");
  const Lines linux_build = lines_of(dump, {"--system=linux"});
  EXPECT_EQ(linux_build.surveyed, "36 of 36");
  EXPECT_EQ(linux_build.kinds, "18 cores of one kind (36 threads)");
  const Lines windows = lines_of(dump, {"--wow64=1"});
  EXPECT_EQ(windows.surveyed, "32 of 36");
  EXPECT_EQ(windows.kinds, "18 cores of one kind (36 threads)");
  EXPECT_EQ(windows.counts, linux_build.counts);
  EXPECT_EQ(windows.l2, linux_build.l2);
}

// Each system takes its own affinity setting; a system chosen on the
// command line leaves out the dump's own setting of the other.
TEST(WholeMachine, EachSystemItsAffinity) {
  const CpuidDump dump = load_dump("intel/intel-0906A3-alderlake-p.txt");
  MachineFacts facts;
  DumpError error;
  EXPECT_FALSE(dump_machine_facts(dump, {"--system=linux", "--affinity=F"}, facts, error));
  EXPECT_NE(error.message.find("--cpus=LIST"), std::string::npos) << error.message;
  EXPECT_FALSE(dump_machine_facts(dump, {"--cpus=0-3"}, facts, error));
  EXPECT_FALSE(dump_machine_facts(dump, {"--system=linux", "--cpus=0-20"}, facts, error));
  EXPECT_FALSE(dump_machine_facts(dump, {"--system=linux", "--cpus=3-1"}, facts, error));
  EXPECT_FALSE(
      dump_machine_facts(dump, {"--system=linux", "--cpus=4-7", "--start-cpu=2"}, facts, error));
  CpuidDump lined = dump;
  lined.settings = {"--affinity=F"};
  EXPECT_TRUE(dump_machine_facts(lined, {"--system=linux", "--cpus=8"}, facts, error))
      << error.message;
  EXPECT_EQ(facts.cpus, (std::vector<uint32_t>{8}));
}

}  // namespace
}  // namespace tavrik::test
