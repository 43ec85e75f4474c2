// The all-processor dump (/A): what the collector read, in the raw dump
// format that the replay tool reads.
#include <string>

#include "core/console.h"
#include "detect/collectors.h"
#include "platform/cpuid_dump.h"
#include "report/report.h"

namespace tavrik {

void write_all_processor_dump(RunContext& ctx, const char* release_version) {
  const CpuidDump dump = collect_all_processor_dump(ctx);
  const std::string text = format_cpuid_dump(
      dump, std::string("tavrik32 ") + release_version +
                " /A: the CPUID leaves of every processor it may run on; replay with "
                "tavrik32-replay FILE [OPTION...]");
  write_bytes(ctx, text.data(), text.size());
}

}  // namespace tavrik
