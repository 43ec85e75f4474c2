// A simulated machine: CPUID answers come from a saved dump, everything else
// from MachineFacts. Its counters are deterministic, so a measurement over one
// twentieth of a second gives exactly the configured clock, and each failure
// that the detection steps handle can be injected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/cpuid_dump.h"
#include "platform/platform.h"
#include "platform/simulated/boot_topology.h"

namespace tavrik {

// The "~MHz" registry value as the simulated registry holds it.
enum class RegistryValueKind { absent, dword, string };

struct MachineFacts {
  // The system simulated: the Windows program's, or the Linux build's, whose
  // affinity set (`cpus`, every processor of the dump by default) may hold
  // any number of processors.
  OsFamily system = OsFamily::windows;
  std::vector<uint32_t> cpus;
  // The operating system knows the topology of the dump's processors.
  bool os_topology = true;

  // Operating system.
  uint32_t os_major = 10;
  uint32_t os_minor = 0;
  uint32_t os_build = 19045;
  std::string service_pack;
  uint32_t wow64 = 1;
  bool version_query_fails = false;

  // Clock: time-stamp counter rate in kHz (three decimals of MHz) and the
  // performance-counter frequency.
  uint64_t clock_khz = 1000000;
  uint64_t counter_hz = 10000000;

  // Registry.
  RegistryValueKind registry_kind = RegistryValueKind::dword;
  uint32_t registry_mhz = 1000;
  bool athlon_mp_chipset = false;

  // Processors as the operating system reports them.
  uint64_t affinity = 1;
  uint32_t threads = 1;
  uint32_t groups = 1;
  bool no_cpuid = false;
  // The processor the thread runs on before any binding.
  uint32_t start_cpu = 0;
  // The processors of the dump (the blocks it holds).
  uint32_t dump_processors = 1;
  // Whether the dump's first processor has OSXSAVE (leaf 1 ECX bit 27), so
  // that the operating system has an XCR0 to set.
  bool osxsave = false;
  // The states the dump's first processor lists (leaf 0xD subleaf 0
  // EDX:EAX, where its leaf 0 reaches that leaf), which an XCR0 setting
  // stays within.
  uint64_t xcr0_listed = 0;
  // XCR0 as the operating system set it; without a value, every user state
  // the processor supports (leaf 0xD subleaf 0 EDX:EAX) is enabled.
  std::optional<uint64_t> xcr0;
  // The microcode revision the operating system states; none without a
  // value.
  std::optional<uint32_t> microcode;
  // The base and maximum frequencies in MHz the operating system states,
  // the same for every processor; none without a value.
  std::optional<uint32_t> base_mhz;
  std::optional<uint32_t> max_mhz;

  // Injected failures, for tests.
  bool kernel32_missing = false;
  bool is_wow64_process_missing = false;
  bool native_system_info_missing = false;
  bool group_count_missing = false;
  bool processor_information_missing = false;
  bool processor_information_fails = false;
  bool use_core_records = false;      // answer with `core_records` as given
  std::vector<uint8_t> core_records;  // raw records, returned as they are
  bool affinity_query_fails = false;
  uint32_t bind_fails_from = 0;  // the n-th binding (1-based) and later fail; 0 never
  bool frequency_query_fails = false;
  uint32_t counter_read_fails_at = 0;  // the n-th counter read (1-based) fails; 0 never
  bool counter_stops = false;          // the counter never advances
  std::vector<uint64_t> overshoot;     // extra counts at the end of attempt i
  uint32_t tsc_backwards_attempt = 0;  // in attempt n (1-based) the TSC runs backwards
  uint32_t last_error_code = 6;
  // Standard output takes this many bytes, then gives `output_failure`
  // (by default a full disk, ENOSPC); SIZE_MAX: it takes everything.
  size_t output_fails_after = SIZE_MAX;
  WriteStatus output_failure = {WriteResult::failed, 28};
};

class SimulatedPlatform : public Platform {
 public:
  SimulatedPlatform(CpuidDump dump, MachineFacts facts, std::string option_text = "");

  // Everything the program wrote, to standard output and to standard error.
  const std::string& output() const { return output_; }
  const std::string& error_output() const { return errors_; }
  // The (leaf, subleaf) pairs asked for that the dump does not hold.
  const std::vector<std::pair<uint32_t, uint32_t>>& misses() const { return misses_; }
  // The processor the thread is bound to.
  size_t current_processor() const { return current_; }
  const MachineFacts& facts() const { return facts_; }

  const char* option_text() override { return option_text_.c_str(); }
  WriteStatus write_stdout(const char* data, size_t length) override;
  void write_stderr(const char* data, size_t length) override { errors_.append(data, length); }
  const char* error_text(uint32_t error) override;

  bool cpuid_supported() override { return !facts_.no_cpuid; }
  CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) override;
  uint64_t read_tsc() override;
  uint64_t xgetbv(uint32_t index) override;

  bool get_version(OsVersionInfo& info) override;
  bool kernel32_present() override { return !facts_.kernel32_missing; }
  LookupCall is_wow64_process(uint32_t& value) override;
  uint32_t system_info_processor_count() override { return facts_.threads; }
  LookupCall native_system_info_processor_count(uint32_t& count) override;
  LookupCall active_processor_group_count(uint32_t& groups) override;
  LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                              uint32_t& length) override;
  LookupCall logical_processor_information(uint8_t* buffer, uint32_t& length) override;
  OsFamily os_family() override { return facts_.system; }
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

  // As Windows states it: the "~MHz" value.
  StatedClock stated_clock() override;

  bool registry_key_opens(const char* path) override;
  bool registry_dword(const char* path, const char* name, uint32_t& value) override;

 private:
  uint64_t tsc_at(uint64_t counter) const;
  const BootTopology& topology();
  // Hands a record buffer back as the Windows calls do.
  LookupCall hand_back(const std::vector<uint8_t>& records, uint8_t* buffer, uint32_t& length);
  // The Windows version at least major.minor.
  bool windows_from(uint32_t major, uint32_t minor) const;

  CpuidDump dump_;
  MachineFacts facts_;
  std::optional<BootTopology> topology_;
  std::map<std::string, std::string> sysfs_;
  std::string option_text_;
  std::string output_;
  std::string errors_;
  std::vector<std::pair<uint32_t, uint32_t>> misses_;
  size_t current_ = 0;
  uint64_t thread_mask_;
  uint32_t binds_ = 0;
  uint32_t last_error_ = 0;

  // Deterministic time, in performance-counter counts.
  uint64_t now_ = 0;
  uint64_t step_ = 1;
  uint32_t counter_reads_ = 0;
  uint32_t tick_calls_ = 0;
  bool attempt_pending_ = false;  // a yield came: the next counter read starts an attempt
  uint32_t attempt_ = 0;
  uint64_t attempt_start_ = 0;
  bool overshoot_applied_ = false;
  uint32_t tsc_reads_in_attempt_ = 0;
  uint64_t first_tsc_in_attempt_ = 0;
};

}  // namespace tavrik
