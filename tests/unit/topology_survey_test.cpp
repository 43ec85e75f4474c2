// The APIC-ID survey over the processors of the affinity mask, and the
// core-count correction from the recorded IDs.
#include <array>
#include <vector>

#include "detect/detect.h"
#include "machine.h"

namespace tavrik::test {
namespace {

// One processor block per APIC ID.
CpuidDump apic_dump(const std::vector<uint8_t>& ids) {
  CpuidDump dump;
  dump.processors.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    dump.processors[i].leaves[{1, 0}] = {0x206A7, uint32_t{ids[i]} << 24 | 0x00100800, 0, 0};
  }
  return dump;
}

// Leaf 0xB's subleaves give each processor's x2APIC ID in EDX, as a real
// processor's do: the initial APIC ID of its leaf 1.
void with_x2apic_ids(CpuidDump& dump) {
  for (auto& p : dump.processors) {
    const uint32_t id = p.leaves[{1, 0}].ebx >> 24;
    for (auto& [key, regs] : p.leaves) {
      if (key.first == 0xB) {
        regs.edx = id;
      }
    }
  }
}

std::vector<uint8_t> ids_upto(size_t n) {
  std::vector<uint8_t> ids(n);
  for (size_t i = 0; i < n; ++i) {
    ids[i] = static_cast<uint8_t>(i);
  }
  return ids;
}

struct SurveyCase {
  const char* what;
  size_t processors;
  uint64_t affinity;
  bool query_fails;
  uint32_t bind_fails_from;
  size_t recorded;
  size_t left_on;  // the processor the thread stays bound to
};

TEST(ApicSurvey, Cases) {
  const SurveyCase cases[] = {
      {"processors 0 to 11", 12, 0xFFF, false, 0, 12, 11},
      {"mask 0b1101: processor 1 is skipped", 4, 0b1101, false, 0, 3, 3},
      {"a mask without processor 0", 4, 0b1110, false, 0, 3, 3},
      {"the mask query fails", 4, 0xF, true, 0, 0, 0},
      {"the third binding fails", 8, 0xFF, false, 3, 2, 1},
      {"more than 32 processors: the first 32", 40, 0xFFFFFFFFFF, false, 0, 32, 31},
      {"a mask of exactly 32", 32, 0xFFFFFFFF, false, 0, 32, 31},
  };
  for (const SurveyCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> ids(c.processors);
    for (size_t i = 0; i < c.processors; ++i) {
      ids[i] = static_cast<uint8_t>(2 * i + 1);  // none of them 0
    }
    MachineFacts facts;
    facts.affinity = c.affinity;
    facts.affinity_query_fails = c.query_fails;
    facts.bind_fails_from = c.bind_fails_from;
    Machine m(apic_dump(ids), facts);
    survey_apic_ids(m.ctx);
    ASSERT_EQ(m.state.surveyed.size(), c.recorded) << c.what;
    // The records are the mask's processors in ascending order, by number.
    std::vector<uint32_t> numbers;
    for (uint32_t n = 0; n < 32; ++n) {
      if (((c.affinity >> n) & 1) != 0) {
        numbers.push_back(n);
      }
    }
    for (size_t i = 0; i < c.recorded; ++i) {
      EXPECT_EQ(m.state.surveyed[i].number, numbers[i]) << c.what << " entry " << i;
      EXPECT_EQ(m.state.surveyed[i].apic_id, ids[numbers[i]]) << c.what << " entry " << i;
    }
    EXPECT_EQ(m.platform.current_processor(), c.left_on) << c.what;
  }
}

struct CorrectionCase {
  const char* what;
  std::vector<uint8_t> ids;  // the recorded ones (the first `count`), then others
  uint8_t count;
  uint8_t smt_bits;
  uint8_t core_smt_bits;
  uint8_t core_id_span;
  uint8_t htt;
  uint8_t cores;
  uint8_t htt_after;
  uint8_t cores_after;
};

TEST(CoreCountCorrection, Cases) {
  const CorrectionCase cases[] = {
      {"12 IDs, two threads per core, 6 cores", ids_upto(12), 12, 1, 4, 8, 1, 6, 1, 6},
      {"HT reported but not active: IDs 0 and 6", {0, 6}, 2, 1, 2, 2, 1, 1, 0, 1},
      {"one ID of 0", {0}, 1, 1, 2, 2, 1, 4, 1, 4},
      {"one ID of 0 and a stale entry after it", {0, 3}, 1, 1, 2, 2, 1, 4, 1, 4},
      {"all IDs 0", {0, 0, 0, 0}, 4, 1, 3, 4, 1, 4, 1, 4},
      {"nothing recorded", {}, 0, 1, 3, 4, 1, 4, 1, 4},
      {"four cores found of eight claimed", {0, 1, 2, 3}, 4, 0, 3, 8, 0, 8, 0, 4},
      {"IDs 0 and 2: one thread each of two cores", {0, 2}, 2, 1, 2, 2, 1, 2, 0, 2},
      {"one ID that is not 0 keeps htt", {5, 7}, 1, 1, 3, 4, 1, 4, 1, 1},
      {"span 0 counts the values 0 to 255", {0, 100, 200, 255}, 4, 0, 8, 0, 0, 8, 0, 4},
      {"span 0 finds core id 255", {255, 254}, 2, 0, 8, 0, 0, 8, 0, 2},
      {"an SMT width above 8 takes the whole ID", {1, 2}, 2, 12, 3, 1, 1, 4, 1, 1},
      {"a core width above 8 takes the whole ID", {1, 2, 3}, 3, 0, 31, 0, 0, 8, 0, 3},
      {"a count above cores leaves cores", ids_upto(8), 8, 0, 3, 8, 0, 4, 0, 4},
  };
  for (const CorrectionCase& c : cases) {
    Machine m(make_dump({}));
    ProcessorState& s = m.state;
    for (size_t i = 0; i < c.count; ++i) {
      s.surveyed.push_back(test::surveyed_processor(static_cast<uint32_t>(i), c.ids[i]));
    }
    s.survey.complete = s.surveyed.size() >= s.threads;
    s.smt_bits = c.smt_bits;
    s.core_smt_bits = c.core_smt_bits;
    s.core_id_span = c.core_id_span;
    s.htt = c.htt;
    s.cores = c.cores;
    correct_core_count(m.ctx);
    EXPECT_EQ(s.htt, c.htt_after) << c.what;
    EXPECT_EQ(s.cores, c.cores_after) << c.what;
  }
}

TEST(CoreCountCorrection, SplitsEachIdIntoSmtAndCoreIds) {
  Machine m(make_dump({}));
  ProcessorState& s = m.state;
  const uint8_t ids[] = {0x00, 0x01, 0x0A, 0x0B, 0x17};
  for (size_t i = 0; i < 5; ++i) {
    s.surveyed.push_back(test::surveyed_processor(static_cast<uint32_t>(i), ids[i]));
  }
  s.survey.complete = true;
  s.smt_bits = 1;
  s.core_smt_bits = 4;
  s.core_id_span = 8;
  s.cores = 8;
  correct_core_count(m.ctx);
  std::vector<uint32_t> smt_ids;
  std::vector<uint32_t> core_ids;
  for (const SurveyedProcessor& p : s.surveyed) {
    smt_ids.push_back(p.smt_id);
    core_ids.push_back(p.core_id);
  }
  EXPECT_EQ(smt_ids, (std::vector<uint32_t>{0, 1, 0, 1, 1}));
  // 0x17 >> 1 = 0xB, of which the three core bits are 3; bit 4 is the package.
  EXPECT_EQ(core_ids, (std::vector<uint32_t>{0, 0, 5, 5, 3}));
  EXPECT_EQ(s.cores, 3);
}

// The whole count on machines whose processors report their own IDs.
TEST(CountProcessors, SurveyAndCorrection) {
  auto with_leaves = [](CpuidDump dump, std::vector<Leaf> leaves) {
    for (auto& p : dump.processors) {
      for (const Leaf& l : leaves) {
        p.leaves[{l.leaf, l.subleaf}] = l.regs;
      }
    }
    return dump;
  };
  // The survey alone, without the operating system's topology.
  auto run = [](const CpuidDump& dump, uint64_t affinity, uint32_t threads) {
    MachineFacts facts;
    facts.affinity = affinity;
    facts.threads = threads;
    facts.wow64 = 0;
    facts.os_topology = false;
    Machine m(dump, facts);
    probe_os(m.ctx);
    read_cpuid_snapshot(m.ctx);
    identify_vendor(m.ctx);
    count_processors(m.ctx);
    return std::make_pair(m.state, m.platform.current_processor());
  };
  const Leaf vendor = {0, 0, vendor_leaf(0xD, "GenuineIntel")};
  const uint32_t htt = 1u << 28;

  // The core leaves are read on the last processor visited: here its leaf
  // 0xB reports one thread per core, so Hyper-Threading is not set.
  {
    CpuidDump dump = with_leaves(apic_dump({0, 1, 8}),
                                 {vendor, {0xB, 0, {1, 2, 0x100, 0}}, {0xB, 1, {4, 3, 0x201, 0}}});
    dump.processors[2].leaves[{0xB, 0}] = {1, 1, 0x100, 0};
    with_x2apic_ids(dump);
    const auto [s, on] = run(dump, 0b111, 3);
    EXPECT_EQ(on, 2u);
    EXPECT_EQ(s.htt, 0);
    EXPECT_EQ(s.cores, 2);  // IDs 0 and 1 share core 0; ID 8 is core 4
  }

  // Affinity 0b1101 on two dual-core packages: three IDs of four, no
  // correction; the thread ends on processor 3.
  {
    CpuidDump dump =
        with_leaves(apic_dump({0, 1, 2, 3}), {vendor, {4, 0, {(1u << 26) | 0x121, 0, 0, 0}}});
    for (auto& p : dump.processors) {
      p.leaves[{1, 0}].edx = htt;
      p.leaves[{1, 0}].ebx = (p.leaves[{1, 0}].ebx & 0xFF000000u) | 0x00020800u;
    }
    const auto [s, on] = run(dump, 0b1101, 4);
    EXPECT_EQ(s.surveyed.size(), 3u);
    EXPECT_EQ(s.cores, 2);
    EXPECT_EQ(s.physical_cpus, 2);
    EXPECT_EQ(on, 3u);
  }
}

// One machine of the survey table: a processor block per APIC ID, each with
// the same topology leaves, and the counts the leaf rules give it.
struct TopologyMachine {
  const char* vendor;
  std::vector<uint8_t> ids;
  std::vector<Leaf> leaves;
  uint32_t logical;  // CPUID.1.EBX bits 16-23
  uint32_t sign = 0x206A7;
};

CpuidDump machine_dump(const TopologyMachine& t) {
  CpuidDump dump = apic_dump(t.ids);
  for (auto& p : dump.processors) {
    for (const Leaf& l : t.leaves) {
      p.leaves[{l.leaf, l.subleaf}] = l.regs;
    }
    CpuidRegs& leaf1 = p.leaves[{1, 0}];
    leaf1.ebx = (leaf1.ebx & 0xFF000000u) | t.logical << 16;
    leaf1.eax = t.sign;
    leaf1.edx = 1u << 28;  // HTT flag
  }
  const Leaf vendor = {0, 0, vendor_leaf(0xD, t.vendor)};
  dump.processors.front().leaves[{0, 0}] = vendor.regs;
  with_x2apic_ids(dump);
  return dump;
}

std::vector<uint8_t> ids_of_packages(uint8_t packages, uint8_t per_package, uint8_t stride) {
  std::vector<uint8_t> ids;
  for (uint8_t p = 0; p < packages; ++p) {
    for (uint8_t i = 0; i < per_package; ++i) {
      ids.push_back(static_cast<uint8_t>(p * stride + i));
    }
  }
  return ids;
}

// The core records of `cores` cores with two logical processors each.
std::vector<uint8_t> smt_core_records(uint32_t cores) {
  std::vector<uint8_t> bytes(size_t{cores} * kCoreRecordSize, 0);
  for (size_t at = 0; at < bytes.size(); at += kCoreRecordSize) {
    bytes[at + 4] = static_cast<uint8_t>(kCoreRecordSize);
    bytes[at + 8] = 1;
  }
  return bytes;
}

// Only a complete survey (at least as many recorded IDs as the system has
// logical processors) corrects the core count; an incomplete one (here the
// operating system tells no topology) leaves the counts of the leaf rules,
// and the physical count follows from them.
TEST(CountProcessors, SurveyCompleteness) {
  // Eight cores without SMT (leaf 0xB), IDs 0 to 7.
  const TopologyMachine eight_cores = {
      "GenuineIntel", ids_upto(8), {{0xB, 0, {0, 1, 0x100, 0}}, {0xB, 1, {3, 8, 0x201, 0}}}, 8};
  // Two packages of six cores with two threads (leaf 0xB), package at bit 4.
  const TopologyMachine two_by_six = {"GenuineIntel",
                                      ids_of_packages(2, 12, 16),
                                      {{0xB, 0, {1, 2, 0x100, 0}}, {0xB, 1, {4, 12, 0x201, 0}}},
                                      16};
  // One package of 32 cores with two threads (leaf 0xB).
  const TopologyMachine intel_64 = {
      "GenuineIntel", ids_upto(64), {{0xB, 0, {1, 2, 0x100, 0}}, {0xB, 1, {6, 64, 0x201, 0}}}, 64};
  // AMD family 19h: 64 threads, two per core by 0x8000001D.
  const TopologyMachine amd_64 = {"AuthenticAMD",
                                  ids_upto(64),
                                  {{0x80000000, 0, {0x80000028, 0, 0, 0}},
                                   {0x80000008, 0, {0x3030, 0, 63, 0}},
                                   {0x8000001D, 0, {0x4121, 0, 0, 0}}},
                                  128,
                                  0xA00F11};
  // Two processor groups, 40 cores of two threads each: 80 logical.
  MachineFacts two_groups;
  two_groups.groups = 2;
  two_groups.use_core_records = true;
  two_groups.core_records = smt_core_records(40);
  const TopologyMachine intel_80 = {
      "GenuineIntel", ids_upto(80), {{0xB, 0, {1, 2, 0x100, 0}}, {0xB, 1, {6, 80, 0x201, 0}}}, 128};

  struct Case {
    const char* what;
    const TopologyMachine& machine;
    uint64_t affinity;
    uint32_t bind_fails_from;
    MachineFacts facts;  // threads, affinity and failures are set from the case
    uint32_t recorded;
    uint32_t physical;
    uint32_t cores;
    uint32_t htt;
  };
  const Case cases[] = {
      {"complete, no SMT", eight_cores, 0xFF, 0, {}, 8, 1, 8, 0},
      {"restricted to 0-3, no SMT", eight_cores, 0xF, 0, {}, 4, 1, 8, 0},
      {"restricted to processor 0, no SMT", eight_cores, 0x1, 0, {}, 1, 1, 8, 0},
      {"the third binding fails, no SMT", eight_cores, 0xFF, 3, {}, 2, 1, 8, 0},
      {"complete, SMT", two_by_six, 0xFFFFFF, 0, {}, 24, 2, 6, 1},
      {"restricted to one core's two threads", two_by_six, 0x3, 0, {}, 2, 2, 6, 1},
      {"restricted to the first package", two_by_six, 0xFFF, 0, {}, 12, 2, 6, 1},
      {"restricted to 0, 2 and 4: one thread of three cores", two_by_six, 0x15, 0, {}, 3, 2, 6, 1},
      {"the second binding fails, SMT", two_by_six, 0xFFFFFF, 2, {}, 1, 2, 6, 1},
      {"Intel, 64 logical: the first 32 recorded", intel_64, ~uint64_t{0}, 0, {}, 32, 1, 32, 1},
      {"AMD, 64 logical: the first 32 recorded", amd_64, ~uint64_t{0}, 0, {}, 32, 1, 32, 1},
      {"two processor groups", intel_80, ~uint64_t{0}, 0, two_groups, 32, 1, 40, 1},
  };
  for (const Case& c : cases) {
    MachineFacts facts = c.facts;
    facts.threads = static_cast<uint32_t>(c.machine.ids.size());
    facts.affinity = c.affinity;
    facts.bind_fails_from = c.bind_fails_from;
    facts.wow64 = 1;
    facts.os_topology = false;  // the survey alone
    Machine m(machine_dump(c.machine), facts);
    probe_os(m.ctx);
    read_cpuid_snapshot(m.ctx);
    identify_vendor(m.ctx);
    count_processors(m.ctx);
    const ProcessorState& s = m.state;
    EXPECT_EQ(s.threads, c.machine.ids.size()) << c.what;
    EXPECT_EQ(s.surveyed.size(), c.recorded) << c.what;
    EXPECT_EQ(s.physical_cpus, c.physical) << c.what;
    EXPECT_EQ(s.cores, c.cores) << c.what;
    EXPECT_EQ(s.htt, c.htt) << c.what;
    if (s.surveyed.size() < s.threads) {
      // The IDs are recorded but not split.
      for (const SurveyedProcessor& p : s.surveyed) {
        EXPECT_EQ(p.smt_id, 0) << c.what;
        EXPECT_EQ(p.core_id, 0) << c.what;
      }
    }
  }
}

// A complete survey still corrects: leaf 0xB claims eight cores, the IDs
// show four in each of two packages, and every thread has SMT id 0.
TEST(CountProcessors, CompleteSurveyCorrects) {
  const TopologyMachine sparse = {"GenuineIntel",
                                  {0, 2, 4, 6, 32, 34, 36, 38},
                                  {{0xB, 0, {1, 2, 0x100, 0}}, {0xB, 1, {5, 16, 0x201, 0}}},
                                  16};
  for (uint64_t affinity : {uint64_t{0xFF}, uint64_t{0xF}}) {
    MachineFacts facts;
    facts.threads = 8;
    facts.affinity = affinity;
    facts.wow64 = 0;
    facts.os_topology = false;  // the survey alone
    Machine m(machine_dump(sparse), facts);
    probe_os(m.ctx);
    read_cpuid_snapshot(m.ctx);
    identify_vendor(m.ctx);
    count_processors(m.ctx);
    if (affinity == 0xFF) {
      EXPECT_EQ(m.state.cores, 4);
      EXPECT_EQ(m.state.htt, 0);
      EXPECT_EQ(m.state.physical_cpus, 2);
    } else {  // incomplete: the leaf count of eight cores with two threads
      EXPECT_EQ(m.state.cores, 8);
      EXPECT_EQ(m.state.htt, 1);
      EXPECT_EQ(m.state.physical_cpus, 1);
    }
  }
}

}  // namespace
}  // namespace tavrik::test
