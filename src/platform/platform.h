// The one interface between tavrik32 and everything outside its process.
//
// Each operation corresponds to one operating-system call (or one processor
// instruction) that the detection steps and reports use, so that the Win32
// backend is a thin layer over the real API. The Linux backend provides the
// same services from the kernel's own interfaces, and the simulated machine
// answers them from a saved CPUID dump and a set of machine facts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavrik {

// The four result registers of one CPUID execution.
struct CpuidRegs {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// What GetVersionExA fills in an OSVERSIONINFOA record. The record is zeroed
// before the query, so a failed query leaves every field 0.
struct OsVersionInfo {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  char service_pack[128] = {};  // NUL-terminated, may be empty
};

// Result of an operating-system function that older Windows versions lack and
// that is therefore looked up by name in kernel32 at run time.
enum class LookupCall {
  missing,  // the function is not exported (or kernel32 has no handle)
  failed,   // the function exists and reported failure
  ok,       // the function exists and succeeded
};

// What the operating system says of the microcode revision of a processor.
enum class MicrocodeForm : uint8_t {
  none,      // it says nothing
  revision,  // the revision itself (Linux: sysfs or /proc/cpuinfo)
  // The 64-bit update-signature register (MSR 0x8B) as Windows keeps it in
  // the "Update Revision" value; which half holds the revision is the
  // maker's.
  update_signature_register,
};

struct MicrocodeAnswer {
  MicrocodeForm form = MicrocodeForm::none;
  uint64_t value = 0;
};

// What became of the bytes handed to standard output.
enum class WriteResult : uint8_t {
  written,  // every byte
  // The output is closed, or its reader has gone (a broken pipe): what is
  // left is lost, and no one is there to be told.
  closed,
  failed,  // the system refused the write (a full disk, an I/O error)
};

struct WriteStatus {
  WriteResult result = WriteResult::written;
  uint32_t error = 0;  // the system's error code, for `failed`
};

// Where the operating system states the time-stamp counter's rate.
enum class StatedRate : uint8_t {
  none,          // it states none
  tsc_rate,      // the kernel's rate of the counter itself (Linux tsc_freq_khz)
  cpu_mhz,       // the kernel's "cpu MHz" (Linux /proc/cpuinfo)
  registry_mhz,  // the "~MHz" registry value (Windows)
};

struct StatedClock {
  StatedRate from = StatedRate::none;
  uint64_t khz = 0;  // the rate in kHz
};

// What the operating system states of a processor's frequencies, in MHz;
// 0 where it states none.
struct FrequencyAnswer {
  uint32_t base_mhz = 0;
  uint32_t max_mhz = 0;
};

// Size of the buffer that receives the processor-core records.
inline constexpr uint32_t kCoreRecordBufferSize = 0x4400;

// The relationships GetLogicalProcessorInformationEx reports.
enum class ProcessorRelation : uint32_t {
  core = 0,      // RelationProcessorCore
  cache = 2,     // RelationCache
  package = 3,   // RelationProcessorPackage
  all = 0xFFFF,  // RelationAll
};

// The operating system a platform is, or simulates: the Windows program's
// (CR LF line ends; the debug dump names the Windows version) or the Linux
// build's (LF line ends; the debug dump names the kernel release).
enum class OsFamily : uint8_t { windows, linux_build };

// Size of one RelationProcessorCore record as 64-bit Windows lays it out;
// the layers that make such records themselves use it.
inline constexpr uint32_t kCoreRecordSize = 48;

// The two registry keys that mark the PCI device of a dual-processor AMD
// chipset (vendor 1022h, device 700Ch) under HKEY_LOCAL_MACHINE.
inline constexpr const char* kAthlonMpKey1 = "Enum\\PCI\\VEN_1022&DEV_700C&SUBSYS_00000000&REV_20";
inline constexpr const char* kAthlonMpKey2 =
    "SYSTEM\\CurrentControlSet\\Enum\\PCI\\VEN_1022&DEV_700C&SUBSYS_00000000&REV_20";

// The key and value that hold the processor clock in MHz.
inline constexpr const char* kProcessorKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
inline constexpr const char* kMhzValue = "~MHz";

class Platform {
 public:
  virtual ~Platform() = default;

  // --- process and console ---------------------------------------------
  // The option text of the command line: everything after the program's own
  // name (GetCommandLineA with its first token skipped).
  virtual const char* option_text() = 0;
  // Writes the bytes unchanged to standard output (GetStdHandle + WriteFile),
  // all of them: a short write goes on with the rest, and an output that
  // cannot take more for now (a non-blocking pipe) is waited for. A backend
  // may keep the bytes until flush_stdout.
  virtual WriteStatus write_stdout(const char* data, size_t length) = 0;
  // Writes what write_stdout still keeps.
  virtual WriteStatus flush_stdout() { return {}; }
  // Writes the bytes unchanged to standard error (GetStdHandle + WriteFile),
  // for the program's messages; a failure there has no one to tell.
  virtual void write_stderr(const char* data, size_t length) = 0;
  // The system's text for the error code of a failed write ("No space left
  // on device"), without line end; valid until the next call.
  virtual const char* error_text(uint32_t error) = 0;

