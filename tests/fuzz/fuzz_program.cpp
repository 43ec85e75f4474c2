// The whole program on a machine whose every answer comes from the input: it
// must end normally (no crash, no sanitizer finding), an XML document must
// be well formed, and an /A dump must be one the replay tool takes, settings
// line and all. Where standard output fails (as the input's last bytes
// say), the run writes nothing after the failure and exits with 1, with one
// message on standard error for a refused write and none for a closed
// output; a run whose output was written whole exits with 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "control/startup.h"
#include "fuzz_platform.h"
#include "platform/cpuid_dump.h"
#include "platform/simulated/replay_settings.h"
#include "xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrik::fuzz::FuzzPlatform platform(data, size);
  const int code = tavrik::run_program(platform);
  const std::string& out = platform.output();
  if (platform.output_failed()) {
    const bool told = platform.failure().result == tavrik::WriteResult::failed;
    // The message ends as the system ends a line.
    const char* line_end = platform.os_family() == tavrik::OsFamily::linux_build ? "\n" : "\r\n";
    const std::string message =
        told ? std::string("tavrik32: cannot write to standard output: No space left on device") +
                   line_end
             : "";
    if (code != tavrik::kExitOutputLost || platform.errors() != message) {
      std::fprintf(stderr, "options [%s]: exit code %d after a failed write, stderr [%s]\n",
                   platform.options().c_str(), code, platform.errors().c_str());
      __builtin_trap();
    }
    return 0;  // the output is cut short: no document to check
  }
  if (code != 0 || !platform.errors().empty()) {
    std::fprintf(stderr, "options [%s]: exit code %d, stderr [%s]\n", platform.options().c_str(),
                 code, platform.errors().c_str());
    __builtin_trap();
  }
  if (out.rfind("<?xml", 0) == 0) {
    const std::string fault = tavrik::fuzz::xml_fault(out);
    if (!fault.empty()) {
      std::fprintf(stderr, "options [%s]: %s\n%s\n", platform.options().c_str(), fault.c_str(),
                   out.c_str());
      __builtin_trap();
    }
  }
  if (out.rfind("# tavrik32 ", 0) == 0) {
    tavrik::CpuidDump dump;
    tavrik::DumpError error;
    tavrik::MachineFacts facts;
    if (!tavrik::parse_cpuid_dump(out, dump, error) ||
        !tavrik::dump_machine_facts(dump, {}, facts, error)) {
      std::fprintf(stderr, "options [%s]: line %zu: %s\n%s\n", platform.options().c_str(),
                   error.line, error.message.c_str(), out.substr(0, 2000).c_str());
      __builtin_trap();
    }
  }
  return 0;
}
