// The all-processor dump (/A): every processor's leaves as the program and
// the raw dump format walk them, and the system's answers as the replay
// tool's settings, collected without running detection.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "detect/clock.h"
#include "detect/collectors.h"
#include "detect/detect.h"
#include "detect/extended_facts.h"
#include "detect/hypervisor.h"
#include "platform/cpu_list.h"
#include "platform/possible_machine.h"
#include "platform/text_bytes.h"

namespace tavrik {

namespace {

using Leaves = std::map<std::pair<uint32_t, uint32_t>, CpuidRegs>;  // (leaf, subleaf), sorted

// Subleaves a walk reads at most (0 to 63), and leaves a range holds at most
// past its first: a highest leaf beyond that is not believed.
constexpr uint32_t kMaxSubleaves = 64;
constexpr uint32_t kMaxRangeLeaves = 0xFF;

// How the subleaves of a leaf go on after subleaf 0.
enum class Walk : uint8_t {
  to_type_zero,        // up to the first whose EAX bits 0-4 (the cache type) are 0
  to_level_type_zero,  // up to the first whose ECX bits 8-15 (the level type) are 0
  count_in_eax,        // 1 to the highest, which subleaf 0 gives in EAX
  bits_of_eax,         // each n from 1 to 31 whose bit is set in subleaf 0's EAX
  bits_of_ebx,         // ... in subleaf 0's EBX
  bits_of_edx,         // ... in subleaf 0's EDX
  xsave_components,    // 1, and each n from 2 to 63 set in subleaf 0 EDX:EAX or subleaf 1 EDX:ECX
  sgx_sections,        // 1, then from 2 up to the first whose EAX bits 0-3 are 0
  pconfig_targets,     // up to the first whose EAX bits 0-11 are 0
};

struct SubleafRule {
  uint32_t leaf;
  Walk walk;
};

// The leaves with subleaves, as `cpuid -r` walks them.
constexpr SubleafRule kSubleafRules[] = {
    {0x4, Walk::to_type_zero},
    {0x7, Walk::count_in_eax},
    {0xB, Walk::to_level_type_zero},
    {0xD, Walk::xsave_components},
    {0xF, Walk::bits_of_edx},
    {0x10, Walk::bits_of_ebx},
    {0x12, Walk::sgx_sections},
    {0x14, Walk::count_in_eax},
    {0x17, Walk::count_in_eax},
    {0x18, Walk::count_in_eax},
    {0x1B, Walk::pconfig_targets},
    {0x1D, Walk::count_in_eax},
    {0x1F, Walk::to_level_type_zero},
    {0x20, Walk::count_in_eax},
    {0x23, Walk::bits_of_eax},
    {0x24, Walk::count_in_eax},
    {0x8000001D, Walk::to_type_zero},
    {0x80000020, Walk::bits_of_ebx},
    {0x80000026, Walk::to_level_type_zero},
};

// The leaves of the processor the thread is on, as read.
class BlockReader {
 public:
  explicit BlockReader(Platform& platform) : platform_(platform) {}

  // A subleaf that two walks read is executed once.
  CpuidRegs read(uint32_t leaf, uint32_t subleaf) {
    const auto [it, added] = leaves_.try_emplace({leaf, subleaf});
    if (added) {
      it->second = platform_.cpuid(leaf, subleaf);
    }
    return it->second;
  }
  const Leaves& leaves() const { return leaves_; }

  // From subleaf `first` up to the first for which `last` holds (read too).
  template <typename Last>
  void read_until(uint32_t leaf, uint32_t first, Last last) {
    for (uint32_t sub = first; sub < kMaxSubleaves; ++sub) {
      if (last(read(leaf, sub))) {
        return;
      }
    }
  }
  // Each n from `first` to 63 whose bit is set in `bits`.
  void read_bits(uint32_t leaf, uint32_t first, uint64_t bits) {
    for (uint32_t n = first; n < kMaxSubleaves; ++n) {
      if (((bits >> n) & 1) != 0) {
        read(leaf, n);
      }
    }
  }