  // --- the processor itself -----------------------------------------------
  // Whether the EFLAGS ID bit (bit 21) can be toggled, i.e. CPUID exists.
  virtual bool cpuid_supported() = 0;
  // CPUID with EAX = leaf and ECX = subleaf, on the processor the thread is on.
  virtual CpuidRegs cpuid(uint32_t leaf, uint32_t subleaf) = 0;
  // RDTSC on the processor the thread is on.
  virtual uint64_t read_tsc() = 0;
  // XGETBV with ECX = `index` on the processor the thread is on. Only where
  // leaf 1 ECX bit 27 (OSXSAVE) is set: elsewhere the instruction faults.
  virtual uint64_t xgetbv(uint32_t index) = 0;

  // --- system information -------------------------------------------------
  // GetVersionExA; fills `info` (zeroed first) and reports success.
  virtual bool get_version(OsVersionInfo& info) = 0;
  // GetModuleHandleA("kernel32.dll") gives a handle.
  virtual bool kernel32_present() = 0;
  // IsWow64Process(GetCurrentProcess(), &value), looked up by name. With
  // `missing`, `value` is untouched; otherwise it holds what the call wrote.
  virtual LookupCall is_wow64_process(uint32_t& value) = 0;
  // GetSystemInfo: dwNumberOfProcessors.
  virtual uint32_t system_info_processor_count() = 0;
  // GetNativeSystemInfo, looked up by name: dwNumberOfProcessors.
  virtual LookupCall native_system_info_processor_count(uint32_t& count) = 0;
  // GetActiveProcessorGroupCount, looked up by name.
  virtual LookupCall active_processor_group_count(uint32_t& groups) = 0;
  // GetLogicalProcessorInformationEx(relation, buffer, &length), looked up by
  // name. `length` holds the buffer size on entry and the returned length
  // on exit (the size needed, where the call fails for a buffer too small).
  // The records are the process's own: their affinity masks pointer wide.
  virtual LookupCall logical_processor_information_ex(ProcessorRelation relation, uint8_t* buffer,
                                                      uint32_t& length) = 0;
  // GetLogicalProcessorInformation(buffer, &length), looked up by name
  // (Windows XP SP3 and later); `length` as above. Each record is a
  // pointer-wide processor mask, the relationship and 16 bytes of its facts.
  virtual LookupCall logical_processor_information(uint8_t* buffer, uint32_t& length) = 0;

  // The operating system: the Windows program's, or the Linux build's.
  virtual OsFamily os_family() = 0;
  // The text of a file of the kernel's interfaces below /sys or /proc (the
  // Linux build's topology, cpufreq and cpuinfo); false where there is no
  // such file, or no such kernel.
  virtual bool read_os_file(const char* path, std::string& text) = 0;

  // --- threads and affinity -----------------------------------------------
  // GetProcessAffinityMask(GetCurrentProcess(), ...). Masks are pointer wide.
  virtual bool process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) = 0;
  // SetThreadAffinityMask(GetCurrentThread(), mask): the previous mask, or 0
  // when the call failed.
  virtual uint64_t set_thread_affinity_mask(uint64_t mask) = 0;
  // Sleep(0): gives up the rest of the time slice.
  virtual void yield() = 0;
  // The processors the process may run on, lowest number first: writes up
  // to `capacity` of their numbers to `numbers` and returns how many there
  // are (0 when the query fails). On Windows the set bits of the process
  // mask; on Linux the process's affinity set, which may reach past 64.
  virtual uint32_t allowed_processors(uint32_t* numbers, uint32_t capacity) = 0;
  // Binds the thread to the one processor `number`; false when that fails.
  virtual bool bind_thread_to_processor(uint32_t number) = 0;

  // The microcode revision of processor `number` (the number a binding
  // takes), as the operating system states it.
  virtual MicrocodeAnswer microcode_revision(uint32_t number) = 0;

  // The frequencies the operating system states for processor `number`:
  // CallNtPowerInformation(ProcessorInformation), looked up by name in
  // "powrprof.dll", gives its record's MaxMhz (and no base); Linux gives
  // cpufreq's base_frequency and cpuinfo_max_freq.
  virtual FrequencyAnswer processor_frequencies(uint32_t number) = 0;

  // --- timing ---------------------------------------------------------------
  // QueryPerformanceFrequency / QueryPerformanceCounter.
  virtual bool query_performance_frequency(uint64_t& frequency) = 0;
  virtual bool query_performance_counter(uint64_t& counter) = 0;
  // GetLastError.
  virtual uint32_t last_error() = 0;
  // A millisecond clock independent of the performance counter
  // (GetTickCount), used only to bound a wait on a counter that stops.
  virtual uint32_t tick_count_ms() = 0;

  // The time-stamp counter's rate as the operating system states it, for
  // the all-processor dump where the measurement fails: on Windows the
  // "~MHz" registry value, on Linux the kernel's rate of the counter where
  // it gives one, else its "cpu MHz".
  virtual StatedClock stated_clock() = 0;

  // --- registry (read only, HKEY_LOCAL_MACHINE) ---------------------------
  // RegOpenKeyExA(HKLM, path, 0, KEY_READ) succeeds (the key is closed again).
  virtual bool registry_key_opens(const char* path) = 0;
  // The value `name` of key `path` when it is a 4-byte REG_DWORD; any other
  // type or size, a missing value or a missing key gives false.
  virtual bool registry_dword(const char* path, const char* name, uint32_t& value) = 0;
};

}  // namespace tavrik
