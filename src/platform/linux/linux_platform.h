// The platform services on Linux: our own layer over the kernel's interfaces,
// answering each service in the terms the Windows calls define.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x86_instructions.h"

namespace tavrik {

// The processor-core records of GetLogicalProcessorInformationEx for the
// online processors, given in processor order by their thread-sibling lists
// (processors of one core share a list). Fails, with `error` set, where the
// buffer is too small or the cores do not all have the same number of
// logical processors, one or two.
LookupCall core_records_from_siblings(const std::vector<std::string>& siblings, uint8_t* buffer,
                                      uint32_t& length, uint32_t& error);

// The most processors a Linux kernel can have (NR_CPUS is at most 8192).
inline constexpr uint32_t kMaxLinuxProcessors = 8192;

// The online processors, lowest first: the kernel's list
// (/sys/devices/system/cpu/online, `list`, nullptr where it cannot be read)
// where it is well formed, within kMaxLinuxProcessors and holds every
// processor of the set `allowed` gives (the affinity set); else processors
// 0 to N-1 for the count `online_count` (sysconf(_SC_NPROCESSORS_ONLN))
// where it is no larger than that limit and `configured_count`
// (sysconf(_SC_NPROCESSORS_CONF), where it answers) and no smaller than
// that set; else that set; at least processor 0.
std::vector<uint32_t> online_processors(const std::string* list, long online_count,
                                        long configured_count, std::vector<uint32_t> (*allowed)());

class LinuxPlatform : public RealProcessorPlatform {
 public:
  // The option text is the program's arguments after its own name, joined by
  // single spaces.
  LinuxPlatform(int argc, char** argv);
  // Writes what is still buffered (a run has flushed it already).
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  const char* option_text() override { return option_text_.c_str(); }
  WriteStatus write_stdout(const char* data, size_t length) override;
  WriteStatus flush_stdout() override;
  void write_stderr(const char* data, size_t length) override;
  const char* error_text(uint32_t error) override;

  bool get_version(OsVersionInfo& info) override;
  bool kernel32_present() override { return true; }
  LookupCall is_wow64_process(uint32_t& value) override;
  uint32_t system_info_processor_count() override;
  LookupCall native_system_info_processor_count(uint32_t& count) override;
  LookupCall active_processor_group_count(uint32_t& groups) override;
  LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                              uint32_t& length) override;
  LookupCall logical_processor_information(uint8_t*, uint32_t&) override {
    return LookupCall::missing;
  }
  OsFamily os_family() override { return OsFamily::linux_build; }
  bool read_os_file(const char* path, std::string& text) override;

  bool process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) override;
  uint64_t set_thread_affinity_mask(uint64_t mask) override;
  void yield() override;
  uint32_t allowed_processors(uint32_t* numbers, uint32_t capacity) override;
  bool bind_thread_to_processor(uint32_t number) override;
  MicrocodeAnswer microcode_revision(uint32_t number) override;
  FrequencyAnswer processor_frequencies(uint32_t number) override;

  bool query_performance_frequency(uint64_t& frequency) override;
  bool query_performance_counter(uint64_t& counter) override;
  uint32_t last_error() override { return last_error_; }
  uint32_t tick_count_ms() override;

  StatedClock stated_clock() override;

  bool registry_key_opens(const char* path) override;
  bool registry_dword(const char* path, const char* name, uint32_t& value) override;

 private:
  std::string option_text_;
  uint32_t last_error_ = 0;
  // Standard output is buffered as the C library buffers it: by line on a
  // terminal, else in blocks, and written out at the end of the run.
  std::string pending_;
  bool line_buffered_ = false;
  // The thread's mask as last set, so that a binding needs no query of the
  // one before it; 0 until the first binding.
  uint64_t thread_mask_ = 0;
  // Set by a binding that moved the thread, until the next yield.
  bool just_bound_ = false;
};

}  // namespace tavrik
