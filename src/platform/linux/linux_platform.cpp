#include "platform/linux/linux_platform.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>

#include "platform/core_records.h"
#include "platform/cpu_list.h"
#include "platform/linux/write_all.h"

namespace tavrik {

namespace {

// Windows error codes for the few failures the callers report.
constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNotSupported = 50;

// Counts per second of the performance counter. Below the direct threshold
// of the clock measurement on purpose: the clock is then really timed.
constexpr uint64_t kCounterFrequency = 10000000;

bool read_first_line(const std::string& path, std::string& line) {
  std::ifstream in(path);
  return static_cast<bool>(std::getline(in, line));
}

bool read_hex_file(const std::string& path, unsigned long& value) {
  std::string line;
  if (!read_first_line(path, line)) {
    return false;
  }
  char* end = nullptr;
  value = std::strtoul(line.c_str(), &end, 16);
  return end != line.c_str();
}

// The processors the process may run on (its affinity set), lowest first.
std::vector<uint32_t> affinity_set() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<uint32_t> numbers;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    for (uint32_t n = 0; n < CPU_SETSIZE; ++n) {
      if (CPU_ISSET(n, &set)) {
        numbers.push_back(n);
      }
    }
  }
  return numbers;
}

// The online processors, as the kernel's list says them.
std::vector<uint32_t> online_cpus() {
  std::string line;
  const bool read = read_first_line("/sys/devices/system/cpu/online", line);
  return online_processors(read ? &line : nullptr, sysconf(_SC_NPROCESSORS_ONLN),
                           sysconf(_SC_NPROCESSORS_CONF), affinity_set);
}

// The number after the colon of a "/proc/cpuinfo" line, in `base`.
bool number_after_colon(const std::string& line, int base, unsigned long& value) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) {
    return false;
  }
  const char* start = line.c_str() + colon + 1;
  char* end = nullptr;
  value = std::strtoul(start, &end, base);
  return end != start;
}

// The "microcode" field of a processor's block of /proc/cpuinfo. The
// kernel makes the text as it is read, some tens of microseconds for each
// processor's block and only as many blocks as a read asks bytes for, so
// the file is read in pieces smaller than a block, up to the processor's.
bool cpuinfo_microcode(uint32_t processor, unsigned long& value) {
  const int fd = open("/proc/cpuinfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  std::string pending;
  bool in_block = false;
  bool found = false;
  char page[1024];
  ssize_t got = 0;
  while (!found && (got = read(fd, page, sizeof page)) > 0) {
    pending.append(page, static_cast<size_t>(got));
    size_t start = 0;
    for (size_t end = pending.find('\n'); end != std::string::npos;
         end = pending.find('\n', start)) {
      const std::string line = pending.substr(start, end - start);
      start = end + 1;
      unsigned long number = 0;
      if (line.rfind("processor", 0) == 0) {
        in_block = number_after_colon(line, 10, number) && number == processor;
      } else if (in_block && line.rfind("microcode", 0) == 0) {
        found = number_after_colon(line, 16, value);
        break;
      }
    }
    pending.erase(0, start);
  }
  close(fd);
  return found;
}

// The text after the colon of processor 0's "cpu MHz" line in
// /proc/cpuinfo (the first block).
bool cpu0_mhz_text(std::string& text) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.empty()) {
      return false;  // end of processor 0's block
    }
    const size_t colon = line.find(':');
    if (line.rfind("cpu MHz", 0) == 0 && colon != std::string::npos) {
      text = line.substr(colon + 1);
      return true;
    }
  }
  return false;
}

// "2596.124" (blanks before it allowed) in kHz: whole MHz and up to three
// decimals.
bool mhz_text_khz(const std::string& text, uint64_t& khz) {
  size_t at = text.find_first_not_of(" \t");
  uint64_t whole = 0;
  size_t digits = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9; ++at, ++digits) {
    whole = whole * 10 + static_cast<uint64_t>(text[at] - '0');
  }
  if (digits == 0) {
    return false;
  }
  uint64_t fraction = 0;
  size_t decimals = 0;
  if (at < text.size() && text[at] == '.') {
    for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9' && decimals < 3;
         ++at, ++decimals) {
      fraction = fraction * 10 + static_cast<uint64_t>(text[at] - '0');
    }
  }
  for (; decimals < 3; ++decimals) {
    fraction *= 10;
  }
  khz = whole * 1000 + fraction;
  return true;
}

}  // namespace

