// Detection over every real dump of the corpus, compared with the facts that other
// tools decoded from the same dumps (INDEX.tsv). Where the rules here give a
// different number by design, the difference is listed with its reason and
// the value the rules give; any other difference fails.
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "detect/detect.h"
#include "machine.h"

namespace tavrik::test {
namespace {

struct IndexRow {
  std::map<std::string, std::string> columns;
  const std::string& operator[](const std::string& name) const {
    static const std::string empty;
    const auto it = columns.find(name);
    return it == columns.end() ? empty : it->second;
  }
};

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) {
      return parts;
    }
    start = tab + 1;
  }
}

std::map<std::string, IndexRow> read_index() {
  std::map<std::string, IndexRow> rows;
  std::istringstream in(read_file(dumps_dir() / "INDEX.tsv"));
  std::string line;
  std::vector<std::string> header;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (line.empty()) {
      continue;
    }
    const std::vector<std::string> parts = split_tabs(line);
    if (header.empty()) {
      header = parts;
      continue;
    }
    IndexRow row;
    for (size_t i = 0; i < header.size() && i < parts.size(); ++i) {
      row.columns[header[i]] = parts[i];
    }
    rows[row["file"]] = row;
  }
  return rows;
}

bool has_number(const std::string& text) {
  return !text.empty();
}
uint64_t number(const std::string& text) {
  return text.empty() ? 0 : std::stoull(text);
}

// A difference that follows from the rules: the file, the value compared,
// the value the rules give, and why.
struct ExpectedDifference {
  const char* file;
  const char* field;
  uint64_t ours;
  const char* reason;
};

constexpr ExpectedDifference kExpectedDifferences[] = {
    {"amd/amd-600F12-interlagos.txt", "l1", 48,
     "family 15h: the instruction cache that two cores share is halved (16 + 64/2)"},
    {"emulator/emulator-600F01-authenticamd-x1-x64.txt", "l1", 48,
     "an emulator that reports AuthenticAMD family 15h takes that rule too (32 + 32/2)"},
    {"amd/amd-000630-duron-spitfire.txt", "l2", 64,
     "signature 0x630 reports 1 KB; the rule replaces it with the real 64 KB"},
    {"centaur/centaur-000673-samuel2.txt", "l2", 64,
     "the index reads bits 16-31 (16388); below 0x690 the size is bits 24-31"},
    {"other/other-0306C3-genuineiotel-haswell.txt", "l2", 0,
     "the vendor text GenuineIotel is not recognised"},
    {"other/other-0306C3-genuineiotel-haswell.txt", "physical", 8,
     "vendor not recognised: each logical processor counts as a package"},
    {"centaur/centaur-0507B3-zhaoxin-kh-40000.txt", "l3", 32768,
     "the index gives one of the package's four 8 MB L3 caches; the line sums them"},
};

// The L3 size of the report's line: 0 for None, 0xFFFF for Unknown.
uint64_t printed_l3_kb(const ProcessorState& s) {
  const CacheLine& line = s.l3_line;
  switch (line.size) {
    case CacheSize::none:
      return 0;
    case CacheSize::unknown:
      return 0xFFFF;
    case CacheSize::sized:
      break;
  }
  return line.groups[0].kb;
}

// Differences that only an incomplete survey leaves: the leaf rules' counts
// stand uncorrected.
constexpr ExpectedDifference kIncompleteSurveyDifferences[] = {
    {"centaur/centaur-0006FC-isaiah-quadcore.txt", "cores", 8,
     "leaf 4 gives the package's core IDs (8); only the APIC IDs of a complete survey find 4"},
    {"centaur/centaur-0607B1-zhaoxin-kx-7000.txt", "cores", 96,
     "leaf 0xB claims 96 logical processors per package; only a complete survey finds 8"},
};

// Hybrid processors whose count, with an incomplete survey, follows the
// processor where the survey ends: the count step reads leaf 0xB there.
const std::set<std::string> kHybridCountsByLastVisited = {
    // Half of its 18 processors end on an E-core, whose leaf 0xB counts one
    // thread per core: 18 cores; a survey of P-core threads gives 9.
    "intel/intel-0A06A4-meteorlake-h.txt",
};

