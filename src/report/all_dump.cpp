// The all-processor dump (/A): what the collector read, in the raw dump
// format that the replay tool reads.
#include <string>

#include "report/report.h"

namespace tavrik {

void write_all_processor_dump(const Facts& facts, Output& out, const char* release_version) {
  const std::string text = format_cpuid_dump(
      facts.all_dump, std::string("tavrik32 ") + release_version +
                          " /A: the CPUID leaves of every processor it may run on; replay with "
                          "tavrik32-replay FILE [OPTION...]");
  write_bytes(out, text.data(), text.size());
}

}  // namespace tavrik