std::vector<uint32_t> online_processors(const std::string* list, long online_count,
                                        long configured_count, std::vector<uint32_t> (*allowed)()) {
  // The processors the process may run on are online: a list or a count
  // without them is not believed.
  const std::vector<uint32_t> may_run_on = allowed();
  std::vector<uint32_t> numbers;
  if (list != nullptr && parse_cpu_list(*list, numbers, kMaxLinuxProcessors) &&
      std::includes(numbers.begin(), numbers.end(), may_run_on.begin(), may_run_on.end())) {
    return numbers;
  }
  // glibc counts from the same list where it can read it (a malformed one
  // may give it anything): its count is taken only where it is no more than
  // the processors configured (which glibc counts from the cpuN folders)
  // and a kernel can have.
  const long most = configured_count >= 1 && configured_count < long{kMaxLinuxProcessors}
                        ? configured_count
                        : long{kMaxLinuxProcessors};
  if (online_count >= 1 && online_count <= most &&
      static_cast<size_t>(online_count) >= may_run_on.size()) {
    numbers.resize(static_cast<size_t>(online_count));
    for (size_t i = 0; i < numbers.size(); ++i) {
      numbers[i] = static_cast<uint32_t>(i);
    }
    return numbers;
  }
  if (may_run_on.empty()) {
    return {0};  // the processor the program runs on
  }
  return may_run_on;
}

LinuxPlatform::LinuxPlatform(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (i > 1) {
      option_text_ += ' ';
    }
    option_text_ += argv[i];
  }
  line_buffered_ = isatty(1) == 1;
}

LinuxPlatform::~LinuxPlatform() {
  flush_stdout();
}

WriteStatus LinuxPlatform::write_stdout(const char* data, size_t length) {
  constexpr size_t kBlock = 4096;
  pending_.append(data, length);
  const bool line_done = line_buffered_ && std::memchr(data, '\n', length) != nullptr;
  if (line_done || pending_.size() >= kBlock) {
    return flush_stdout();
  }
  return {};
}

WriteStatus LinuxPlatform::flush_stdout() {
  const WriteStatus status = write_all(1, pending_.data(), pending_.size());
  pending_.clear();
  return status;
}

void LinuxPlatform::write_stderr(const char* data, size_t length) {
  write_all(2, data, length);
}

const char* LinuxPlatform::error_text(uint32_t error) {
  return std::strerror(static_cast<int>(error));
}

bool LinuxPlatform::get_version(OsVersionInfo& info) {
  struct utsname name;
  if (uname(&name) != 0) {
    last_error_ = static_cast<uint32_t>(errno);
    return false;
  }
  // "6.18.3-amd64": major, minor and patch level of the kernel release.
  unsigned major = 0;
  unsigned minor = 0;
  unsigned patch = 0;
  std::sscanf(name.release, "%u.%u.%u", &major, &minor, &patch);
  info.major = major;
  info.minor = minor;
  info.build = patch;
  return true;
}

LookupCall LinuxPlatform::is_wow64_process(uint32_t& value) {
  // 1 on a 64-bit kernel: like the 32-bit Windows program on 64-bit Windows,
  // the program then runs on a 64-bit system. A 64-bit program runs only on
  // a 64-bit kernel; a 32-bit one asks the kernel.
  value = 0;
  if (sizeof(void*) == 8) {
    value = 1;
  } else {
    struct utsname name;
    if (uname(&name) == 0 && std::strcmp(name.machine, "x86_64") == 0) {
      value = 1;
    }
  }
  return LookupCall::ok;
}

uint32_t LinuxPlatform::system_info_processor_count() {
  return static_cast<uint32_t>(online_cpus().size());
}

LookupCall LinuxPlatform::native_system_info_processor_count(uint32_t& count) {
  count = system_info_processor_count();
  return LookupCall::ok;
}

LookupCall LinuxPlatform::active_processor_group_count(uint32_t& groups) {
  // Windows puts at most 64 logical processors in one group.
  const uint32_t n = system_info_processor_count();
  groups = n == 0 ? 1 : (n + 63) / 64;
  return LookupCall::ok;
}

LookupCall core_records_from_siblings(const std::vector<std::string>& siblings, uint8_t* buffer,
                                      uint32_t& length, uint32_t& error) {
  // One record per core, in the order of the cores' first processors.
  std::map<std::string, size_t> index;  // sibling list -> core
  std::vector<uint32_t> threads;        // logical processors of each core
  for (const std::string& list : siblings) {
    const auto found = index.emplace(list, threads.size());
    if (found.second) {
      threads.push_back(0);
    }
    ++threads[found.first->second];
  }
  // The thread count reads the records as cores of the first core's size,
  // two logical processors each when the first core has more than one. For
  // cores of unequal size, or of more than two processors, that reading is
  // wrong: the call fails and the count comes from the next source.
  for (uint32_t n : threads) {
    if (n != threads.front() || n > 2) {
      error = kErrorNotSupported;
      return LookupCall::failed;
    }
  }
  if (!write_core_records(threads.size(), !threads.empty() && threads.front() > 1, buffer,
                          length)) {
    error = kErrorInsufficientBuffer;
    return LookupCall::failed;
  }
  return LookupCall::ok;
}

