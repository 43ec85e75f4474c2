// What a complete survey tells that the leaves of one processor do not: the
// Hyper-Threading of a machine whose cores differ, the L2 and L3 caches of
// the package, the core kinds; and the counts of packages numbered with
// gaps, of 256 threads and of four threads per core.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "machine.h"

namespace tavrik::test {
namespace {

struct Expected {
  const char* file;
  const char* counts;  // the System CPU count line
  const char* htt;     // the Hyper-Threading feature line
  const char* l2;
  const char* l3;
  const char* kinds;  // the Core kinds line, its continuation joined
};

// The value after a label, continuation lines (23 blanks) joined.
std::string joined_line(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) {
    return "-";
  }
  const std::string indent(23, ' ');
  std::string value;
  size_t start = at + label.size();
  while (true) {
    const size_t end = report.find("\r\n", start);
    value.append(report, start, end - start);
    if (report.compare(end + 2, 23, indent) != 0 || report[end + 2 + 23] == ' ') {
      return value;
    }
    value.push_back(' ');
    start = end + 2 + 23;
  }
}

void expect_report(const CpuidDump& dump, const MachineFacts& facts, const Expected& e) {
  SCOPED_TRACE(e.file);
  const std::string report = run_program_on(dump, facts, "/E /C");
  EXPECT_EQ(line_after(report, " System CPU count    : "), e.counts);
  EXPECT_EQ(line_after(report, "                       Hyper-Threading Technology   : "), e.htt);
  EXPECT_EQ(line_after(report, " Integrated L2 cache : "), e.l2);
  EXPECT_EQ(line_after(report, " Integrated L3 cache : "), e.l3);
  EXPECT_EQ(joined_line(report, " Core kinds          : "), e.kinds);
}

TEST(SurveyCaches, RealMachines) {
  const Expected cases[] = {
      // Hybrid parts with Hyper-Threading on their performance cores.
      {"intel/intel-0906A3-alderlake-p.txt", "1 Physical CPU(s), 14 Core(s) per CPU, 20 Thread(s)",
       "Yes", "6 x 1280 KB + 2 x 2048 KB", "24576 KB",
       "6 performance (12 threads) + 8 efficient (8 threads)"},
      {"intel/intel-0B0671-raptorlake.txt", "1 Physical CPU(s), 24 Core(s) per CPU, 32 Thread(s)",
       "Yes", "8 x 2048 KB + 4 x 4096 KB", "36864 KB",
       "8 performance (16 threads) + 16 efficient (16 threads)"},
      {"intel/intel-0A06A4-meteorlake-h.txt", "1 Physical CPU(s), 14 Core(s) per CPU, 18 Thread(s)",
       "Yes", "4 x 2048 KB + 3 x 2048 KB", "18432 KB",
       "4 performance (8 threads) + 8 efficient (8 threads) + 2 low-power efficient (2 threads)"},
      // No Hyper-Threading on either kind.
      {"intel/intel-0C0662-arrowlake-hx.txt", "1 Physical CPU(s), 24 Core(s) per CPU, 24 Thread(s)",
       "No", "8 x 3072 KB + 4 x 4096 KB", "36864 KB",
       "8 performance (8 threads) + 16 efficient (16 threads)"},
      {"amd/amd-B20F40-strixpoint.txt", "1 Physical CPU(s), 12 Core(s) per CPU, 24 Thread(s)",
       "Yes", "4 x 1024 KB + 8 x 1024 KB", "24576 KB",
       "4 performance (8 threads) + 8 efficient (16 threads)"},
      {"amd/amd-B40F40-graniteridge-x3d.txt", "1 Physical CPU(s), 16 Core(s) per CPU, 32 Thread(s)",
       "Yes", "16 x 1024 KB", "131072 KB", "16 cores of one kind (32 threads)"},
      // Leaf 4 before the 256 KB of 0x80000006; 36 threads: the Windows
      // program's survey of 32 speaks for the others (a die of one design).
      {"intel/intel-050654-skylake-sp.txt", "1 Physical CPU(s), 18 Core(s) per CPU, 36 Thread(s)",
       "Yes", "18 x 1024 KB", "25344 KB", "18 cores of one kind (36 threads)"},
      // Four L3 caches of 8 MB in one package.
      {"centaur/centaur-0507B3-zhaoxin-kh-40000.txt",
       "1 Physical CPU(s), 16 Core(s) per CPU, 16 Thread(s)", "No", "16 x 256 KB", "32768 KB",
       "16 cores of one kind (16 threads)"},
      // A virtual machine: 0x80000006 gives the host's 384 MB, its vCPUs share
      // one 32 MB cache.
      {"amd/amd-B00F21-turin-kvm.txt", "1 Physical CPU(s), 15 Core(s) per CPU, 15 Thread(s)", "No",
       "15 x 1024 KB", "32768 KB", "15 cores of one kind (15 threads)"},
      // Two packages of eight modules, the two cores of a module sharing an
      // L2 (the count was already right); family 15h keeps 0x80000006's L3.
      {"amd/amd-600F12-interlagos.txt", "2 Physical CPU(s), 16 Core(s) per CPU, 32 Thread(s)", "No",
       "8 x 2048 KB", "12288 KB", "32 cores of one kind (32 threads)"},
  };
  for (const Expected& e : cases) {
    const CpuidDump dump = load_dump(e.file);
    expect_report(dump, default_facts(dump), e);
  }
  // The TM5800 below 0x650: 0x80000006's L2.
  const CpuidDump crusoe = load_dump("transmeta/transmeta-000543-crusoe.txt");
  EXPECT_EQ(
      line_after(run_program_on(crusoe, default_facts(crusoe), "/V /C"), " Integrated L2 cache : "),
      "512 KB");
}

// An Atom-class server part: eight cores in four modules of two, each module
// one 1 MB L2; no L3.
TEST(SurveyCaches, ModulesThatShareAnL2) {
  const CpuidDump dump = atom_modules_machine();
  const std::string report = run_program_on(dump, default_facts(dump), "/V /C");
  EXPECT_EQ(line_after(report, " System CPU count    : "),
            "1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)");
  EXPECT_EQ(line_after(report, " Integrated L2 cache : "), "4 x 1024 KB");
  // A survey of one processor counts the package's L2 caches by their
  // sharing: eight cores, two to a cache.
  MachineFacts one = default_facts(dump);
  one.affinity = 1;
  EXPECT_EQ(line_after(run_program_on(dump, one, "/V /C"), " Integrated L2 cache : "),
            "4 x 1024 KB");
}

// An AMD family 17h part: four cores and one L3, which 0x80000006 leaves at
// 0 (None before).
std::vector<Leaf> zen_leaves(uint32_t i, uint32_t l3_units) {
  return {
      {0, 0, vendor_leaf(0xD, "AuthenticAMD")},
      {1, 0, {0x00800F11, (i << 24) | 0x00040800, 0x7ED8320B, 0x178BFBFF}},
      {0x80000000, 0, {0x8000001F, 0, 0, 0}},
      {0x80000001, 0, {0x00800F11, 0, 0x35C233FF, 0x2FD3FBFF}},
      {0x80000005, 0, {0, 0, 0x20080140, 0x40040140}},
      {0x80000006, 0, {0, 0, 0x02006140, l3_units << 18 | 0x6140}},
      {0x80000008, 0, {0x3030, 0, 0x00002003, 0}},
      {0x8000001D, 0, cache(0x121, 1, 8, 64)},
      {0x8000001D, 1, cache(0x122, 1, 4, 256)},
      {0x8000001D, 2, cache(0x143, 1, 8, 1024)},
      {0x8000001D, 3, cache(0x163, 4, 16, 8192)},
  };
}

TEST(SurveyCaches, AmdL3FromTheSurvey) {
  // 0x80000006 gives none: the 8 MB cache the survey saw.
  CpuidDump dump = machine_of(4, [](uint32_t i) { return zen_leaves(i, 0); });
  EXPECT_EQ(
      line_after(run_program_on(dump, default_facts(dump), "/V /C"), " Integrated L3 cache : "),
      "8192 KB");
  // 0x80000006 gives 64 MB (a host's package): the smaller sum stands.
  dump = machine_of(4, [](uint32_t i) { return zen_leaves(i, 128); });
  EXPECT_EQ(
      line_after(run_program_on(dump, default_facts(dump), "/V /C"), " Integrated L3 cache : "),
      "8192 KB");
  // A survey of two of the four processors counts the L3 caches by their
  // sharing: one of four cores, smaller than 0x80000006's.
  MachineFacts two = default_facts(dump);
  two.affinity = 3;
  EXPECT_EQ(line_after(run_program_on(dump, two, "/V /C"), " Integrated L3 cache : "), "8192 KB");
}

// Sixteen cores of four partly populated CCDs: APIC IDs 0-3, 16-19, 32-35,
// 48-51, which 0x80000008 ECX bits 12-15 (6 bits) allow for. One package,
// not four of four cores.
TEST(SurveyCaches, AmdCoresNumberedWithGaps) {
  const CpuidDump dump = machine_of(16, [](uint32_t i) -> std::vector<Leaf> {
    const uint32_t apic = (i / 4) * 16 + i % 4;
    std::vector<Leaf> leaves = zen_leaves(0, 64);
    leaves[1] = {1, 0, {0x00A00F11, (apic << 24) | 0x00100800, 0x7ED8320B, 0x178BFBFF}};
    leaves[6] = {0x80000008, 0, {0x3030, 0, 0x0000600F, 0}};
    leaves.back() = {0x8000001D, 3, cache(0x163, 8, 16, 32768)};
    return leaves;
  });
  const std::string report = run_program_on(dump, default_facts(dump), "/V /C");
  EXPECT_EQ(line_after(report, " System CPU count    : "),
            "1 Physical CPU(s), 16 Core(s) per CPU, 16 Thread(s)");
  EXPECT_EQ(line_after(report, " Size of L1 cache    : "), "16 x 96 KB");
  EXPECT_EQ(line_after(report, " Integrated L2 cache : "), "16 x 512 KB");
}

// 128 cores of two threads: leaf 1's count stops at 255, 0x80000008 holds
// 256. The survey sees 32 of them, so the leaf counts stand.
TEST(SurveyCaches, AmdPackageOf256Threads) {
  CpuidDump dump = machine_of(1, [](uint32_t) -> std::vector<Leaf> {
    std::vector<Leaf> leaves = zen_leaves(0, 512);
    leaves[1] = {1, 0, {0x00A00F11, 0x00FF0800, 0x7ED8320B, 0x178BFBFF}};
    leaves[6] = {0x80000008, 0, {0x3030, 0, 0x000080FF, 0}};
    leaves[7] = {0x8000001D, 0, cache(0x121, 2, 8, 64)};
    return leaves;
  });
  MachineFacts facts = default_facts(dump);
  facts.threads = 256;
  const std::string report = run_program_on(dump, facts, "/V /C");
  EXPECT_EQ(line_after(report, " System CPU count    : "),
            "1 Physical CPU(s), 128 Core(s) per CPU, 256 Thread(s)");
  EXPECT_EQ(line_after(report, "                       Hyper-Threading Technology   : "), "Yes");
}

// A Xeon Phi: 68 cores of four threads in one package.
TEST(SurveyCaches, FourThreadsPerCore) {
  const CpuidDump dump = make_dump({
      {0, 0, vendor_leaf(0xD, "GenuineIntel")},
      {1, 0, {0x00050671, 0x01100800, 0x7FF8F3BF, 0xBFEBFBFF}},
      {4, 0, cache(0x121, 4, 8, 64)},
      {0xB, 0, {2, 4, 0x100, 0}},
      {0xB, 1, {9, 272, 0x201, 0}},
      {0x80000000, 0, {0x80000008, 0, 0, 0}},
  });
  MachineFacts facts = default_facts(dump);
  facts.threads = 272;
  EXPECT_EQ(line_after(run_program_on(dump, facts, "/V /C"), " System CPU count    : "),
            "1 Physical CPU(s), 68 Core(s) per CPU, 272 Thread(s)");
}

// The survey's lines of /E and JSON members: visited of the system's count,
// and the core kinds, null after an incomplete survey.
TEST(SurveyCaches, SurveyAndCoreKindsInJson) {
  const CpuidDump dump = load_dump("intel/intel-0A06A4-meteorlake-h.txt");
  const std::string json = run_program_on(dump, default_facts(dump), "/J /C");
  EXPECT_EQ(line_after(json, "  \"survey\": "),
            R"({"visited": 18, "threads": 18, "complete": true, "from_os": 0},)");
  EXPECT_EQ(line_after(json, "  \"core_kinds\": "),
            R"([{"kind": "performance", "cores": 4, "threads": 8, "cpus": "0-1,10-15", )"
            R"("mask": "FC03"}, )"
            R"({"kind": "efficient", "cores": 8, "threads": 8, "cpus": "2-9", "mask": "3FC"}, )"
            R"({"kind": "low-power efficient", "cores": 2, "threads": 2, "cpus": "16-17", )"
            R"("mask": "30000"}],)");
  // Nine of them: the operating system's records name the others, else the
  // kinds of a hybrid part stay unknown.
  MachineFacts nine = default_facts(dump);
  nine.affinity = 0x1FF;
  EXPECT_EQ(line_after(run_program_on(dump, nine, "/J /C"), "  \"survey\": "),
            R"({"visited": 9, "threads": 18, "complete": true, "from_os": 9},)");
  EXPECT_EQ(line_after(run_program_on(dump, nine, "/E /C"), " Processors surveyed : "),
            "18 of 18 (9 from the OS)");
  nine.os_topology = false;
  const std::string partial = run_program_on(dump, nine, "/J /C");
  EXPECT_EQ(line_after(partial, "  \"survey\": "),
            R"({"visited": 9, "threads": 18, "complete": false, "from_os": 0},)");
  EXPECT_EQ(line_after(partial, "  \"core_kinds\": "), "null,");
  EXPECT_EQ(line_after(run_program_on(dump, nine, "/E /C"), " Processors surveyed : "), "9 of 18");

  // Processors whose APIC IDs are all 0 (boards before the Pentium 4): each
  // is a core.
  const CpuidDump twins = make_dump(
      {{0, 0, vendor_leaf(2, "GenuineIntel")}, {1, 0, {0x00000683, 0, 0, 0x0383FBFF}}}, 2);
  EXPECT_EQ(
      line_after(run_program_on(twins, default_facts(twins), "/E /C"), " Core kinds          : "),
      "2 cores of one kind (2 threads)");
}

}  // namespace
}  // namespace tavrik::test