const ExpectedDifference* expected_difference(const std::string& file, const char* field,
                                              std::span<const ExpectedDifference> table) {
  for (const ExpectedDifference& e : table) {
    if (file == e.file && std::string(field) == e.field) {
      return &e;
    }
  }
  return nullptr;
}

// The detection steps of a run, up to the counts.
ProcessorState detect(const CpuidDump& dump, const MachineFacts& facts) {
  Machine m(dump, facts);
  detect_processor(m.ctx);
  return m.state;
}

// Packages of the whole machine; where the index gives no package count,
// the dump's blocks are the machine's processors.
uint64_t packages_of(const IndexRow& row, const CpuidDump& dump) {
  const uint64_t per_package = number(row["threads_per_pkg"]);
  return has_number(row["packages"]) ? number(row["packages"])
         : per_package == 0          ? 0
                                     : dump.processors.size() / per_package;
}

struct Tally {
  int compared = 0;
  int agree = 0;
  int expected = 0;
};

TEST(DumpFacts, DetectionAgreesWithTheDecodedFacts) {
  const std::map<std::string, IndexRow> index = read_index();
  std::map<std::string, Tally> tallies;
  std::set<std::pair<std::string, std::string>> used;
  int dumps = 0;

  for (const std::string& file : all_dump_files()) {
    const auto row_it = index.find(file);
    ASSERT_NE(row_it, index.end()) << file << " is not in INDEX.tsv";
    const IndexRow& row = row_it->second;
    const CpuidDump dump = load_dump(file);
    const ProcessorState s = detect(dump, default_facts(dump));
    ++dumps;

    // The L1 of one core: data, instruction, unified and trace cache.
    const bool l1_known = has_number(row["l1d_kb"]) || has_number(row["l1i_kb"]) ||
                          has_number(row["l1u_kb"]) || has_number(row["trace_kuops"]);
    const uint64_t l1 = number(row["l1d_kb"]) + number(row["l1i_kb"]) + number(row["l1u_kb"]) +
                        number(row["trace_kuops"]);
    // Logical processors of the whole machine.
    const uint64_t per_package = number(row["threads_per_pkg"]);
    const uint64_t packages = packages_of(row, dump);

    struct Check {
      const char* field;
      bool known;
      uint64_t fact;
      uint64_t ours;
    };
    const Check checks[] = {
        {"l1", l1_known, l1, s.l1_kb},
        {"l2", has_number(row["l2_kb"]), number(row["l2_kb"]), s.l2_kb},
        // The size the L3 line prints: a machine whose cores differ, or a
        // package of several L3 caches, prints the sum of its distinct caches.
        {"l3", has_number(row["l3_kb"]), number(row["l3_kb"]), printed_l3_kb(s)},
        {"cores", has_number(row["cores_per_pkg"]), number(row["cores_per_pkg"]), s.cores},
        {"threads", per_package != 0, per_package * packages, s.threads},
        {"physical", has_number(row["packages"]), number(row["packages"]), s.physical_cpus},
    };
    for (const Check& c : checks) {
      if (!c.known) {
        continue;
      }
      Tally& t = tallies[c.field];
      ++t.compared;
      if (c.ours == c.fact) {
        ++t.agree;
        continue;
      }
      const ExpectedDifference* expected = expected_difference(file, c.field, kExpectedDifferences);
      if (expected == nullptr) {
        ADD_FAILURE() << file << ": " << c.field << " is " << c.ours << ", the index says "
                      << c.fact;
        continue;
      }
      used.insert({file, c.field});
      ++t.expected;
      EXPECT_EQ(c.ours, expected->ours)
          << file << ": " << c.field << " (" << expected->reason << ")";
    }
  }

  for (const ExpectedDifference& e : kExpectedDifferences) {
    EXPECT_TRUE(used.count({e.file, e.field}) == 1)
        << e.file << ": the listed difference in " << e.field << " did not occur";
  }
  std::printf("%d dumps\n", dumps);
  for (const char* field : {"l1", "l2", "l3", "cores", "threads", "physical"}) {
    const Tally& t = tallies[field];
    std::printf("%-8s %2d of %2d compared agree, %2d expected differences\n", field, t.agree,
                t.compared, t.expected);
  }
}