LookupCall LinuxPlatform::logical_processor_information_ex(ProcessorRelation relation,
                                                           uint8_t* buffer, uint32_t& length) {
  // The thread count's core records only: the rest of the topology is read
  // from sysfs itself.
  if (relation != ProcessorRelation::core) {
    return LookupCall::missing;
  }
  // The online processors grouped by their thread siblings.
  std::vector<std::string> siblings;
  for (uint32_t cpu : online_cpus()) {
    std::string list;
    const std::string path =
        "/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list";
    if (!read_first_line(path, list)) {
      list = std::to_string(cpu);
    }
    siblings.push_back(list);
  }
  return core_records_from_siblings(siblings, buffer, length, last_error_);
}

bool LinuxPlatform::read_os_file(const char* path, std::string& text) {
  // The kernel's own files only.
  if (std::strncmp(path, "/sys/", 5) != 0 && std::strncmp(path, "/proc/", 6) != 0) {
    return false;
  }
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  text.clear();
  char block[4096];
  ssize_t got = 0;
  while ((got = read(fd, block, sizeof block)) > 0 || (got < 0 && errno == EINTR)) {
    if (got > 0) {
      text.append(block, static_cast<size_t>(got));
    }
  }
  close(fd);
  return got == 0;
}

bool LinuxPlatform::process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) {
    last_error_ = static_cast<uint32_t>(errno);
    return false;
  }
  process_mask = 0;
  for (int i = 0; i < 32; ++i) {
    if (CPU_ISSET(i, &set)) {
      process_mask |= uint64_t{1} << i;
    }
  }
  system_mask = 0;
  for (uint32_t cpu : online_cpus()) {
    if (cpu < 32) {
      system_mask |= uint64_t{1} << cpu;
    }
  }
  return true;
}

uint64_t LinuxPlatform::set_thread_affinity_mask(uint64_t mask) {
  // The mask before this binding: the one this process set last, else the
  // kernel's (queried once; a survey binds once per processor).
  uint64_t previous = thread_mask_;
  if (previous == 0) {
    cpu_set_t old_set;
    CPU_ZERO(&old_set);
    if (sched_getaffinity(0, sizeof old_set, &old_set) == 0) {
      for (int i = 0; i < 64; ++i) {
        if (CPU_ISSET(i, &old_set)) {
          previous |= uint64_t{1} << i;
        }
      }
    }
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < 64; ++i) {
    if ((mask >> i) & 1) {
      CPU_SET(i, &set);
    }
  }
  if (mask == 0 || sched_setaffinity(0, sizeof set, &set) != 0) {
    last_error_ = static_cast<uint32_t>(mask == 0 ? EINVAL : errno);
    return 0;
  }
  thread_mask_ = mask;
  just_bound_ = true;
  return previous != 0 ? previous : mask;
}

uint32_t LinuxPlatform::allowed_processors(uint32_t* numbers, uint32_t capacity) {
  // The kernel refuses a set smaller than its own: the set grows until it
  // fits.
  for (int size = 1024; size <= 65536; size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) {
      last_error_ = ENOMEM;
      return 0;
    }
    const size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    if (sched_getaffinity(0, bytes, set) == 0) {
      uint32_t count = 0;
      for (int n = 0; n < size; ++n) {
        if (CPU_ISSET_S(n, bytes, set)) {
          if (count < capacity) {
            numbers[count] = static_cast<uint32_t>(n);
          }
          ++count;
        }
      }
      CPU_FREE(set);
      return count;
    }
    const int error = errno;
    CPU_FREE(set);
    if (error != EINVAL) {
      last_error_ = static_cast<uint32_t>(error);
      return 0;
    }
  }
  return 0;
}

bool LinuxPlatform::bind_thread_to_processor(uint32_t number) {
  const int size = static_cast<int>(number) + 1;
  cpu_set_t* set = CPU_ALLOC(size);
  if (set == nullptr) {
    last_error_ = ENOMEM;
    return false;
  }
  const size_t bytes = CPU_ALLOC_SIZE(size);
  CPU_ZERO_S(bytes, set);
  CPU_SET_S(number, bytes, set);
  const bool bound = sched_setaffinity(0, bytes, set) == 0;
  if (!bound) {
    last_error_ = static_cast<uint32_t>(errno);
  }
  CPU_FREE(set);
  if (bound) {
    // The mask a later binding reports as the one before it; beyond 64
    // processors it is queried again.
    thread_mask_ = number < 64 ? uint64_t{1} << number : 0;
    just_bound_ = true;
  }
  return bound;
}