namespace tavrik::test {
namespace {

// An incomplete survey (the operating system tells no topology) counts the
// package's caches by their sharing: on every corpus dump whose visited
// processors speak for the others, its L2
// and L3 lines are those of the complete survey. The dumps whose processors
// differ (a hybrid part, an X3D part's two CCDs) keep the leaf rules' lines.
TEST(SurveyCaches, AnIncompleteSurveyGivesThePackagesCaches) {
  const std::set<std::string> kept = {
      "amd/amd-B20F40-strixpoint.txt",       "amd/amd-B40F40-graniteridge-x3d.txt",
      "intel/intel-0906A3-alderlake-p.txt",  "intel/intel-0A06A4-meteorlake-h.txt",
      "intel/intel-0B0671-raptorlake.txt",   "intel/intel-0B06D1-lunarlake.txt",
      "intel/intel-0C0662-arrowlake-hx.txt",
  };
  size_t compared = 0;
  for (const std::string& file : all_dump_files()) {
    const CpuidDump dump = load_dump(file);
    const size_t n = dump.processors.size();
    if (n < 2 || n > 32) {
      continue;  // one processor is always a whole survey; past 32 it never is
    }
    const std::string whole = run_program_on(dump, default_facts(dump), "/V /C");
    for (const uint64_t mask : {uint64_t{1}, (uint64_t{1} << (n / 2)) - 1}) {
      MachineFacts facts = default_facts(dump);
      facts.affinity = mask;
      facts.os_topology = false;  // neither source covers every processor
      const std::string part = run_program_on(dump, facts, "/V /C");
      for (const char* label : {" Integrated L2 cache : ", " Integrated L3 cache : "}) {
        if (kept.count(file) == 0) {
          EXPECT_EQ(line_after(part, label), line_after(whole, label))
              << file << " with mask " << mask << ":" << label;
        }
      }
      ++compared;
    }
  }
  EXPECT_GT(compared, 80u);
}

}  // namespace
}  // namespace tavrik::test
