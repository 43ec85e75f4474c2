// Any bytes given to the dump parser give a clear error or a machine.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/simulated/cpuid_dump.h"
#include "platform/simulated/simulated_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrik::CpuidDump dump;
  tavrik::DumpError error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (tavrik::parse_cpuid_dump(text, dump, error)) {
    // Only a dump of a machine without CPUID may hold no processor.
    if (dump.processors.empty() && dump.settings_line == 0) {
      __builtin_trap();
    }
    tavrik::SimulatedPlatform platform(std::move(dump), tavrik::MachineFacts{});
    platform.cpuid(0, 0);
  } else if (error.message.empty()) {
    __builtin_trap();
  }
  return 0;
}
