// The debug dump's collector: the operating system's version and counter
// frequency, then the raw CPUID levels the dump shows.
#include "detect/collectors.h"

namespace tavrik {

namespace {

// One level with the further subleaves its vendor and number call for.
void read_level(Platform& p, const VendorRules& rules, uint32_t level,
                std::vector<DebugRow>& rows) {
  rows.push_back({level, p.cpuid(level, 0)});
  if (rules.intel_debug_subleaves && (level == 4 || level == 7 || level == 0xB)) {
    // Up to 15 more, until a subleaf without cache type or level bits.
    for (uint32_t sub = 1; sub <= 15; ++sub) {
      const CpuidRegs r = p.cpuid(level, sub);
      if ((r.eax & 0x1F) == 0 && (r.ebx & 0xFFFF) == 0) {
        break;
      }
      rows.push_back({level, r});
    }
  } else if (rules.amd_lines && level == 0x8000001D) {
    for (uint32_t sub = 1; sub <= 3; ++sub) {
      rows.push_back({level, p.cpuid(level, sub)});
    }
  }
}

}  // namespace

DebugDump collect_debug_dump(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;
  const VendorRules& rules = vendor_rules(s.vendor);
  DebugDump dump;
  p.get_version(dump.version);  // a failed query leaves the record zeroed
  if (!p.query_performance_frequency(dump.counter_hz)) {
    dump.counter_hz = 0;
  }

  // Standard levels 0 to 7 and 0xB (8 to 0xA are left out).
  read_level(p, rules, 0, dump.standard);
  for (uint32_t level = 1; level <= 0xB; ++level) {
    if (level == 8) {
      level = 0xB;
    }
    if (s.max_std_leaf < level) {
      break;
    }
    read_level(p, rules, level, dump.standard);
  }

  // Extended levels 0x80000000 to 0x80000008, 0x8000001D and 0x8000001E.
  read_level(p, rules, 0x80000000, dump.extended);
  for (uint32_t level = 0x80000001; (level & 0xFF) <= 0x1E; ++level) {
    if ((level & 0xFF) == 9) {
      level = 0x8000001D;
    }
    if (s.max_ext_leaf < level) {
      break;
    }
    read_level(p, rules, level, dump.extended);
  }

  dump.has_centaur = rules.centaur_levels;
  if (dump.has_centaur) {
    read_level(p, rules, 0xC0000000, dump.centaur);
    for (uint32_t level = 0xC0000001; level <= 0xC0000005; ++level) {
      if (s.max_centaur_leaf < level) {
        break;
      }
      read_level(p, rules, level, dump.centaur);
    }
  }
  return dump;
}

}  // namespace tavrik