 private:
  Platform& platform_;
  Leaves leaves_;
};

void walk_subleaves(BlockReader& r, uint32_t leaf, Walk walk, const CpuidRegs& first) {
  switch (walk) {
    case Walk::to_type_zero:
      if ((first.eax & 0x1F) != 0) {
        r.read_until(leaf, 1, [](const CpuidRegs& x) { return (x.eax & 0x1F) == 0; });
      }
      break;
    case Walk::to_level_type_zero:
      if (((first.ecx >> 8) & 0xFF) != 0) {
        r.read_until(leaf, 1, [](const CpuidRegs& x) { return ((x.ecx >> 8) & 0xFF) == 0; });
      }
      break;
    case Walk::count_in_eax:
      for (uint32_t sub = 1; sub <= first.eax && sub < kMaxSubleaves; ++sub) {
        r.read(leaf, sub);
      }
      break;
    case Walk::bits_of_eax:
      r.read_bits(leaf, 1, first.eax & 0xFFFFFFFEu);
      break;
    case Walk::bits_of_ebx:
      r.read_bits(leaf, 1, first.ebx & 0xFFFFFFFEu);
      break;
    case Walk::bits_of_edx:
      r.read_bits(leaf, 1, first.edx & 0xFFFFFFFEu);
      break;
    case Walk::xsave_components: {
      const CpuidRegs second = r.read(leaf, 1);
      const uint64_t user = uint64_t{first.edx} << 32 | first.eax;
      const uint64_t supervisor = uint64_t{second.edx} << 32 | second.ecx;
      r.read_bits(leaf, 2, user | supervisor);
      break;
    }
    case Walk::sgx_sections:
      r.read(leaf, 1);
      r.read_until(leaf, 2, [](const CpuidRegs& x) { return (x.eax & 0xF) == 0; });
      break;
    case Walk::pconfig_targets:
      if ((first.eax & 0xFFF) != 0) {
        r.read_until(leaf, 1, [](const CpuidRegs& x) { return (x.eax & 0xFFF) == 0; });
      }
      break;
  }
}

// The subleaves that the program's own walks read beyond those: the debug
// dump's of leaves 4, 7 and 0xB (up to 15 more, to the first without type
// or level bits) and 1 to 3 of 0x8000001D, and subleaf 1 of 0xB, which the
// core count reads.
void read_program_subleaves(BlockReader& r, uint32_t leaf) {
  if (leaf == 4 || leaf == 7 || leaf == 0xB) {
    for (uint32_t sub = 1; sub <= 15; ++sub) {
      const CpuidRegs x = r.read(leaf, sub);
      if ((x.eax & 0x1F) == 0 && (x.ebx & 0xFFFF) == 0) {
        break;
      }
    }
  }
  if (leaf == 0xB) {
    r.read(leaf, 1);
  }
  if (leaf == 0x8000001D) {
    for (uint32_t sub = 1; sub <= 3; ++sub) {
      r.read(leaf, sub);
    }
  }
}

void read_leaf(BlockReader& r, uint32_t leaf) {
  const CpuidRegs first = r.read(leaf, 0);
  for (const SubleafRule& rule : kSubleafRules) {
    if (rule.leaf == leaf) {
      walk_subleaves(r, leaf, rule.walk, first);
    }
  }
  read_program_subleaves(r, leaf);
}

// The highest leaf of each range, of one block or (the most of them) of
// every block; 0 for a range the processor does not have.
struct Highest {
  uint32_t standard = 0;
  uint32_t extended = 0;
  uint32_t centaur = 0;
  uint32_t hypervisor = 0;
  bool has_hypervisor = false;  // leaf 1 says a hypervisor is present

