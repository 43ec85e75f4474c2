// The whole program on a machine whose every answer comes from the input: it
// must end normally (no crash, no sanitizer finding), and an XML document
// must be well formed.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "control/startup.h"
#include "fuzz_platform.h"
#include "xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavrik::fuzz::FuzzPlatform platform(data, size);
  tavrik::run_program(platform);
  const std::string& out = platform.output();
  if (out.rfind("<?xml", 0) == 0) {
    const std::string fault = tavrik::fuzz::xml_fault(out);
    if (!fault.empty()) {
      std::fprintf(stderr, "options [%s]: %s\n%s\n", platform.options().c_str(), fault.c_str(),
                   out.c_str());
      __builtin_trap();
    }
  }
  return 0;
}
