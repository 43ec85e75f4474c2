#include "platform/simulated/simulated_platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core_records.h"

namespace tavrik {

namespace {

// Windows error codes the simulated calls report.
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorFileNotFound = 2;

}  // namespace

SimulatedPlatform::SimulatedPlatform(CpuidDump dump, MachineFacts facts, std::string option_text)
    : dump_(std::move(dump)),
      facts_(std::move(facts)),
      option_text_(std::move(option_text)),
      current_(facts_.start_cpu),
      thread_mask_(facts_.affinity) {
  // The counter advances by a fixed step per read. The step divides the
  // measurement interval, so that a wait ends exactly on its target.
  const uint64_t interval = facts_.counter_hz / 20;
  uint64_t step = interval / 1000;
  while (step > 1 && interval % step != 0) {
    --step;
  }
  step_ = step == 0 ? 1 : step;
}

WriteStatus SimulatedPlatform::write_stdout(const char* data, size_t length) {
  const size_t room =
      facts_.output_fails_after - std::min(facts_.output_fails_after, output_.size());
  if (length > room) {
    output_.append(data, room);
    return facts_.output_failure;
  }
  output_.append(data, length);
  return {};
}

const char* SimulatedPlatform::error_text(uint32_t error) {
  return std::strerror(static_cast<int>(error));
}

CpuidRegs SimulatedPlatform::cpuid(uint32_t leaf, uint32_t subleaf) {
  if (current_ >= dump_.processors.size()) {
    return {};
  }
  const auto& leaves = dump_.processors[current_].leaves;
  const auto it = leaves.find({leaf, subleaf});
  if (it == leaves.end()) {
    misses_.emplace_back(leaf, subleaf);
    return {};
  }
  return it->second;
}

uint64_t SimulatedPlatform::xgetbv(uint32_t index) {
  if (index != 0 || !facts_.osxsave || current_ >= dump_.processors.size()) {
    return 0;
  }
  if (facts_.xcr0) {
    return *facts_.xcr0;
  }
  // Every user state of the processor, where its leaf 0 reaches leaf 0xD:
  // not a CPUID read of the program.
  const auto& leaves = dump_.processors[current_].leaves;
  const auto leaf0 = leaves.find({0u, 0u});
  const auto it = leaves.find({0xDu, 0u});
  if (leaf0 == leaves.end() || leaf0->second.eax < 0xDu || it == leaves.end()) {
    return 0;
  }
  return uint64_t{it->second.edx} << 32 | it->second.eax;
}

MicrocodeAnswer SimulatedPlatform::microcode_revision(uint32_t) {
  if (!facts_.microcode) {
    return {};
  }
  return {MicrocodeForm::revision, *facts_.microcode};
}

FrequencyAnswer SimulatedPlatform::processor_frequencies(uint32_t) {
  return {facts_.base_mhz.value_or(0), facts_.max_mhz.value_or(0)};
}

// The time-stamp count at a counter value: counter * clock / counter_hz,
// computed in parts so that no intermediate product overflows 64 bits.
uint64_t SimulatedPlatform::tsc_at(uint64_t counter) const {
  const uint64_t hz = facts_.counter_hz == 0 ? 1 : facts_.counter_hz;
  const uint64_t whole = counter / hz;
  const uint64_t rest = counter % hz;
  const uint64_t rest_khz = rest * facts_.clock_khz;
  const uint64_t part = (rest_khz / hz) * 1000 + (rest_khz % hz) * 1000 / hz;
  return whole * facts_.clock_khz * 1000 + part;
}

uint64_t SimulatedPlatform::read_tsc() {
  uint64_t tsc = tsc_at(now_);
  ++tsc_reads_in_attempt_;
  if (tsc_reads_in_attempt_ == 1) {
    first_tsc_in_attempt_ = tsc;
  } else if (tsc_reads_in_attempt_ == 2 && facts_.tsc_backwards_attempt != 0 &&
             attempt_ == facts_.tsc_backwards_attempt) {
    tsc = first_tsc_in_attempt_ - 1000;
  }
  return tsc;
}

bool SimulatedPlatform::get_version(OsVersionInfo& info) {
  if (facts_.version_query_fails) {
    return false;
  }
  info.major = facts_.os_major;
  info.minor = facts_.os_minor;
  info.build = facts_.os_build;
  std::memset(info.service_pack, 0, sizeof info.service_pack);
  std::strncpy(info.service_pack, facts_.service_pack.c_str(), sizeof info.service_pack - 1);
  return true;
}

LookupCall SimulatedPlatform::is_wow64_process(uint32_t& value) {
  if (facts_.kernel32_missing || facts_.is_wow64_process_missing) {
    return LookupCall::missing;
  }
  value = facts_.wow64;
  return LookupCall::ok;
}

LookupCall SimulatedPlatform::native_system_info_processor_count(uint32_t& count) {
  if (facts_.kernel32_missing || facts_.native_system_info_missing) {
    return LookupCall::missing;
  }
  count = facts_.threads;
  return LookupCall::ok;
}

LookupCall SimulatedPlatform::active_processor_group_count(uint32_t& groups) {
  if (facts_.kernel32_missing || facts_.group_count_missing) {
    return LookupCall::missing;
  }
  groups = facts_.groups;
  return LookupCall::ok;
}

const BootTopology& SimulatedPlatform::topology() {
  if (!topology_) {
    topology_ = boot_topology(dump_);
  }
  return *topology_;
}

LookupCall SimulatedPlatform::hand_back(const std::vector<uint8_t>& records, uint8_t* buffer,
                                        uint32_t& length) {
  if (records.size() > length) {
    last_error_ = kErrorInsufficientBuffer;
    length = static_cast<uint32_t>(records.size());
    return LookupCall::failed;
  }
  if (!records.empty()) {
    std::memcpy(buffer, records.data(), records.size());
  }
  length = static_cast<uint32_t>(records.size());
  return LookupCall::ok;
}

bool SimulatedPlatform::windows_from(uint32_t major, uint32_t minor) const {
  return facts_.os_major > major || (facts_.os_major == major && facts_.os_minor >= minor);
}

LookupCall SimulatedPlatform::logical_processor_information_ex(ProcessorRelation relation,
                                                               uint8_t* buffer, uint32_t& length) {
  if (facts_.kernel32_missing || facts_.processor_information_missing) {
    return LookupCall::missing;
  }
  if (facts_.processor_information_fails) {
    last_error_ = facts_.last_error_code;
    return LookupCall::failed;
  }
  if (relation != ProcessorRelation::core) {
    // The whole topology, from Windows 7 on, where the system knows it; the
    // efficiency classes from Windows 10.
    if (facts_.system != OsFamily::windows || !facts_.os_topology || !windows_from(6, 1)) {
      return LookupCall::missing;
    }
    return hand_back(windows_ex_records(topology(), relation, windows_from(10, 0)), buffer, length);
  }
  // The thread count's records follow --threads: one per logical processor,
  // Flags 0, unless a test hands its own.
  if (facts_.use_core_records) {
    return hand_back(facts_.core_records, buffer, length);
  }
  if (!write_core_records(facts_.threads, false, buffer, length)) {
    last_error_ = kErrorInsufficientBuffer;
    return LookupCall::failed;
  }
  return LookupCall::ok;
}

LookupCall SimulatedPlatform::logical_processor_information(uint8_t* buffer, uint32_t& length) {
  // Windows XP SP3 and later (Windows XP x64 and Server 2003 are 5.2).
  const bool xp_sp3 = facts_.os_major == 5 && facts_.os_minor == 1 &&
                      facts_.service_pack.find("Service Pack 3") != std::string::npos;
  if (facts_.kernel32_missing || facts_.system != OsFamily::windows || !facts_.os_topology ||
      !(windows_from(5, 2) || xp_sp3)) {
    return LookupCall::missing;
  }
  return hand_back(windows_records(topology()), buffer, length);
}

bool SimulatedPlatform::read_os_file(const char* path, std::string& text) {
  if (facts_.system != OsFamily::linux_build || !facts_.os_topology) {
    return false;
  }
  if (sysfs_.empty()) {
    sysfs_ = linux_topology_files(topology());
  }
  const auto it = sysfs_.find(path);
  if (it == sysfs_.end()) {
    return false;
  }
  text = it->second;
  return true;
}

bool SimulatedPlatform::process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) {
  if (facts_.affinity_query_fails) {
    last_error_ = facts_.last_error_code;
    return false;
  }
  process_mask = facts_.affinity;
  system_mask = facts_.affinity;
  return true;
}

