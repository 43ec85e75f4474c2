// tavrik32-probe.exe: asks the Win32 backend each of its questions once and
// prints the answers, one "name: value" line each, for the Wine tests.
#include <cstdint>
#include <cstring>

#include "platform/win32/win32_platform.h"

namespace {

using tavrik::LookupCall;

// One output line, built in place.
class Line {
 public:
  Line(tavrik::Platform& platform, const char* name) : platform_(platform) {
    text(name);
    text(":");
  }
  ~Line() {
    text("\n");
    platform_.write_stdout(buffer_, used_);
  }
  Line& text(const char* piece) {
    const size_t length = std::strlen(piece);
    if (used_ + length < sizeof buffer_) {
      std::memcpy(buffer_ + used_, piece, length);
      used_ += length;
    }
    return *this;
  }
  Line& word(const char* piece) { return text(" ").text(piece); }
  Line& number(uint64_t value) {
    char digits[24];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    do {
      *--p = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    return word(p);
  }
  Line& hex(uint64_t value) {
    char digits[24];
    char* p = digits + sizeof digits - 1;
    *p = '\0';
    do {
      *--p = "0123456789ABCDEF"[value & 0xF];
      value >>= 4;
    } while (value != 0);
    return word("0x").text(p);
  }
  Line& call(LookupCall result) {
    switch (result) {
      case LookupCall::missing:
        return word("missing");
      case LookupCall::failed:
        return word("failed");
      case LookupCall::ok:
        return word("ok");
    }
    return word("?");
  }
  Line& flag(bool ok) { return word(ok ? "ok" : "failed"); }

 private:
  tavrik::Platform& platform_;
  char buffer_[512] = {};
  size_t used_ = 0;
};

}  // namespace

int main() {
  tavrik::Win32Platform p(tavrik::win32_command_line());

  {
    tavrik::OsVersionInfo version;
    const bool ok = p.get_version(version);
    Line(p, "version").flag(ok).number(version.major).number(version.minor).number(version.build);
  }
  {
    uint32_t wow64 = 7;
    const LookupCall result = p.is_wow64_process(wow64);
    Line(p, "wow64").call(result).number(wow64);
  }
  Line(p, "kernel32").number(p.kernel32_present() ? 1 : 0);
  Line(p, "system_info").number(p.system_info_processor_count());
  {
    uint32_t count = 0;
    const LookupCall result = p.native_system_info_processor_count(count);
    Line(p, "native_system_info").call(result).number(count);
  }
  {
    uint32_t groups = 0;
    const LookupCall result = p.active_processor_group_count(groups);
    Line(p, "groups").call(result).number(groups);
  }
  {
    static uint8_t records[tavrik::kCoreRecordBufferSize];
    uint32_t length = sizeof records;
    const LookupCall result =
        p.logical_processor_information_ex(tavrik::ProcessorRelation::core, records, length);
    uint32_t size = 0;
    std::memcpy(&size, records + 4, sizeof size);
    Line(p, "core_records")
        .call(result)
        .number(length)
        .number(records[0])
        .number(size)
        .number(records[8]);
  }
  {
    uint64_t process_mask = 0;
    uint64_t system_mask = 0;
    const bool ok = p.process_affinity_mask(process_mask, system_mask);
    Line(p, "affinity").flag(ok).hex(process_mask).hex(system_mask);
  }
  {
    // Bind to each of the first four processors in turn: the APIC ID there,
    // or "refused".
    Line line(p, "bind");
    for (uint32_t cpu = 0; cpu < 4; ++cpu) {
      if (p.set_thread_affinity_mask(uint64_t{1} << cpu) == 0) {
        line.word("refused");
      } else {
        p.yield();
        line.number(p.cpuid(1, 0).ebx >> 24);
      }
    }
  }
  {
    uint64_t frequency = 0;
    uint64_t first = 0;
    uint64_t second = 0;
    const bool ok = p.query_performance_frequency(frequency) &&
                    p.query_performance_counter(first) && p.query_performance_counter(second);
    Line(p, "counter").flag(ok).number(frequency).word(second >= first ? "rising" : "falling");
  }
  {
    uint32_t mhz = 0;
    const bool ok = p.registry_dword(tavrik::kProcessorKey, tavrik::kMhzValue, mhz);
    Line line(p, "registry_mhz");
    if (ok) {
      line.number(mhz);
    } else {
      line.word("none");
    }
  }
  Line(p, "processor_key").number(p.registry_key_opens(tavrik::kProcessorKey) ? 1 : 0);
  Line(p, "athlon_mp_key")
      .number(p.registry_key_opens(tavrik::kAthlonMpKey1) ||
                      p.registry_key_opens(tavrik::kAthlonMpKey2)
                  ? 1
                  : 0);
  Line(p, "cpuid_supported").number(p.cpuid_supported() ? 1 : 0);
  {
    const uint64_t first = p.read_tsc();
    const uint64_t second = p.read_tsc();
    Line(p, "tsc").word(second > first ? "rising" : "stopped");
  }
  tavrik::win32_exit_process(0);
}
