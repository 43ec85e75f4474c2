// The operating-system probe: Windows version and WOW64.
#include "detect/detect.h"

namespace tavrik {

void probe_os(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;

  s.os_family = p.os_family();
  OsVersionInfo info;  // zeroed, so a failed query gives version 0
  p.get_version(info);
  s.os_version = static_cast<uint16_t>(((info.major & 0xFF) << 8) | (info.minor & 0xFF));

  // IsWow64Process exists from Windows XP (5.1) on.
  if (s.os_version < 0x0501) {
    return;
  }
  if (!p.kernel32_present()) {
    return;
  }
  uint32_t wow64 = s.is_wow64;
  if (p.is_wow64_process(wow64) != LookupCall::missing) {
    s.is_wow64 = wow64;
  }
}

}  // namespace tavrik