uint64_t SimulatedPlatform::set_thread_affinity_mask(uint64_t mask) {
  ++binds_;
  if (facts_.bind_fails_from != 0 && binds_ >= facts_.bind_fails_from) {
    last_error_ = facts_.last_error_code;
    return 0;
  }
  if (mask == 0 || (mask & ~facts_.affinity) != 0) {
    last_error_ = 87;  // ERROR_INVALID_PARAMETER
    return 0;
  }
  size_t lowest = 0;
  while (((mask >> lowest) & 1) == 0) {
    ++lowest;
  }
  if (lowest >= dump_.processors.size()) {
    last_error_ = 87;
    return 0;
  }
  const uint64_t previous = thread_mask_;
  thread_mask_ = mask;
  current_ = lowest;
  return previous;
}

uint32_t SimulatedPlatform::allowed_processors(uint32_t* numbers, uint32_t capacity) {
  if (facts_.affinity_query_fails) {
    last_error_ = facts_.last_error_code;
    return 0;
  }
  if (facts_.system == OsFamily::linux_build) {
    // The Linux build's affinity set, of any size.
    for (size_t i = 0; i < facts_.cpus.size() && i < capacity; ++i) {
      numbers[i] = facts_.cpus[i];
    }
    return static_cast<uint32_t>(facts_.cpus.size());
  }
  // The Windows program's masks are 32 bits wide.
  uint32_t count = 0;
  for (uint32_t n = 0; n < 32; ++n) {
    if (((facts_.affinity >> n) & 1) != 0) {
      if (count < capacity) {
        numbers[count] = n;
      }
      ++count;
    }
  }
  return count;
}

