// count_processors: the thread count from the operating system's sources,
// cores and Hyper-Threading from CPUID, the core-id span and the physical
// processor count. The snapshot fields are set as the earlier steps leave
// them; the dump holds the leaves the step executes itself.
#include <string>
#include <vector>

#include "detect/detect.h"
#include "machine.h"
#include "platform/linux/linux_platform.h"

namespace tavrik::test {
namespace {

constexpr uint32_t kHtt = 1u << 28;

struct Cpu {
  VendorId vendor = VendorId::intel;
  uint32_t sign = 0x206A7;
  uint32_t max_std = 0xD;
  uint32_t max_ext = 0x80000008;
  uint32_t edx = kHtt;
  uint32_t logical = 0;  // CPUID.1.EBX bits 16-23
};

Leaf leaf_b(uint32_t subleaf, uint32_t width, uint32_t count, uint32_t type) {
  return {0xB, subleaf, {width, count, (type << 8) | subleaf, 0}};
}
Leaf leaf4_cores(uint32_t cores) {
  return {4, 0, {((cores - 1) << 26) | 0x121, 0, 0, 0}};
}
Leaf ext8(uint32_t ecx) {
  return {0x80000008, 0, {0x3030, 0, ecx, 0}};
}
Leaf ext1d(uint32_t eax) {
  return {0x8000001D, 0, {eax, 0, 0, 0}};
}

// One processor block per APIC ID (leaf 1 EBX bits 24-31), each holding the
// given leaves; the process may use all of them.
CpuidDump topology_dump(const std::vector<Leaf>& leaves, const std::vector<uint8_t>& ids,
                        const Cpu& cpu) {
  CpuidDump dump;
  dump.processors.resize(ids.size());
  for (size_t i = 0; i < ids.size(); ++i) {
    auto& block = dump.processors[i].leaves;
    for (const Leaf& l : leaves) {
      block[{l.leaf, l.subleaf}] = l.regs;
    }
    block[{1, 0}] = {cpu.sign, uint32_t{ids[i]} << 24 | cpu.logical << 16, 0, cpu.edx};
  }
  return dump;
}

void set_snapshot(ProcessorState& s, const Cpu& cpu) {
  s.vendor = cpu.vendor;
  s.cpuid_sign = cpu.sign;
  s.max_std_leaf = cpu.max_std;
  s.max_ext_leaf = cpu.max_ext;
  s.leaf1().edx = cpu.edx;
  s.leaf1().ebx = cpu.logical << 16;
}

ProcessorState count_on(const Cpu& cpu, const std::vector<Leaf>& leaves,
                        const std::vector<uint8_t>& ids = {0}, uint32_t threads = 0) {
  MachineFacts facts;
  facts.threads = threads != 0 ? threads : static_cast<uint32_t>(ids.size());
  facts.affinity = ids.size() >= 64 ? ~uint64_t{0} : (uint64_t{1} << ids.size()) - 1;
  Machine m(topology_dump(leaves, ids, cpu), facts);
  set_snapshot(m.state, cpu);
  m.state.is_wow64 = 0;
  count_processors(m.ctx);
  return m.state;
}

Cpu intel(uint32_t max_std, uint32_t edx, uint32_t logical) {
  Cpu c;
  c.max_std = max_std;
  c.edx = edx;
  c.logical = logical;
  return c;
}

Cpu amd(uint32_t sign, uint32_t edx, uint32_t logical, uint32_t max_ext = 0x80000021) {
  Cpu c;
  c.vendor = VendorId::amd;
  c.sign = sign;
  c.max_std = 0x10;
  c.max_ext = max_ext;
  c.edx = edx;
  c.logical = logical;
  return c;
}

struct CoreCase {
  const char* what;
  Cpu cpu;
  std::vector<Leaf> leaves;
  uint32_t cores;
  uint32_t htt;
  uint32_t smt_bits;
  uint32_t core_smt_bits;
  uint32_t core_id_span;  // as stored: 0 stands for 256
};

// One processor with APIC ID 0: the correction changes nothing, so these
// are the values of the CPUID rules alone.
TEST(CoreCount, Cases) {
  const CoreCase cases[] = {
      {.what = "leaf 0xB: SMT level at subleaf 0, core level at 1",
       .cpu = intel(0xD, kHtt, 16),
       .leaves = {leaf_b(0, 1, 2, 1), leaf_b(1, 4, 12, 2)},
       .cores = 6,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 4,
       .core_id_span = 8},
      {.what = "leaf 0xB: the levels the other way round",
       .cpu = intel(0xD, kHtt, 16),
       .leaves = {leaf_b(0, 4, 12, 2), leaf_b(1, 1, 2, 1)},
       .cores = 6,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 4,
       .core_id_span = 8},
      {.what = "leaf 0xB: one thread per core",
       .cpu = intel(0xD, kHtt, 16),
       .leaves = {leaf_b(0, 0, 1, 1), leaf_b(1, 4, 8, 2)},
       .cores = 8,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 4,
       .core_id_span = 16},
      {.what = "leaf 0xB without an SMT level: leaf 4",
       .cpu = intel(0xD, kHtt, 8),
       .leaves = {leaf_b(0, 4, 8, 2), leaf_b(1, 0, 0, 0), leaf4_cores(4)},
       .cores = 4,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 3,
       .core_id_span = 4},
      {.what = "leaf 0xB without a core level: its SMT width stays",
       .cpu = intel(0xD, kHtt, 2),
       .leaves = {leaf_b(0, 1, 2, 1), leaf_b(1, 0, 0, 0), leaf4_cores(2)},
       .cores = 2,
       .htt = 0,
       .smt_bits = 1,
       .core_smt_bits = 1,
       .core_id_span = 1},
      {.what = "an SMT width above the core width gives span 1",
       .cpu = intel(0xD, kHtt, 2),
       .leaves = {leaf_b(0, 3, 2, 1), leaf_b(1, 0, 0, 0), leaf4_cores(2)},
       .cores = 2,
       .htt = 0,
       .smt_bits = 3,
       .core_smt_bits = 1,
       .core_id_span = 1},
      {.what = "a core width of 31 is clamped to 8: span 256",
       .cpu = intel(0xD, kHtt, 16),
       .leaves = {leaf_b(0, 0, 1, 1), leaf_b(1, 31, 8, 2)},
       .cores = 8,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 31,
       .core_id_span = 0},
      {.what = "a quotient of 0 leaves cores",
       .cpu = intel(0xD, kHtt, 4),
       .leaves = {leaf_b(0, 1, 4, 1), leaf_b(1, 2, 2, 2)},
       .cores = 1,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 2,
       .core_id_span = 2},
      {.what = "more than 255 cores store 255",
       .cpu = intel(0xD, kHtt, 255),
       .leaves = {leaf_b(0, 0, 1, 1), leaf_b(1, 10, 600, 2)},
       .cores = 255,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 10,
       .core_id_span = 0},
      {.what = "threads per core 0 leaves cores",
       .cpu = intel(0xD, kHtt, 8),
       .leaves = {leaf_b(0, 0, 0, 1), leaf_b(1, 4, 8, 2)},
       .cores = 1,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 4,
       .core_id_span = 16},
      {.what = "leaf 0xB above the highest leaf is not read",
       .cpu = intel(0xA, kHtt, 2),
       .leaves = {leaf_b(0, 1, 2, 1), leaf_b(1, 4, 12, 2), leaf4_cores(2)},
       .cores = 2,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 1,
       .core_id_span = 2},
      {"single core with Hyper-Threading", intel(5, kHtt, 2), {leaf4_cores(1)}, 1, 1, 1, 2, 2},
      {"HTT flag with a logical count of 0", intel(5, kHtt, 0), {leaf4_cores(1)}, 1, 1, 1, 2, 2},
      {"leaf 4 without the HTT flag", intel(5, 0, 8), {leaf4_cores(4)}, 4, 0, 0, 0, 1},
      {"neither leaf 4 nor the HTT flag", intel(2, 0, 0), {}, 1, 0, 0, 0, 1},
      {"no leaf 4, HTT flag, two logical", intel(2, kHtt, 2), {}, 1, 1, 1, 2, 2},
      {"quad core, eight logical", intel(5, kHtt, 8), {leaf4_cores(4)}, 4, 1, 1, 3, 4},

      {.what = "AMD family 17h halves by 0x8000001D",
       .cpu = amd(0x800F11, kHtt, 16),
       .leaves = {ext8(15), ext1d(0x4121)},
       .cores = 8,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 4,
       .core_id_span = 8},
      {.what = "AMD family 17h, one thread per L1 data cache",
       .cpu = amd(0x800F11, kHtt, 16),
       .leaves = {ext8(15), ext1d(0x0121)},
       .cores = 16,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 4,
       .core_id_span = 16},
      {.what = "AMD family 17h, subleaf 0 not the L1 data cache",
       .cpu = amd(0x800F11, kHtt, 16),
       .leaves = {ext8(15), ext1d(0x4122)},
       .cores = 16,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 4,
       .core_id_span = 16},
      {.what = "AMD family 15h is not halved",
       .cpu = amd(0x600F12, kHtt, 8),
       .leaves = {ext8(7), ext1d(0x4121)},
       .cores = 8,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 3,
       .core_id_span = 8},
      {"AMD without the HTT flag", amd(0x600F12, 0, 8), {ext8(7)}, 1, 0, 0, 0, 1},
      {.what = "AMD single core without the HTT flag",
       .cpu = amd(0xF4A, 0, 0, 0x80000018),
       .leaves = {ext8(0)},
       .cores = 1,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 0,
       .core_id_span = 1},
      {"AMD without 0x80000008", amd(0x20FB1, kHtt, 2, 0x80000007), {ext8(1)}, 1, 0, 0, 0, 1},
      {.what = "AMD single core with the HTT flag",
       .cpu = amd(0x20FB1, kHtt, 1, 0x80000018),
       .leaves = {ext8(0)},
       .cores = 1,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 1,
       .core_id_span = 2},
      {.what = "AMD 256 threads, not halved: 255 and no division by 0",
       .cpu = amd(0x600F12, kHtt, 0),
       .leaves = {ext8(0xFF)},
       .cores = 255,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 9,
       .core_id_span = 0},
      {.what = "AMD 256 threads, halved before narrowing",
       .cpu = amd(0xA00F11, kHtt, 0),
       .leaves = {ext8(0xFF), ext1d(0x4121)},
       .cores = 128,
       .htt = 1,
       .smt_bits = 1,
       .core_smt_bits = 8,
       .core_id_span = 128},

      {.what = "Cyrix: no core rules",
       .cpu = {.vendor = VendorId::cyrix, .sign = 0x600, .logical = 2},
       .leaves = {leaf_b(0, 1, 2, 1), leaf_b(1, 4, 12, 2), leaf4_cores(4)},
       .cores = 1,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 0,
       .core_id_span = 1},
      {.what = "not recognised: no core rules",
       .cpu = {.vendor = VendorId::unknown, .sign = 0x900F02, .logical = 32},
       .leaves = {ext8(31), ext1d(0x4121)},
       .cores = 1,
       .htt = 0,
       .smt_bits = 0,
       .core_smt_bits = 0,
       .core_id_span = 1},
  };
  for (const CoreCase& c : cases) {
    const ProcessorState s = count_on(c.cpu, c.leaves);
    EXPECT_EQ(s.cores, c.cores) << c.what;
    EXPECT_EQ(s.htt, c.htt) << c.what;
    EXPECT_EQ(s.smt_bits, c.smt_bits) << c.what;
    EXPECT_EQ(s.core_smt_bits, c.core_smt_bits) << c.what;
    EXPECT_EQ(s.core_id_span, c.core_id_span) << c.what;
  }
}

TEST(CoreCount, LeafBStoresThreadsPerCore) {
  const ProcessorState s =
      count_on(intel(0xD, kHtt, 16), {leaf_b(0, 1, 2, 1), leaf_b(1, 4, 12, 2)});
  EXPECT_EQ(s.threads_per_core, 2);
}

TEST(PhysicalCount, Cases) {
  struct Case {
    const char* what;
    Cpu cpu;
    std::vector<Leaf> leaves;
    uint32_t threads;
    uint32_t physical;
  };
  const Case cases[] = {
      {"12 threads, 2 per core, 6 cores",
       intel(0xD, kHtt, 16),
       {leaf_b(0, 1, 2, 1), leaf_b(1, 4, 12, 2)},
       12,
       1},
      {"24 threads of 6-core packages without HT",
       intel(0xD, kHtt, 16),
       {leaf_b(0, 0, 1, 1), leaf_b(1, 4, 6, 2)},
       24,
       4},
      {"one thread, four cores", intel(5, 0, 0), {leaf4_cores(4)}, 1, 1},
      {"eight threads of single-core HT packages", intel(2, kHtt, 2), {}, 8, 4},
      {"three threads, HT, two cores: quotient 0", intel(5, kHtt, 4), {leaf4_cores(2)}, 3, 1},
      {"a vendor without core rules", {VendorId::centaur, 0x6FC, 0xA, 0x80000008, 0, 0}, {}, 4, 4},
      {"600 threads store 255", {VendorId::cyrix, 0x600, 1, 0, 0, 0}, {}, 600, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(count_on(c.cpu, c.leaves, {0}, c.threads).physical_cpus, c.physical) << c.what;
  }
}

// The operating system's sources of the thread count. The native count and
// GetSystemInfo answer differently here, so the source taken shows.
class CountingPlatform : public SimulatedPlatform {
 public:
  using SimulatedPlatform::SimulatedPlatform;
  uint32_t system_count = 3;
  uint32_t length_override = 0;  // reported as the returned length when not 0

  uint32_t system_info_processor_count() override { return system_count; }
  LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                              uint32_t& length) override {
    const LookupCall result =
        SimulatedPlatform::logical_processor_information_ex(relation, buffer, length);
    if (length_override != 0) {
      length = length_override;
    }
    return result;
  }
};

// `count` core records of `size` bytes (at least 9) with the given
// Relationship and Flags.
std::vector<uint8_t> core_records(uint32_t count, uint32_t size, uint32_t relationship = 0,
                                  uint8_t flags = 1) {
  std::vector<uint8_t> bytes(size_t{count} * size, 0);
  for (size_t at = 0; at < bytes.size(); at += size) {
    for (size_t b = 0; b < 4; ++b) {
      bytes[at + b] = static_cast<uint8_t>(relationship >> (8 * b));
      bytes[at + 4 + b] = static_cast<uint8_t>(size >> (8 * b));
    }
    bytes[at + 8] = flags;
  }
  return bytes;
}

// The same records with another Size in the first one.
std::vector<uint8_t> first_size(std::vector<uint8_t> records, uint32_t size) {
  for (size_t b = 0; b < 4; ++b) {
    records[4 + b] = static_cast<uint8_t>(size >> (8 * b));
  }
  return records;
}

struct ThreadsCase {
  const char* what;
  uint32_t wow64;
  MachineFacts facts;
  uint32_t length_override;
  uint32_t system_count;
  uint32_t threads;
  uint32_t group_count;
};

MachineFacts facts_with(uint32_t native, uint32_t groups) {
  MachineFacts f;
  f.threads = native;  // what GetNativeSystemInfo reports
  f.groups = groups;
  return f;
}

MachineFacts with_records(MachineFacts f, std::vector<uint8_t> records) {
  f.use_core_records = true;
  f.core_records = std::move(records);
  return f;
}

void expect_thread_count(const ThreadsCase& c) {
  CountingPlatform platform(make_dump({{1, 0, {0x206A7, 0, 0, 0}}}), c.facts);
  platform.system_count = c.system_count;
  platform.length_override = c.length_override;
  ProcessorState state;
  state.vendor = VendorId::cyrix;
  state.is_wow64 = c.wow64;
  RunContext ctx{state, OptionFlags{}, platform};
  count_processors(ctx);
  EXPECT_EQ(state.threads, c.threads) << c.what;
  EXPECT_EQ(state.group_count, c.group_count) << c.what;
}

TEST(ThreadCount, Sources) {
  MachineFacts no_kernel32 = facts_with(5, 2);
  no_kernel32.kernel32_missing = true;
  MachineFacts no_group_count = facts_with(5, 2);
  no_group_count.group_count_missing = true;
  MachineFacts no_native = facts_with(5, 1);
  no_native.native_system_info_missing = true;

  // Static: a table of whole machines would not fit a small frame.
  static const ThreadsCase cases[] = {
      {"not WOW64: GetSystemInfo", 0, facts_with(5, 2), 0, 3, 3, 1},
      {"WOW64, one group: the native count", 1, facts_with(5, 1), 0, 3, 5, 1},
      {"WOW64 without kernel32", 1, no_kernel32, 0, 3, 3, 1},
      {"WOW64 without the group count", 1, no_group_count, 0, 3, 5, 1},
      {"WOW64 without the native count", 1, no_native, 0, 3, 3, 1},
      {"only the low 16 bits of the native count", 1, facts_with(0x10005, 1), 0, 3, 5, 1},
      {"only the low 16 bits of GetSystemInfo", 0, facts_with(5, 1), 0, 0x20003, 3, 1},
  };
  for (const ThreadsCase& c : cases) {
    expect_thread_count(c);
  }
}

// The core records: taken where they are whole, else the next source.
TEST(ThreadCount, CoreRecords) {
  MachineFacts no_records = facts_with(5, 2);
  no_records.processor_information_missing = true;
  MachineFacts records_fail = facts_with(5, 2);
  records_fail.processor_information_fails = true;

  // Static: a table of whole machines would not fit a small frame.
  static const ThreadsCase cases[] = {
      {"two groups, 40 SMT core records", 1, with_records(facts_with(5, 2), core_records(40, 48)),
       0, 3, 80, 2},
      {"two groups, 40 single-thread core records", 1,
       with_records(facts_with(5, 2), core_records(40, 48, 0, 0)), 0, 3, 40, 2},
      {"records filling the buffer", 1,
       with_records(facts_with(5, 3), core_records(0x4400 / 0x44, 0x44)), 0, 3, 512, 3},
      {"records of 9 bytes", 1, with_records(facts_with(5, 2), core_records(2, 9, 0, 0)), 0, 3, 2,
       2},
      {"first record larger than all records", 1,
       with_records(facts_with(5, 2), first_size(core_records(4, 48), 4 * 48 + 1)), 0, 3, 5, 2},
      {"two groups without the core records", 1, no_records, 0, 3, 5, 2},
      {"two groups, the core records fail", 1, records_fail, 0, 3, 5, 2},
      {"first record not a core", 1, with_records(facts_with(5, 2), core_records(4, 48, 1)), 0, 3,
       5, 2},
      {"first record of size 0", 1,
       with_records(facts_with(5, 2), first_size(core_records(4, 48), 0)), 0, 3, 5, 2},
      {"first record of size 8", 1,
       with_records(facts_with(5, 2), first_size(core_records(4, 48), 8)), 0, 3, 5, 2},
      {"first record larger than the returned length", 1,
       with_records(facts_with(5, 2), core_records(1, 48)), 40, 3, 5, 2},
      {"returned length below a record header", 1,
       with_records(facts_with(5, 2), core_records(1, 48)), 8, 3, 5, 2},
      {"returned length above the buffer", 1, with_records(facts_with(5, 2), core_records(40, 48)),
       0x4401, 3, 5, 2},
      {"one core record with two threads", 1, with_records(facts_with(5, 2), core_records(1, 48)),
       0, 3, 2, 2},
  };
  for (const ThreadsCase& c : cases) {
    expect_thread_count(c);
  }
}

// The Linux layer answers the core records from the thread-sibling lists of
// the online processors. Under WOW64 with more than one group the thread
// count reads them as cores of two logical processors when the first has
// more than one; where that reading would be wrong the records fail, and the
// count comes from the native count, the online processors.
class LinuxRecordsPlatform : public SimulatedPlatform {
 public:
  LinuxRecordsPlatform(std::vector<std::string> siblings, MachineFacts facts)
      : SimulatedPlatform(make_dump({{1, 0, {0x206A7, 0, 0, 0}}}), std::move(facts)),
        siblings_(std::move(siblings)) {}
  LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                              uint32_t& length) override {
    if (relation != ProcessorRelation::core) {
      return LookupCall::missing;  // the thread count's records alone
    }
    uint32_t error = 0;
    result = core_records_from_siblings(siblings_, buffer, length, error);
    return result;
  }
  LookupCall result = LookupCall::missing;