void LinuxPlatform::yield() {
  // The kernel returns from sched_setaffinity with the thread already on a
  // processor of the new mask, so the yield that follows a binding (which
  // on Windows lets the thread move) has nothing left to do. Any other yield
  // gives up the time slice.
  if (just_bound_) {
    just_bound_ = false;
    return;
  }
  sched_yield();
}

MicrocodeAnswer LinuxPlatform::microcode_revision(uint32_t number) {
  unsigned long revision = 0;
  const std::string sysfs =
      "/sys/devices/system/cpu/cpu" + std::to_string(number) + "/microcode/version";
  if (read_hex_file(sysfs, revision) || cpuinfo_microcode(number, revision)) {
    return {MicrocodeForm::revision, revision};
  }
  return {};
}

FrequencyAnswer LinuxPlatform::processor_frequencies(uint32_t number) {
  // cpufreq states kHz: the base where the driver knows it (intel_pstate,
  // amd-pstate), the highest the processor reaches.
  const std::string dir = "/sys/devices/system/cpu/cpu" + std::to_string(number) + "/cpufreq/";
  const auto mhz = [&](const char* file) {
    std::string line;
    if (!read_first_line(dir + file, line)) {
      return uint32_t{0};
    }
    const unsigned long khz = std::strtoul(line.c_str(), nullptr, 10);
    return khz / 1000 > 0xFFFFFFFFu ? uint32_t{0} : static_cast<uint32_t>(khz / 1000);
  };
  return {mhz("base_frequency"), mhz("cpuinfo_max_freq")};
}

bool LinuxPlatform::query_performance_frequency(uint64_t& frequency) {
  frequency = kCounterFrequency;
  return true;
}

bool LinuxPlatform::query_performance_counter(uint64_t& counter) {
  struct timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC_RAW, &ts) != 0) {
    last_error_ = static_cast<uint32_t>(errno);
    return false;
  }
  counter = static_cast<uint64_t>(ts.tv_sec) * kCounterFrequency +
            static_cast<uint64_t>(ts.tv_nsec) / (1000000000 / kCounterFrequency);
  return true;
}

uint32_t LinuxPlatform::tick_count_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000 +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000);
}

bool LinuxPlatform::registry_key_opens(const char* path) {
  if (std::strcmp(path, kProcessorKey) == 0) {
    return true;
  }
  if (std::strcmp(path, kAthlonMpKey1) != 0 && std::strcmp(path, kAthlonMpKey2) != 0) {
    return false;
  }
  // The PCI device with vendor 1022h, device 700Ch, subsystem 0000:0000 and
  // revision 20h.
  DIR* dir = opendir("/sys/bus/pci/devices");
  if (dir == nullptr) {
    return false;
  }
  bool found = false;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') {
      continue;
    }
    const std::string base = std::string("/sys/bus/pci/devices/") + entry->d_name + "/";
    unsigned long vendor = 0;
    unsigned long device = 0;
    unsigned long sub_vendor = 1;
    unsigned long sub_device = 1;
    unsigned long revision = 0;
    if (read_hex_file(base + "vendor", vendor) && read_hex_file(base + "device", device) &&
        read_hex_file(base + "subsystem_vendor", sub_vendor) &&
        read_hex_file(base + "subsystem_device", sub_device) &&
        read_hex_file(base + "revision", revision) && vendor == 0x1022 && device == 0x700C &&
        sub_vendor == 0 && sub_device == 0 && revision == 0x20) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

bool LinuxPlatform::registry_dword(const char* path, const char* name, uint32_t& value) {
  if (std::strcmp(path, kProcessorKey) != 0 || std::strcmp(name, kMhzValue) != 0) {
    return false;
  }
  // The base clock of processor 0 as the kernel knows it.
  std::string line;
  if (read_first_line("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency", line)) {
    const unsigned long khz = std::strtoul(line.c_str(), nullptr, 10);
    if (khz != 0) {
      value = static_cast<uint32_t>(khz / 1000);
      return true;
    }
  }
  if (cpu0_mhz_text(line)) {
    value = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
    return true;
  }
  return false;
}

StatedClock LinuxPlatform::stated_clock() {
  // The kernel's own rate of the counter, where it gives it (kHz); else its
  // "cpu MHz", which in a virtual machine is that rate and on bare metal
  // may be the current clock.
  std::string line;
  if (read_first_line("/sys/devices/system/cpu/cpu0/tsc_freq_khz", line)) {
    char* end = nullptr;
    const unsigned long khz = std::strtoul(line.c_str(), &end, 10);
    if (end != line.c_str() && khz != 0) {
      return {StatedRate::tsc_rate, khz};
    }
  }
  uint64_t khz = 0;
  if (cpu0_mhz_text(line) && mhz_text_khz(line, khz) && khz != 0) {
    return {StatedRate::cpu_mhz, khz};
  }
  return {};
}

}  // namespace tavrik