bool SimulatedPlatform::bind_thread_to_processor(uint32_t number) {
  if (facts_.system == OsFamily::linux_build) {
    ++binds_;
    if ((facts_.bind_fails_from != 0 && binds_ >= facts_.bind_fails_from) ||
        !std::binary_search(facts_.cpus.begin(), facts_.cpus.end(), number) ||
        number >= dump_.processors.size()) {
      last_error_ = 22;  // EINVAL
      return false;
    }
    current_ = number;
    return true;
  }
  return number < 64 && set_thread_affinity_mask(uint64_t{1} << number) != 0;
}

void SimulatedPlatform::yield() {
  attempt_pending_ = true;
}

bool SimulatedPlatform::query_performance_frequency(uint64_t& frequency) {
  if (facts_.frequency_query_fails) {
    last_error_ = facts_.last_error_code;
    frequency = 0;
    return false;
  }
  frequency = facts_.counter_hz;
  return true;
}

bool SimulatedPlatform::query_performance_counter(uint64_t& counter) {
  ++counter_reads_;
  if (facts_.counter_read_fails_at != 0 && counter_reads_ == facts_.counter_read_fails_at) {
    last_error_ = facts_.last_error_code;
    return false;
  }
  uint64_t value = now_;
  if (attempt_pending_) {
    // The first read after a yield starts a measurement attempt.
    attempt_pending_ = false;
    ++attempt_;
    attempt_start_ = value;
    overshoot_applied_ = false;
    tsc_reads_in_attempt_ = 0;
  } else if (!overshoot_applied_ && attempt_ >= 1 && attempt_ <= facts_.overshoot.size() &&
             value >= attempt_start_ + facts_.counter_hz / 20) {
    overshoot_applied_ = true;
    value += facts_.overshoot[attempt_ - 1];
    now_ = value;
  }
  if (!facts_.counter_stops) {
    now_ = value + step_;
  }
  counter = value;
  return true;
}

uint32_t SimulatedPlatform::tick_count_ms() {
  // Follows the counter; a stopped counter still lets milliseconds pass.
  ++tick_calls_;
  const uint64_t hz = facts_.counter_hz == 0 ? 1 : facts_.counter_hz;
  uint64_t ms = now_ / hz * 1000 + (now_ % hz) * 1000 / hz;
  if (facts_.counter_stops) {
    ms += tick_calls_;
  }
  return static_cast<uint32_t>(ms);
}

StatedClock SimulatedPlatform::stated_clock() {
  if (facts_.registry_kind != RegistryValueKind::dword || facts_.registry_mhz == 0) {
    return {};
  }
  return {StatedRate::registry_mhz, uint64_t{facts_.registry_mhz} * 1000};
}

bool SimulatedPlatform::registry_key_opens(const char* path) {
  if (std::strcmp(path, kAthlonMpKey1) == 0 || std::strcmp(path, kAthlonMpKey2) == 0) {
    return facts_.athlon_mp_chipset;
  }
  if (std::strcmp(path, kProcessorKey) == 0) {
    return true;
  }
  last_error_ = kErrorFileNotFound;
  return false;
}

bool SimulatedPlatform::registry_dword(const char* path, const char* name, uint32_t& value) {
  if (std::strcmp(path, kProcessorKey) != 0 || std::strcmp(name, kMhzValue) != 0) {
    return false;
  }
  if (facts_.registry_kind != RegistryValueKind::dword) {
    return false;
  }
  value = facts_.registry_mhz;
  return true;
}

}  // namespace tavrik
