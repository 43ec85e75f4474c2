// The last detection step: the L1, L2 and L3 lines that every form writes,
// settled from the cache sizes, the counts and what the survey saw.
#include "detect/detect.h"
#include "platform/bit_width.h"

namespace tavrik {

namespace {

bool is_determined(uint32_t kb) {
  return kb != kCacheNone && kb != kCacheUnknown;
}

CacheLine one_size(uint32_t count, uint32_t kb) {
  CacheLine line;
  line.size = CacheSize::sized;
  line.counted = count != 0;
  line.groups = {{count, kb}};
  return line;
}

CacheLine groups_line(const CacheGroups& groups) {
  CacheLine line;
  line.size = CacheSize::sized;
  line.counted = true;
  line.groups = groups;
  return line;
}

// An L2 or L3 size of the record: "None", "Unknown", or the size in KB with
// `count` in front of it (0 for none).
CacheLine recorded_size(uint32_t kb, uint32_t count) {
  CacheLine line;
  if (kb == kCacheNone) {
    line.size = CacheSize::none;
  } else if (kb == kCacheUnknown) {
    line.size = CacheSize::unknown;
  } else {
    line = one_size(count, kb);
  }
  return line;
}

// The vendor's L2 count by the core count, where the survey did not count
// the package's caches.
uint32_t l2_count_by_rule(const ProcessorState& s) {
  const uint32_t cores = s.cores;
  const uint32_t sign = family_and_model(s);
  uint32_t count = cores;
  switch (vendor_rules(s.vendor).l2_count) {
    case L2CountRule::per_core:
      break;
    case L2CountRule::intel_pairs:
      // The generations whose cores share an L2 in pairs.
      if (sign < 0x700 || (sign >= 0x1000 && sign < 0x106A0) ||
          (sign >= 0x106D0 && sign < 0x106E0)) {
        count = cores >> 1;
      }
      break;
    case L2CountRule::amd_modules:
      if (sign >= 0x600F00 && sign < 0x700F00) {
        count = cores >> 1;  // modules of two cores
      } else if (sign >= 0x700F00 && sign < 0x800F00) {
        count = cores >> 2;  // four cores on one L2
      }
      break;
    case L2CountRule::leaf4_sharing:
      // Where leaf 4 tells how many logical processors share one L2: the
      // package's logical processors over that number.
      if (s.l2_sharing != 0) {
        const uint32_t per_core = s.threads_per_core == 0 ? 1 : s.threads_per_core;
        const uint64_t logical = uint64_t{cores} * per_core;
        count = static_cast<uint32_t>(logical >> ceil_log2(s.l2_sharing));
      }
      break;
  }
  return count;
}

// Where the sum of the L3 caches that a complete survey saw in the package
// stands for the size of the L3 rule.
bool package_l3_stands(const ProcessorState& s) {
  if (s.package.l3_caches == 0) {
    return false;
  }
  switch (vendor_rules(s.vendor).package_l3) {
    case PackageL3Rule::never:
      return false;
    case PackageL3Rule::where_known:
      return is_determined(s.l3_kb);
    case PackageL3Rule::amd_where_smaller:
      return masked_signature(s) >= 0x800F00 &&
             (s.l3_kb == kCacheNone || (is_determined(s.l3_kb) && s.package.l3_kb < s.l3_kb));
  }
  return false;
}

}  // namespace

void settle_cache_lines(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  // The caches a complete survey saw in the package, where it saw them.
  const uint32_t count = s.package.l2_caches != 0 ? s.package.l2_caches : l2_count_by_rule(s);
  s.l2_instances = count == 0 ? 1 : count;

  if (s.l1_kb == 0) {
    s.l1_line = {};
  } else if (!s.survey.l1_groups.empty()) {
    s.l1_line = groups_line(s.survey.l1_groups);
  } else {
    s.l1_line = one_size(s.cores >= 2 ? s.cores : 0, s.l1_kb);
  }

  if (is_determined(s.l2_kb) && !s.survey.l2_groups.empty()) {
    s.l2_line = groups_line(s.survey.l2_groups);
  } else {
    s.l2_line = recorded_size(s.l2_kb, is_determined(s.l2_kb) && s.cores >= 2 ? s.l2_instances : 0);
  }

  if (s.survey.l3_caches != 0) {
    // The sum of every distinct L3 of a machine whose cores differ, also
    // where the processor the record is bound to reaches none of them.
    s.l3_line = one_size(0, s.survey.l3_total_kb);
  } else if (package_l3_stands(s)) {
    s.l3_line = one_size(0, s.package.l3_kb);
  } else {
    s.l3_line = recorded_size(s.l3_kb, 0);
  }
  // No L3 line without a known L2, nor before the signatures that have one.
  s.l3_line_shown = is_determined(s.l2_kb) && masked_signature(s) >= 0x6E0;
}

}  // namespace tavrik
