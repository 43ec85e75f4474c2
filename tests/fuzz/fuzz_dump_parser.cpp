// Any bytes given to the dump parser give a clear error or a machine; and an
// ASCII input saved as UTF-16 (either byte order) or as UTF-8 with its
// byte-order mark gives the same result as the input itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/cpuid_dump.h"
#include "platform/simulated/simulated_platform.h"

namespace {

struct Parsed {
  bool ok;
  tavrik::CpuidDump dump;
  tavrik::DumpError error;
};

Parsed parse(const std::string& bytes) {
  Parsed parsed;
  parsed.ok = tavrik::parse_cpuid_dump(bytes, parsed.dump, parsed.error);
  return parsed;
}

bool same_leaves(const tavrik::CpuidDump& a, const tavrik::CpuidDump& b) {
  if (a.processors.size() != b.processors.size()) {
    return false;
  }
  for (size_t i = 0; i < a.processors.size(); ++i) {
    const auto& x = a.processors[i].leaves;
    const auto& y = b.processors[i].leaves;
    if (x.size() != y.size()) {
      return false;
    }
    for (auto p = x.begin(), q = y.begin(); p != x.end(); ++p, ++q) {
      if (p->first != q->first || p->second.eax != q->second.eax ||
          p->second.ebx != q->second.ebx || p->second.ecx != q->second.ecx ||
          p->second.edx != q->second.edx) {
        return false;
      }
    }
  }
  return true;
}

bool same_result(const Parsed& a, const Parsed& b) {
  if (a.ok != b.ok) {
    return false;
  }
  if (!a.ok) {
    return a.error.line == b.error.line && a.error.message == b.error.message;
  }
  return a.dump.settings == b.dump.settings && a.dump.settings_line == b.dump.settings_line &&
         same_leaves(a.dump, b.dump);
}

// ASCII without NUL: the text that every encoding holds alike.
bool plain_ascii(const std::string& text) {
  for (char c : text) {
    if (c == '\0' || static_cast<unsigned char>(c) > 0x7F) {
      return false;
    }
  }
  return true;
}

std::string utf16(const std::string& ascii, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char c : ascii) {
    bytes += big_endian ? '\0' : c;
    bytes += big_endian ? c : '\0';
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Parsed parsed = parse(text);
  if (parsed.ok) {
    // Only a dump of a machine without CPUID may hold no processor.
    if (parsed.dump.processors.empty() && parsed.dump.settings_line == 0) {
      __builtin_trap();
    }
    tavrik::SimulatedPlatform platform(parsed.dump, tavrik::MachineFacts{});
    platform.cpuid(0, 0);
  } else if (parsed.error.message.empty()) {
    __builtin_trap();
  }
  if (plain_ascii(text)) {
    for (const std::string& saved :
         {utf16(text, false), utf16(text, true), "\xEF\xBB\xBF" + text}) {
      if (!same_result(parsed, parse(saved))) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
