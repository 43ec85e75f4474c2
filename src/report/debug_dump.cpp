// The debug dump: a few operating-system facts, the APIC IDs of the survey
// and the raw CPUID levels.
#include <cstring>

#include "core/console.h"
#include "report/report.h"

namespace tavrik {

namespace {

void write_version_line(RunContext& ctx) {
  OsVersionInfo info;
  ctx.platform.get_version(info);  // a failed query leaves the record zeroed
  write_text(ctx, " Windows version     : ");
  write_decimal(ctx, info.major);
  write_text(ctx, ".");
  write_decimal(ctx, info.minor);
  write_text(ctx, ".");
  write_decimal(ctx, info.build & 0xFFFF);
  write_text(ctx, "; ");
  write_text(ctx, ctx.state.is_wow64 == 1 ? "64-bit" : "32-bit");
  write_text(ctx, "; ");
  write_bytes(ctx, info.service_pack, strnlen(info.service_pack, sizeof info.service_pack));
  write_text(ctx, kCrLf);
}

void write_apic_ids(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, " APIC-IDs            : ");
  const int count = s.apic_count < kMaxApicIds ? s.apic_count : kMaxApicIds;
  for (int i = 0; i < count; ++i) {
    write_hex_digit(ctx, static_cast<uint32_t>(s.apic_ids[static_cast<size_t>(i)] >> 4));
    write_hex_digit(ctx, s.apic_ids[static_cast<size_t>(i)]);
    write_text(ctx, "; ");
    // Eight to a line.
    if ((i + 1) % 8 == 0 && i + 1 < count) {
      write_text(ctx, "\r\n                     : ");
    }
  }
  write_text(ctx, kCrLf);
}

void write_row(RunContext& ctx, uint32_t level, const CpuidRegs& r) {
  write_text(ctx, "       ");
  write_hex_dword(ctx, level);
  for (uint32_t value : {r.eax, r.ebx, r.ecx, r.edx}) {
    write_text(ctx, "       ");
    write_hex_dword(ctx, value);
  }
  write_text(ctx, kCrLf);
}

// One level with the further subleaves its vendor and number call for. The
// subleaf is not shown: its rows repeat the level number.
void write_level(RunContext& ctx, uint32_t level) {
  Platform& p = ctx.platform;
  write_row(ctx, level, p.cpuid(level, 0));
  const VendorRules& rules = vendor_rules(ctx.state.vendor);
  if (rules.intel_debug_subleaves && (level == 4 || level == 7 || level == 0xB)) {
    // Up to 15 more, until a subleaf without cache type or level bits.
    for (uint32_t sub = 1; sub <= 15; ++sub) {
      const CpuidRegs r = p.cpuid(level, sub);
      if ((r.eax & 0x1F) == 0 && (r.ebx & 0xFFFF) == 0) {
        break;
      }
      write_row(ctx, level, r);
    }
  } else if (rules.amd_lines && level == 0x8000001D) {
    for (uint32_t sub = 1; sub <= 3; ++sub) {
      write_row(ctx, level, p.cpuid(level, sub));
    }
  }
}

}  // namespace

void debug_dump(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, "                                 Debug Mode!\r\n");
  write_version_line(ctx);

  uint64_t frequency = 0;
  if (!ctx.platform.query_performance_frequency(frequency)) {
    frequency = 0;
  }
  write_text(ctx, " Basetimer frequency : ");
  write_decimal(ctx, frequency);
  write_text(ctx, " Hz\r\n");

  if (s.os_version >= 0x601 && s.is_wow64 == 1) {
    write_text(ctx, " CPU Group count     : ");
    write_decimal(ctx, s.group_count);
    write_text(ctx, kCrLf);
  }

  write_apic_ids(ctx);
  write_text(ctx, kCrLf);
  write_text(ctx, "     CPUID Level:       EAX:           EBX:           ECX:           EDX:\r\n");

  // Standard levels 0 to 7 and 0xB (8 to 0xA are left out).
  write_level(ctx, 0);
  for (uint32_t level = 1; level <= 0xB; ++level) {
    if (level == 8) {
      level = 0xB;
    }
    if (s.max_std_leaf < level) {
      break;
    }
    write_level(ctx, level);
  }
  write_text(ctx, kCrLf);

  // Extended levels 0x80000000 to 0x80000008, 0x8000001D and 0x8000001E.
  write_level(ctx, 0x80000000);
  for (uint32_t level = 0x80000001; (level & 0xFF) <= 0x1E; ++level) {
    if ((level & 0xFF) == 9) {
      level = 0x8000001D;
    }
    if (s.max_ext_leaf < level) {
      break;
    }
    write_level(ctx, level);
  }

  if (vendor_rules(s.vendor).centaur_levels) {
    write_text(ctx, kCrLf);
    write_level(ctx, 0xC0000000);
    for (uint32_t level = 0xC0000001; level <= 0xC0000005; ++level) {
      if (s.max_centaur_leaf < level) {
        break;
      }
      write_level(ctx, level);
    }
  }
}

}  // namespace tavrik