// Hybrid processors (leaf 7 EDX bit 15): leaf 0xB counts their cores as if
// every core had two threads, so only a complete survey counts them.
bool hybrid(const CpuidDump& dump) {
  const auto& leaves = dump.processors.front().leaves;
  const auto it = leaves.find({7, 0});
  return it != leaves.end() && (it->second.edx & (1u << 15)) != 0;
}

// With an affinity mask of one, two and half of the processors the survey is
// incomplete; the counts of the leaf rules then give the index's cores per
// package and packages, as the complete survey does.
TEST(DumpFacts, RestrictedAffinityKeepsTheMachineCounts) {
  const std::map<std::string, IndexRow> index = read_index();
  Tally cores_tally;
  Tally packages_tally;
  int runs = 0;
  for (const std::string& file : all_dump_files()) {
    const IndexRow& row = index.at(file);
    const CpuidDump dump = load_dump(file);
    const size_t n = dump.processors.size();
    std::set<size_t> visited;  // processors the mask allows: 1, 2, half
    for (size_t k : {size_t{1}, size_t{2}, n / 2}) {
      if (k >= 1 && k < n && k <= 32) {
        visited.insert(k);
      }
    }
    std::set<std::pair<int, int>> hybrid_counts;
    for (size_t k : visited) {
      MachineFacts facts = default_facts(dump);
      facts.affinity = (uint64_t{1} << k) - 1;
      facts.os_topology = false;  // the survey alone: incomplete
      const ProcessorState s = detect(dump, facts);
      ASSERT_LT(s.surveyed.size(), s.threads) << file << " with " << k << " processors";
      ++runs;
      if (hybrid(dump)) {
        hybrid_counts.insert({s.cores, s.physical_cpus});
        continue;
      }
      const struct {
        const char* field;
        bool known;
        uint64_t fact;
        uint64_t ours;
        Tally& tally;
      } checks[] = {
          {"cores", has_number(row["cores_per_pkg"]), number(row["cores_per_pkg"]), s.cores,
           cores_tally},
          {"physical", has_number(row["packages"]), packages_of(row, dump), s.physical_cpus,
           packages_tally},
      };
      for (const auto& c : checks) {
        if (!c.known) {
          continue;
        }
        ++c.tally.compared;
        if (c.ours == c.fact) {
          ++c.tally.agree;
          continue;
        }
        const ExpectedDifference* expected =
            expected_difference(file, c.field, kExpectedDifferences);
        if (expected == nullptr) {
          expected = expected_difference(file, c.field, kIncompleteSurveyDifferences);
        }
        if (expected == nullptr) {
          ADD_FAILURE() << file << " with " << k << " of " << n << " processors: " << c.field
                        << " is " << c.ours << ", the index says " << c.fact;
          continue;
        }
        ++c.tally.expected;
        EXPECT_EQ(c.ours, expected->ours)
            << file << ": " << c.field << " (" << expected->reason << ")";
      }
    }
    // A hybrid processor keeps the leaf count, whichever processors are visited.
    if (kHybridCountsByLastVisited.count(file) == 0) {
      EXPECT_LE(hybrid_counts.size(), 1u) << file;
    }
    if (!hybrid_counts.empty()) {
      std::printf("hybrid %s: %d cores, %d packages with an incomplete survey\n", file.c_str(),
                  hybrid_counts.begin()->first, hybrid_counts.begin()->second);
    }
  }
  std::printf("%d runs with an incomplete survey\n", runs);
  std::printf("cores    %2d of %2d compared agree, %2d expected differences\n", cores_tally.agree,
              cores_tally.compared, cores_tally.expected);
  std::printf("physical %2d of %2d compared agree, %2d expected differences\n",
              packages_tally.agree, packages_tally.compared, packages_tally.expected);
}

}  // namespace
}  // namespace tavrik::test
