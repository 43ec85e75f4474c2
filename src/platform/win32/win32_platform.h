// The platform services on Windows: each one is the Win32 call (or the
// processor instruction) it names, with no layer of our own in between.
// This header does not include <windows.h>; only the backend's source does.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/x86_instructions.h"

namespace tavrik {

class Win32Platform : public RealProcessorPlatform {
 public:
  // `option_text` is the command line after the program's own name; it must
  // outlive the platform (the one from GetCommandLineA lives as long as the
  // process).
  explicit Win32Platform(const char* option_text) : option_text_(option_text) {}

  const char* option_text() override { return option_text_; }
  WriteStatus write_stdout(const char* data, size_t length) override;
  void write_stderr(const char* data, size_t length) override;
  const char* error_text(uint32_t error) override;

  bool get_version(OsVersionInfo& info) override;
  bool kernel32_present() override;
  LookupCall is_wow64_process(uint32_t& value) override;
  uint32_t system_info_processor_count() override;
  LookupCall native_system_info_processor_count(uint32_t& count) override;
  LookupCall active_processor_group_count(uint32_t& groups) override;
  LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                              uint32_t& length) override;
  LookupCall logical_processor_information(uint8_t* buffer, uint32_t& length) override;
  OsFamily os_family() override { return OsFamily::windows; }
  bool read_os_file(const char*, std::string&) override { return false; }

  bool process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) override;
  uint64_t set_thread_affinity_mask(uint64_t mask) override;
  void yield() override;
  uint32_t allowed_processors(uint32_t* numbers, uint32_t capacity) override;
  bool bind_thread_to_processor(uint32_t number) override;
  MicrocodeAnswer microcode_revision(uint32_t number) override;
  FrequencyAnswer processor_frequencies(uint32_t number) override;

  bool query_performance_frequency(uint64_t& frequency) override;
  bool query_performance_counter(uint64_t& counter) override;
  uint32_t last_error() override;
  uint32_t tick_count_ms() override;

  StatedClock stated_clock() override;

  bool registry_key_opens(const char* path) override;
  bool registry_dword(const char* path, const char* name, uint32_t& value) override;

 private:
  const char* option_text_;
  std::string error_text_;
};

// GetCommandLineA: the whole command line, the program's own name included.
const char* win32_command_line();

// ExitProcess: ends the process with `code`.
[[noreturn]] void win32_exit_process(uint32_t code);

}  // namespace tavrik
