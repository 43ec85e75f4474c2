// The debug dump: a few operating-system facts, the APIC IDs of the survey
// and the raw CPUID levels.
#include <cstring>

#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

void write_version_line(const Facts& f, Output& out) {
  const OsVersionInfo& info = f.debug.dump.version;
  // The Linux build's version is the kernel's release.
  write_text(out, f.debug.kernel_version ? " Kernel version      : " : " Windows version     : ");
  write_decimal(out, info.major);
  write_text(out, ".");
  write_decimal(out, info.minor);
  write_text(out, ".");
  write_decimal(out, info.build & 0xFFFF);
  write_text(out, "; ");
  write_text(out, f.debug.wow64 ? "64-bit" : "32-bit");
  write_text(out, "; ");
  write_shown_bytes(out, info.service_pack, strnlen(info.service_pack, sizeof info.service_pack));
  write_text(out, kCrLf);
}

void write_apic_ids(const Facts& f, Output& out) {
  const std::vector<uint8_t>& ids = f.debug.apic_ids;
  write_text(out, " APIC-IDs            : ");
  const size_t count = ids.size() < kMaxApicIds ? ids.size() : kMaxApicIds;
  for (size_t i = 0; i < count; ++i) {
    write_hex_digit(out, static_cast<uint32_t>(ids[i] >> 4));
    write_hex_digit(out, ids[i]);
    write_text(out, "; ");
    // Eight to a line.
    if ((i + 1) % 8 == 0 && i + 1 < count) {
      write_text(out, "\r\n                     : ");
    }
  }
  write_text(out, kCrLf);
}

void write_rows(Output& out, const std::vector<DebugRow>& rows) {
  for (const DebugRow& row : rows) {
    write_text(out, "       ");
    write_hex_dword(out, row.level);
    for (uint32_t value : {row.regs.eax, row.regs.ebx, row.regs.ecx, row.regs.edx}) {
      write_text(out, "       ");
      write_hex_dword(out, value);
    }
    write_text(out, kCrLf);
  }
}

}  // namespace

void debug_dump(const Facts& f, Output& out) {
  write_text(out, "                                 Debug Mode!\r\n");
  write_version_line(f, out);

  write_text(out, " Basetimer frequency : ");
  write_decimal(out, f.debug.dump.counter_hz);
  write_text(out, " Hz\r\n");

  if (f.debug.group_line) {
    write_text(out, " CPU Group count     : ");
    write_decimal(out, f.debug.group_count);
    write_text(out, kCrLf);
  }

  write_apic_ids(f, out);
  write_text(out, kCrLf);
  write_text(out, "     CPUID Level:       EAX:           EBX:           ECX:           EDX:\r\n");
  write_rows(out, f.debug.dump.standard);
  write_text(out, kCrLf);
  write_rows(out, f.debug.dump.extended);
  if (f.debug.dump.has_centaur) {
    write_text(out, kCrLf);
    write_rows(out, f.debug.dump.centaur);
  }
}

}  // namespace tavrik
