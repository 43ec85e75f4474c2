// Processors whose cores differ (hybrid Intel parts, AMD compact cores,
// stacked L3): cache lines that describe every core, and one report
// whatever processor the program starts on.
#include <string>
#include <vector>

#include "detect/survey.h"
#include "machine.h"

namespace tavrik::test {
namespace {

MachineFacts started_on(const CpuidDump& dump, uint32_t processor) {
  MachineFacts facts = default_facts(dump);
  facts.start_cpu = processor;
  return facts;
}

// The processors a run may start on: those of the dump in the default mask.
uint32_t start_processors(const CpuidDump& dump) {
  return dump.processors.size() < 32 ? static_cast<uint32_t>(dump.processors.size()) : 32;
}

struct MixedCase {
  const char* dump;
  const char* l1;
  const char* l2;
  const char* l3;
};

TEST(MixedCores, CacheLinesDescribeEveryCore) {
  const MixedCase cases[] = {
      {"intel/intel-0906A3-alderlake-p.txt", "6 x 80 KB + 8 x 96 KB", "6 x 1280 KB + 2 x 2048 KB",
       "24576 KB"},
      {"intel/intel-0B0671-raptorlake.txt", "8 x 80 KB + 16 x 96 KB", "8 x 2048 KB + 4 x 4096 KB",
       "36864 KB"},
      {"intel/intel-0C0662-arrowlake-hx.txt", "8 x 112 KB + 16 x 96 KB",
       "8 x 3072 KB + 4 x 4096 KB", "36864 KB"},
      // Two low-power E-cores without L3 share one L2 with the E-cores' kind.
      {"intel/intel-0A06A4-meteorlake-h.txt", "4 x 112 KB + 10 x 96 KB",
       "4 x 2048 KB + 3 x 2048 KB", "18432 KB"},
      // The E-cores have no L3: started on one, the L3 is still the P-cores'.
      {"intel/intel-0B06D1-lunarlake.txt", "4 x 112 KB + 4 x 96 KB", "4 x 2560 KB + 1 x 4096 KB",
       "12288 KB"},
      // Zen 5 and Zen 5c: two kinds of the same sizes, two L3 caches.
      {"amd/amd-B20F40-strixpoint.txt", "4 x 80 KB + 8 x 80 KB", "4 x 1024 KB + 8 x 1024 KB",
       "24576 KB"},
      // One die with stacked L3 (96 MB) and one without (32 MB): alike cores,
      // different L3 caches.
      {"amd/amd-B40F40-graniteridge-x3d.txt", "16 x 80 KB", "16 x 1024 KB", "131072 KB"},
  };
  for (const MixedCase& c : cases) {
    const CpuidDump dump = load_dump(c.dump);
    for (const uint32_t start : {0u, start_processors(dump) - 1}) {
      SCOPED_TRACE(std::string(c.dump) + " started on processor " + std::to_string(start));
      const std::string verbose = run_program_on(dump, started_on(dump, start), "/V /C");
      EXPECT_EQ(line_after(verbose, " Size of L1 cache    : "), c.l1);
      EXPECT_EQ(line_after(verbose, " Integrated L2 cache : "), c.l2);
      EXPECT_EQ(line_after(verbose, " Integrated L3 cache : "), c.l3);
      const std::string xml = run_program_on(dump, started_on(dump, start), "/X /C");
      EXPECT_EQ(line_after(xml, "<l1>"), std::string(c.l1) + "</l1>");
      EXPECT_EQ(line_after(xml, "<l2>"), std::string(c.l2) + "</l2>");
      EXPECT_EQ(line_after(xml, "<l3>"), std::string(c.l3) + "</l3>");
    }
  }
}

// One field of a cache entry changed in the last processors (so that the
// cores differ): an entry whose size comes to 0 KB is no cache, in no group
// and no count; a group of one cache keeps its count.
TEST(MixedCores, ChangedCacheEntries) {
  struct Case {
    const char* what;
    const char* dump;
    uint32_t leaf;
    uint32_t subleaf;
    size_t processors;  // the last ones changed
    void (*change)(CpuidRegs&);
    const char* l1;
    const char* l2;
  } cases[] = {
      {"the last core's L2 of 1 set: 0 KB", "hygon/hygon-900F11-c86-3250.txt", 0x8000001D, 2, 2,
       [](CpuidRegs& r) { r.ecx = 0; }, "8 x 96 KB", "7 x 512 KB"},
      {"the last core's L2 of 8 ways, 1 partition, 1-byte lines, 16 sets: 0 KB",
       "amd/amd-B40F40-graniteridge.txt", 0x8000001D, 2, 2,
       [](CpuidRegs& r) {
         r.ebx = 7u << 22;
         r.ecx = 15;
       },
       "16 x 80 KB", "15 x 1024 KB"},
      {"an L2 entry that differs: the one shared L1 counted once",
       "intel/intel-0106C2-diamondville.txt", 4, 2, 1,
       [](CpuidRegs& r) { r.ebx = (r.ebx & ~(0x3FFu << 12)) | (1u << 12); }, "1 x 56 KB",
       "1 x 512 KB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CpuidDump dump = load_dump(c.dump);
    for (size_t i = dump.processors.size() - c.processors; i < dump.processors.size(); ++i) {
      c.change(dump.processors[i].leaves.at({c.leaf, c.subleaf}));
    }
    const std::string verbose = run_program_on(dump, default_facts(dump), "/V /C");
    EXPECT_EQ(line_after(verbose, " Size of L1 cache    : "), c.l1);
    EXPECT_EQ(line_after(verbose, " Integrated L2 cache : "), c.l2);
  }
}

// Every dump from every processor it may start on: each form gives the bytes
// of a start on processor 0. A board of two processors that differ in
// signature is not a processor whose cores differ: the record follows the
// processor the run starts on.
TEST(MixedCores, EveryStartProcessorGivesOneReport) {
  const std::vector<std::string> differing_boards = {"intel/intel-000543-p55c-pentium-mmx.txt"};
  const char* const forms[] = {"/V /C", "/X /C", "/S /C", "/D", "/J /C", "/E /C"};
  int runs = 0;
  for (const std::string& file : all_dump_files()) {
    const CpuidDump dump = load_dump(file);
    const bool differing =
        std::find(differing_boards.begin(), differing_boards.end(), file) != differing_boards.end();
    bool any_difference = false;
    for (const char* form : forms) {
      const std::string first = run_program_on(dump, started_on(dump, 0), form);
      for (uint32_t start = 1; start < start_processors(dump); ++start) {
        const std::string other = run_program_on(dump, started_on(dump, start), form);
        ++runs;
        any_difference = any_difference || other != first;
        if (!differing) {
          EXPECT_EQ(other, first) << file << " " << form << " started on processor " << start;
        }
      }
    }
    EXPECT_EQ(any_difference, differing) << file;
  }
  EXPECT_GT(runs, 0) << "no dump of more than one processor under " << dumps_dir();
}

// A survey that sees fewer processors than the system has, where the
// operating system tells no topology, cannot describe every core: the lines
// keep their usual form, from the first processor.
TEST(MixedCores, IncompleteSurveyKeepsTheUsualLines) {
  const CpuidDump dump = load_dump("intel/intel-0906A3-alderlake-p.txt");
  std::string first;
  for (const uint32_t start : {0u, 13u}) {
    MachineFacts facts = started_on(dump, start);
    facts.os_topology = false;
    facts.affinity = 0xFFFF;  // 12 P-core threads and 4 E-cores of 20: counted from
                              // the leaves, as 20 cores
    const std::string verbose = run_program_on(dump, facts, "/V /C");
    EXPECT_EQ(line_after(verbose, " Size of L1 cache    : ").find(" + "), std::string::npos);
    EXPECT_EQ(line_after(verbose, " Integrated L2 cache : ").find(" + "), std::string::npos);
    EXPECT_EQ(line_after(verbose, " Size of L1 cache    : "), "20 x 80 KB");
    EXPECT_EQ(line_after(verbose, " Integrated L2 cache : "), "20 x 1280 KB");
    if (first.empty()) {
      first = verbose;
    }
    EXPECT_EQ(verbose, first);
  }
}

// The groups of a description as the report writes them.
std::string groups_text(const CacheGroups& groups) {
  std::string text;
  for (size_t i = 0; i < groups.size(); ++i) {
    text += (i == 0 ? "" : " + ") + std::to_string(groups[i].count) + " x " +
            std::to_string(groups[i].kb) + " KB";
  }
  return text;
}

CacheEntry entry(uint8_t kind, uint32_t kb, uint32_t sharing) {
  return {kind, kb, sharing};
}

// A visited processor as a case gives it: small, so that a table of cases
// keeps no full records on the stack.
struct CoreSpec {
  uint8_t apic_id = 0;
  uint8_t kind = 0;
  std::vector<CacheEntry> entries;
};

CoreSpec core(uint8_t apic_id, uint8_t kind, std::vector<CacheEntry> entries) {
  return {apic_id, kind, std::move(entries)};
}

// The survey's records of the processors, numbered 0, 1, 2, ... in order.
std::vector<SurveyedProcessor> visited_of(const std::vector<CoreSpec>& cores) {
  std::vector<SurveyedProcessor> visited(cores.size());
  for (size_t i = 0; i < cores.size(); ++i) {
    visited[i].number = static_cast<uint32_t>(i);
    visited[i].apic_id = cores[i].apic_id;
    visited[i].kind = cores[i].kind;
    for (const CacheEntry& e : cores[i].entries) {
      visited[i].caches.entries.push_back(e);
    }
  }
  return visited;
}

TEST(MixedCores, DescribeCores) {
  const CacheEntry d48 = entry(kKindL1Data, 48, 2);
  const CacheEntry i32 = entry(kKindL1Instruction, 32, 2);
  const CacheEntry d32 = entry(kKindL1Data, 32, 1);
  const CacheEntry i64 = entry(kKindL1Instruction, 64, 1);
  struct Case {
    const char* what;
    CoreLeaves leaves;
    std::vector<CoreSpec> cores;  // processors 0, 1, 2, ... in this order
    bool mixed;
    uint8_t first;
    const char* l1;
    const char* l2;
    uint16_t l3_caches;
    uint32_t l3_kb;
  } cases[] = {
      {"alike cores: not mixed, nothing described",
       CoreLeaves::intel,
       {core(0, 0x40, {d48, i32}), core(1, 0x40, {d48, i32})},
       false,
       0,
       "",
       "",
       0,
       0},
      {"Atom before Core: the Core is first and its groups lead",
       CoreLeaves::intel,
       {core(0, 0x20, {d32, i64, entry(kKindL2Unified, 2048, 4)}),
        core(1, 0x20, {d32, i64, entry(kKindL2Unified, 2048, 4)}),
        core(8, 0x40, {d48, i32, entry(kKindL2Unified, 1280, 2)}),
        core(9, 0x40, {d48, i32, entry(kKindL2Unified, 1280, 2)})},
       true,
       2,
       "1 x 80 KB + 2 x 96 KB",
       "1 x 1280 KB + 1 x 2048 KB",
       0,
       0},
      {"an unknown Intel kind ranks after Atom",
       CoreLeaves::intel,
       {core(0, 0x10, {d32, i32}), core(1, 0x20, {d48, i32})},
       true,
       1,
       "1 x 80 KB + 1 x 64 KB",
       "",
       0,
       0},
      {"AMD kinds by value; same sizes of two kinds stay two groups",
       CoreLeaves::amd,
       {core(0, 1, {d48, i32, entry(kKindL3Unified, 8192, 2)}),
        core(2, 0, {d48, i32, entry(kKindL3Unified, 16384, 2)}),
        core(3, 0, {d48, i32, entry(kKindL3Unified, 16384, 2)})},
       true,
       1,
       "1 x 80 KB + 1 x 80 KB",
       "",
       2,
       24576},
      {"different sharing is never the same cache; no L1 data entry counts on its own",
       CoreLeaves::intel,
       {core(0, 0x40, {i32, entry(kKindL2Unified, 512, 1)}),
        core(1, 0x40, {i32, entry(kKindL2Unified, 512, 2)})},
       true,
       0,
       "2 x 32 KB",
       "2 x 512 KB",
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<SurveyedProcessor> visited = visited_of(c.cores);
    const SurveyVerdict d = judge_survey(c.leaves, visited, static_cast<uint32_t>(visited.size()));
    EXPECT_EQ(d.mixed, c.mixed);
    EXPECT_EQ(d.first_processor, c.first);
    EXPECT_EQ(groups_text(d.l1_groups), c.l1);
    EXPECT_EQ(groups_text(d.l2_groups), c.l2);
    EXPECT_EQ(d.l3_caches, c.l3_caches);
    EXPECT_EQ(d.l3_total_kb, c.l3_kb);
  }
}

}  // namespace
}  // namespace tavrik::test