  void take_most(const Highest& other) {
    standard = std::max(standard, other.standard);
    extended = std::max(extended, other.extended);
    centaur = std::max(centaur, other.centaur);
    hypervisor = std::max(hypervisor, other.hypervisor);
    has_hypervisor = has_hypervisor || other.has_hypervisor;
  }
  bool reaches(const Highest& other) const {
    return standard >= other.standard && extended >= other.extended && centaur >= other.centaur &&
           hypervisor >= other.hypervisor && (has_hypervisor || !other.has_hypervisor);
  }
};

// A range: its first leaf gives the highest, and `floor`, where it is
// higher, another block's. A highest below the first leaf reads the first
// alone; one too far past it reads kMaxRangeLeaves. Returns the range's
// highest as the processor gives it (0 for none).
uint32_t read_range(BlockReader& r, uint32_t base, uint32_t floor) {
  const uint32_t own = r.read(base, 0).eax;
  const uint32_t highest = std::max(own >= base ? own : 0, floor);
  if (highest < base) {
    return 0;
  }
  const uint32_t last = highest - base > kMaxRangeLeaves ? base + kMaxRangeLeaves : highest;
  for (uint32_t leaf = base; leaf <= last; ++leaf) {
    read_leaf(r, leaf);
  }
  return own >= base ? own : 0;
}

// Leaves that the program's steps read whatever the highest leaf says, by
// the vendor's rules and the signature (a superset of the steps' own
// conditions): the Intel cache rules' descriptor walk of leaf 2 from family
// 6 on, the Intel refinement's leaves 5 and 6 (Core 2 and later), the AMD
// refinement's 0x80000007 (the K7 from model 8) and 0x80000008 (families
// 10h to 17h), the AMD core count's 0x8000001D (family 17h on).
struct PastHighestLeaf {
  uint32_t leaf;
  bool (*read_by)(const VendorRules& rules, uint32_t sign);
};

bool intel_descriptor_leaf(const VendorRules& rules, uint32_t sign) {
  return rules.caches == CacheRules::intel && short_signature(sign) >= 0x600;
}

bool intel_refinement_leaf(const VendorRules& rules, uint32_t sign) {
  return rules.refinement == RefineRules::intel && ((sign >> 8) & 0xF) == 6 &&
         masked_signature_no_stepping(sign) >= 0x6F0;
}

bool amd_k7_power_leaf(const VendorRules& rules, uint32_t sign) {
  return rules.refinement == RefineRules::amd && (sign & 0xFFFF) >= 0x680 &&
         (sign & 0xFFFF) <= 0x6AF;
}

bool amd_core_count_leaf(const VendorRules& rules, uint32_t sign) {
  return rules.refinement == RefineRules::amd && masked_signature(sign) >= 0x100F00 &&
         masked_signature(sign) < 0x900F00;
}

bool amd_cache_topology_leaf(const VendorRules& rules, uint32_t sign) {
  return rules.counts == CountRules::amd && masked_signature(sign) >= 0x800F00;
}

constexpr PastHighestLeaf kPastHighestLeaves[] = {
    {0x2, intel_descriptor_leaf},      {0x5, intel_refinement_leaf},
    {0x6, intel_refinement_leaf},      {0x80000007, amd_k7_power_leaf},
    {0x80000008, amd_core_count_leaf}, {0x8000001D, amd_cache_topology_leaf},
};

// Every leaf of the processor the thread is on: the standard, hypervisor
// (when leaf 1 says one is present: each base the hypervisor facts read),
// extended and Centaur ranges, each up to its highest or `floor`'s, where
// higher: the steps that run after the survey read the leaves the first
// processor's highest allow on the processor they run on. Leaf 1, which
// the program reads whatever leaf 0 says, the bases of the extended and
// Centaur ranges, and the leaves of kPastHighestLeaves are read whatever
// their highest. `own` receives the highest leaves as the processor gives
// them.
Leaves read_block(Platform& platform, const Highest& floor, Highest& own) {
  BlockReader r(platform);
  own.standard = read_range(r, 0, floor.standard);
  const CpuidRegs leaf1 = r.read(1, 0);
  own.has_hypervisor = bit_set(leaf1, flag::kHypervisor);
  if (own.has_hypervisor || floor.has_hypervisor) {
    own.hypervisor = read_range(r, kFirstHypervisorBase, floor.hypervisor);
    // The further bases, each while the one before it holds a range.
    for (uint32_t base = kFirstHypervisorBase;
         base < kLastHypervisorBase && base_holds_range(base, r.read(base, 0).eax);
         base += kHypervisorBaseStep) {
      read_range(r, base + kHypervisorBaseStep, 0);
    }
  }
  own.extended = read_range(r, 0x80000000, floor.extended);
  own.centaur = read_range(r, 0xC0000000, floor.centaur);
  const VendorRules& rules = vendor_rules(vendor_of_text(vendor_text(r.read(0, 0)).data()));
  for (const PastHighestLeaf& row : kPastHighestLeaves) {
    if (row.read_by(rules, leaf1.eax)) {
      r.read(row.leaf, 0);
    }
  }
  return r.leaves();
}

// The service-pack text as the setting takes it: printable ASCII, a space
// and the percent sign written %20 and %25; any other byte becomes "?".
std::string encoded_service_pack(const OsVersionInfo& info) {
  std::string text;
  for (size_t i = 0; i + 1 < sizeof info.service_pack && info.service_pack[i] != '\0'; ++i) {
    const char c = info.service_pack[i];
    if (c == ' ') {
      text += "%20";
    } else if (c == '%') {
      text += "%25";
    } else {
      text += c > 0x20 && c <= 0x7E ? c : '?';
    }
  }
  return text;
}

using Settings = std::vector<std::string>;

// The operating system's answers that every form reads, as settings.
void add_system_settings(RunContext& ctx, Settings& settings) {
  Platform& p = ctx.platform;
  ProcessorState& s = ctx.state;
  // The Linux build's dumps say so; the Windows program's system is the
  // replay's default.
  if (p.os_family() == OsFamily::linux_build) {
    settings.push_back("--system=linux");
  }
  OsVersionInfo info;  // zeroed: a failed query reads as version 0.0.0
  p.get_version(info);
  settings.push_back("--os=" + std::to_string(info.major & 0xFFFF) + "." +
                     std::to_string(info.minor & 0xFFFF) + "." + std::to_string(info.build));
  settings.push_back("--service-pack=" + encoded_service_pack(info));
  // The WOW64 answer and the thread count as the detection takes them.
  probe_os(ctx);
  count_threads(ctx);
  settings.push_back("--wow64=" + std::to_string(s.is_wow64 == 1 ? 1 : 0));
  settings.push_back("--threads=" + std::to_string(s.threads == 0 ? 1 : s.threads));
  uint32_t groups = 0;
  if (p.active_processor_group_count(groups) != LookupCall::ok || (groups & 0xFFFF) == 0) {
    groups = 1;
  }
  settings.push_back("--groups=" + std::to_string(groups & 0xFFFF));
}

// The vendor that a block's leaf 0 names.
VendorId block_vendor(const Leaves& leaves) {
  const auto leaf0 = leaves.find({0, 0});
  if (leaf0 == leaves.end()) {
    return VendorId::unknown;
  }
  return vendor_of_text(vendor_text(leaf0->second).data());
}

// Whether the program looks for the dual-processor AMD chipset on this
// processor: where AMD's product-class rules refine a family-6 processor
// (the K7), by its leaves 0 and 1.
bool reads_athlon_mp_chipset(const Leaves& leaves) {
  const auto leaf1 = leaves.find({1, 0});
  return leaf1 != leaves.end() &&
         vendor_rules(block_vendor(leaves)).refinement == RefineRules::amd &&
         ((leaf1->second.eax >> 8) & 0xF) == 6;
}

// The counter and the registry, after the affinity mask; the counter's
// frequency as written, 0 for none. The chipset's keys are opened only where
// the program opens them.
uint64_t add_timer_and_registry_settings(Platform& p, bool athlon_mp_keys, Settings& settings) {
  // A failed query, or a frequency no counter has, is left to the default.
  uint64_t frequency = 0;
  if (!p.query_performance_frequency(frequency) || frequency < kMinCounterHz ||
      frequency > kMaxCounterHz) {
    frequency = 0;
  } else {
    settings.push_back("--counter-hz=" + std::to_string(frequency));
  }
  uint32_t mhz = 0;
  settings.push_back("--registry-mhz=" + (p.registry_dword(kProcessorKey, kMhzValue, mhz)
                                              ? std::to_string(mhz)
                                              : std::string("none")));
  if (athlon_mp_keys &&
      (p.registry_key_opens(kAthlonMpKey1) || p.registry_key_opens(kAthlonMpKey2))) {
    settings.push_back("--athlon-mp-chipset");
  }
  return frequency;
}

// Whether a clock of `khz` is one the replay takes beside the counter
// written (`counter_hz`): within the range of clocks, and within the
// counter's tenth of a MHz where the counter runs at the clock.
bool clock_fits(uint64_t khz, uint64_t counter_hz) {
  return khz >= kMinClockKhz && khz <= kMaxClockKhz &&
         (counter_hz < kClockCounterHz || khz / 100 == counter_hz / 100000);
}

// The clock as --clock-mhz: one measurement, retried within the run's
// attempts as the clock report's, written as the middle of the measured
// tenth, so that the replay's measurement, over a counter interval that is
// not exactly 1/20 s, falls in the same tenth. Where it gives no value (all
// its attempts interrupted on a busy machine, say), the rate the operating
// system states, as it states it. Nothing where neither fits the counter
// written (`counter_hz`): the replay then takes the counter's rate.
DumpClock add_clock_setting(RunContext& ctx, uint64_t counter_hz, Settings& settings) {
  ProcessorState clock_state;
  RunContext clock_ctx{clock_state, OptionFlags{}, ctx.platform};
  DumpClock clock;
  clock.measured = true;
  clock.outcome = measure_clock_speed(clock_ctx);
  const uint64_t khz =
      uint64_t{clock_state.speed_mhz} * 1000 + uint64_t{clock_state.speed_tenths} * 100 + 50;
  if (clock_state.speed_mhz != 0 && clock_fits(khz, counter_hz)) {
    clock.has_value = true;
    settings.push_back("--clock-mhz=" + std::to_string(clock_state.speed_mhz) + "." +
                       std::to_string(clock_state.speed_tenths) + "5");
    return clock;
  }
  const StatedClock stated = ctx.platform.stated_clock();
  if (stated.from != StatedRate::none && clock_fits(stated.khz, counter_hz)) {
    clock.stated = stated.from;
    std::string decimals = std::to_string(stated.khz % 1000);
    decimals.insert(0, 3 - decimals.size(), '0');
    while (!decimals.empty() && decimals.back() == '0') {
      decimals.pop_back();
    }
    settings.push_back("--clock-mhz=" + std::to_string(stated.khz / 1000) +
                       (decimals.empty() ? "" : "." + decimals));
  }
  return clock;
}

// XCR0, where the operating system has enabled XSAVE (the first block's
// leaf 1 says so: the replay holds the setting against that block), and
// the microcode revision and the frequencies of the first block's
// processor, `first`, where the operating system states them, as a report
// reads them from the first processor the survey visits. XCR0 is the operating system's, the same
// on every processor; it is read where the thread is.
void add_state_settings(Platform& p, const Leaves& first_block, uint32_t first,
                        Settings& settings) {
  const auto leaf1 = first_block.find({1, 0});
  if (leaf1 != first_block.end() && (leaf1->second.ecx & (1u << 27)) != 0) {
    // Only a value an operating system can set: the replay holds it to the
    // block's leaf 0xD.
    const auto leaf0 = first_block.find({0, 0});
    const auto xsave = first_block.find({0xD, 0});
    const uint64_t listed =
        xsave == first_block.end() || leaf0 == first_block.end() || leaf0->second.eax < 0xD
            ? 0
            : uint64_t{xsave->second.edx} << 32 | xsave->second.eax;
    const uint64_t xcr0 = p.xgetbv(0);
    if (possible_xcr0(xcr0, listed)) {
      settings.push_back("--xcr0=" + hex_text(xcr0, 16));
    }
  }
  uint32_t revision = 0;
  if (microcode_revision_of(p.microcode_revision(first), block_vendor(first_block), revision)) {
    settings.push_back("--microcode=" + hex_text(revision, 8));
  }
  const FrequencyAnswer frequencies = p.processor_frequencies(first);
  if (frequencies.base_mhz != 0) {
    settings.push_back("--base-mhz=" + std::to_string(frequencies.base_mhz));
  }
  if (frequencies.max_mhz != 0) {
    settings.push_back("--max-mhz=" + std::to_string(frequencies.max_mhz));
  }
}

}  // namespace

AllProcessorDump collect_all_processor_dump(RunContext& ctx) {
  Platform& p = ctx.platform;
  AllProcessorDump all;
  CpuidDump& dump = all.dump;
  if (!p.cpuid_supported()) {
    // No leaves to read and no time-stamp counter to time.
    dump.settings.push_back("--no-cpuid");
    add_system_settings(ctx, dump.settings);
    add_timer_and_registry_settings(p, false, dump.settings);
    return all;
  }
  add_system_settings(ctx, dump.settings);

  // Every processor the process may run on, lowest first; one the thread
  // cannot be bound to is left out. Without any, the one it is on.
  std::vector<uint32_t> allowed(p.allowed_processors(nullptr, 0));
  const uint32_t listed =
      p.allowed_processors(allowed.data(), static_cast<uint32_t>(allowed.size()));
  allowed.resize(listed < allowed.size() ? listed : allowed.size());
  uint32_t first = 0;             // the first block's processor
  std::vector<uint32_t> numbers;  // each block's processor
  std::vector<Highest> own;       // each block's highest leaves
  Highest most;                   // the most of them
  for (const uint32_t number : allowed) {
    if (!p.bind_thread_to_processor(number)) {
      continue;
    }
    p.yield();  // lets the thread move to the processor
    first = dump.processors.empty() ? number : first;
    own.emplace_back();
    dump.processors.push_back({read_block(p, {}, own.back())});
    numbers.push_back(number);
    most.take_most(own.back());
  }
  if (dump.processors.empty()) {
    Highest unused;
    dump.processors.push_back({read_block(p, {}, unused)});
  }
  // A processor whose highest leaves are below another's is read again up
  // to those (the program, started on the other, reads them there), and
  // the thread ends on the last processor, as the survey leaves it.
  bool read_again = false;
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (!own[i].reaches(most) && p.bind_thread_to_processor(numbers[i])) {
      p.yield();
      Highest again;
      dump.processors[i] = {read_block(p, most, again)};
      read_again = true;
    }
  }
  if (read_again && p.bind_thread_to_processor(numbers.back())) {
    p.yield();
  }
  const Leaves& first_block = dump.processors.front().leaves;
  const Leaves& last_block = dump.processors.back().leaves;

  // The blocks are the processors of the affinity: the Windows program's
  // mask (at most 32 of them), or the Linux build's set.
  const size_t blocks = dump.processors.size();
  if (p.os_family() == OsFamily::linux_build) {
    std::vector<uint32_t> block_numbers(blocks);
    for (uint32_t i = 0; i < blocks; ++i) {
      block_numbers[i] = i;
    }
    dump.settings.push_back("--cpus=" + format_cpu_list(block_numbers));
  } else {
    const uint64_t mask = blocks >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << blocks) - 1;
    std::string hex;
    for (uint64_t rest = mask; rest != 0; rest >>= 4) {
      hex.insert(hex.begin(), hex_char(rest));
    }
    dump.settings.push_back("--affinity=" + hex);
  }
  const uint64_t counter_hz =
      add_timer_and_registry_settings(p, reads_athlon_mp_chipset(first_block), dump.settings);
  const auto leaf1 = last_block.find({1, 0});
  if (leaf1 != last_block.end() && bit_set(leaf1->second, flag::kTsc)) {
    all.clock = add_clock_setting(ctx, counter_hz, dump.settings);
  }
  add_state_settings(p, first_block, first, dump.settings);
  return all;
}

}  // namespace tavrik
