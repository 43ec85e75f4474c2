// Any bytes given to the dump parser give a clear error or a machine; an
// ASCII input saved as UTF-16 (either byte order) or as UTF-8 with its
// byte-order mark gives the same result as the input itself; read in pieces
// (of sizes the input chooses), as the replay tool reads a file, it gives
// the same result as read whole; and a dump that ends in a register value,
// cut within that value, is refused.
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

// The reader fed in pieces of 1 to 64 bytes, each size taken from the
// input's bytes in turn.
Parsed parse_in_pieces(const std::string& bytes) {
  Parsed parsed;
  tavrik::DumpReader reader;
  bool ok = true;
  size_t at = 0;
  for (size_t i = 0; ok && at < bytes.size(); ++i) {
    const size_t piece = 1 + static_cast<unsigned char>(bytes[i % bytes.size()]) % 64;
    const size_t n = piece < bytes.size() - at ? piece : bytes.size() - at;
    ok = reader.add(bytes.data() + at, n);
    at += n;
  }
  parsed.ok = ok && reader.finish(parsed.dump);
  if (!parsed.ok) {
    parsed.error = reader.error();
  }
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
  if (!same_result(parsed, parse_in_pieces(text))) {
    __builtin_trap();
  }
  // The last register of a dump whose last line is a register line, cut
  // short by 1 to 7 digits (as the input's first byte says), as a file cut
  // short ends.
  const size_t last = text.rfind("edx=0x");
  if (parsed.ok && last != std::string::npos && !text.empty()) {
    size_t end = text.size();
    while (end > last && (text[end - 1] == '\n' || text[end - 1] == '\r' || text[end - 1] == ' ' ||
                          text[end - 1] == '\t')) {
      --end;
    }
    const size_t line_start =
        text.rfind('\n', last) == std::string::npos ? 0 : text.rfind('\n', last) + 1;
    const size_t first = text.find_first_not_of(" \t", line_start);
    if (end == last + 14 && first != std::string::npos && text[first] == '0') {
      const size_t cut = 1 + static_cast<unsigned char>(text[0]) % 7;
      if (parse(text.substr(0, end - cut)).ok) {
        __builtin_trap();
      }
    }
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