 private:
  std::vector<std::string> siblings_;
};

// Processors 0 to n-1, the first `smt_cores` cores with `per_core` threads
// numbered like Linux: core c's threads are c, c + smt_cores, ...
std::vector<std::string> sibling_lists(uint32_t smt_cores, uint32_t per_core, uint32_t single) {
  std::vector<std::string> lists(size_t{smt_cores} * per_core + single);
  for (uint32_t c = 0; c < smt_cores; ++c) {
    std::string list;
    for (uint32_t t = 0; t < per_core; ++t) {
      if (t != 0) {
        list.push_back(',');
      }
      list.append(std::to_string(c + t * smt_cores));
    }
    for (uint32_t t = 0; t < per_core; ++t) {
      lists[c + t * smt_cores] = list;
    }
  }
  for (uint32_t i = 0; i < single; ++i) {
    const uint32_t cpu = smt_cores * per_core + i;
    lists[cpu] = std::to_string(cpu);
  }
  return lists;
}

TEST(ThreadCount, LinuxCoreRecords) {
  std::vector<std::string> one_offline = sibling_lists(64, 2, 0);
  one_offline.pop_back();  // processor 127 offline: its sibling 63 alone
  one_offline[63] = "63";
  const struct {
    const char* what;
    std::vector<std::string> siblings;
    LookupCall records;
  } cases[] = {
      {"64 cores of two threads", sibling_lists(64, 2, 0), LookupCall::ok},
      {"96 cores of one thread", sibling_lists(0, 1, 96), LookupCall::ok},
      {"16 cores of two threads and 64 of one", sibling_lists(16, 2, 64), LookupCall::failed},
      {"72 cores of four threads", sibling_lists(72, 4, 0), LookupCall::failed},
      {"one thread of a core offline", one_offline, LookupCall::failed},
      {"400 cores: more records than the buffer holds", sibling_lists(0, 1, 400),
       LookupCall::failed},
  };
  for (const auto& c : cases) {
    MachineFacts facts;
    facts.threads = static_cast<uint32_t>(c.siblings.size());  // the online processors
    facts.groups = (facts.threads + 63) / 64;
    LinuxRecordsPlatform platform(c.siblings, facts);
    ProcessorState state;
    state.vendor = VendorId::cyrix;
    state.is_wow64 = 1;
    RunContext ctx{state, OptionFlags{}, platform};
    count_processors(ctx);
    EXPECT_EQ(platform.result, c.records) << c.what;
    EXPECT_EQ(state.threads, c.siblings.size()) << c.what;
    EXPECT_EQ(state.group_count, facts.groups) << c.what;
  }
}

TEST(ThreadCount, LinuxCoreRecordBytes) {
  std::vector<uint8_t> records(kCoreRecordBufferSize);
  uint8_t* const buffer = records.data();
  uint32_t length = kCoreRecordBufferSize;
  uint32_t error = 0;
  ASSERT_EQ(core_records_from_siblings({"0,2", "1,3", "0,2", "1,3"}, buffer, length, error),
            LookupCall::ok);
  ASSERT_EQ(length, 2 * kCoreRecordSize);
  for (uint32_t at : {0u, kCoreRecordSize}) {
    EXPECT_EQ(buffer[at], 0);                    // RelationProcessorCore
    EXPECT_EQ(buffer[at + 4], kCoreRecordSize);  // Size
    EXPECT_EQ(buffer[at + 8], 1);                // Flags: two logical processors
    EXPECT_EQ(buffer[at + 30], 1);               // GroupCount
  }
  length = kCoreRecordBufferSize;
  EXPECT_EQ(core_records_from_siblings({"0", "1", "2-3", "2-3"}, buffer, length, error),
            LookupCall::failed);
  EXPECT_NE(error, 0u);
}

}  // namespace
}  // namespace tavrik::test
