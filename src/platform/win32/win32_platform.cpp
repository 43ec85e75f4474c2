#include "platform/win32/win32_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/x86_instructions.h"

namespace tavrik {

namespace {

static_assert(sizeof(OSVERSIONINFOA) == 148, "the version record is 148 bytes");
static_assert(sizeof(OsVersionInfo::service_pack) == sizeof(OSVERSIONINFOA::szCSDVersion),
              "the service-pack text has the width of the version record's");
static_assert(KEY_READ == 0x20019, "the registry is opened for reading only");
static_assert(sizeof(DWORD_PTR) == sizeof(void*), "affinity masks are pointer wide");

// A kernel32 function that older Windows versions lack, looked up by name so
// that the program still starts where it is missing. `Fn` is the function's
// own pointer type; the result is null when kernel32 has no handle or does
// not export the name.
template <typename Fn>
Fn kernel32_function(const char* name) {
  HMODULE kernel32 = GetModuleHandleA("kernel32.dll");
  if (kernel32 == nullptr) {
    return nullptr;
  }
  // FARPROC goes through the generic function pointer type to the real one.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(kernel32, name)));
}

// One record of CallNtPowerInformation(ProcessorInformation), as Microsoft
// documents PROCESSOR_POWER_INFORMATION (the compiler's headers lack it).
struct ProcessorPowerRecord {
  ULONG number;
  ULONG max_mhz;
  ULONG current_mhz;
  ULONG mhz_limit;
  ULONG max_idle_state;
  ULONG current_idle_state;
};
static_assert(sizeof(ProcessorPowerRecord) == 24, "a processor power record is 24 bytes");

// CallNtPowerInformation, from powrprof.dll, which not every Windows has.
using CallNtPowerInformationFn = LONG(WINAPI*)(int level, PVOID input, ULONG input_length,
                                               PVOID output, ULONG output_length);
constexpr int kProcessorInformation = 11;  // POWER_INFORMATION_LEVEL
constexpr LONG kStatusBufferTooSmall = static_cast<LONG>(0xC0000023);

// QueryPerformanceFrequency or QueryPerformanceCounter: the value is 0 when
// the call fails.
bool read_large_integer(BOOL(WINAPI* query)(LARGE_INTEGER*), uint64_t& out) {
  LARGE_INTEGER value;
  value.QuadPart = 0;
  const bool ok = query(&value) != FALSE;
  out = static_cast<uint64_t>(value.QuadPart);
  return ok;
}

}  // namespace

const char* win32_command_line() {
  return GetCommandLineA();
}

void win32_exit_process(uint32_t code) {
  ExitProcess(code);
}

WriteStatus Win32Platform::write_stdout(const char* data, size_t length) {
  // The handle is fetched anew for every piece. A process without one, a
  // closed handle and a pipe whose reader has gone (Wine reports that as
  // ERROR_PIPE_NOT_CONNECTED) are a closed output.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    return {WriteResult::closed, 0};
  }
  while (length > 0) {
    DWORD written = 0;
    if (WriteFile(out, data, static_cast<DWORD>(length), &written, nullptr) == FALSE) {
      const DWORD error = GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
          error == ERROR_PIPE_NOT_CONNECTED || error == ERROR_INVALID_HANDLE) {
        return {WriteResult::closed, error};
      }
      return {WriteResult::failed, error};
    }
    if (written == 0) {
      Sleep(1);  // a non-blocking pipe that is full: its reader takes its time
    }
    data += written;
    length -= written;
  }
  return {};
}

void Win32Platform::write_stderr(const char* data, size_t length) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD written = 0;
  WriteFile(err, data, static_cast<DWORD>(length), &written, nullptr);
}

const char* Win32Platform::error_text(uint32_t error) {
  // The system's message, without its line end, and the code itself.
  char text[200] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && std::strchr("\r\n .", reason.back()) != nullptr) {
    reason.pop_back();
  }
  const std::string code = "error " + std::to_string(error);
  error_text_ = reason.empty() ? code : reason + " (" + code + ")";
  return error_text_.c_str();
}

#if !defined(TAVRIK32_X86)
#error "tavrik32.exe is built for x86 processors only"
#endif

bool Win32Platform::get_version(OsVersionInfo& info) {
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;  // 148
  const bool ok = GetVersionExA(&version) != FALSE;
  info.major = version.dwMajorVersion;
  info.minor = version.dwMinorVersion;
  info.build = version.dwBuildNumber;
  std::memcpy(info.service_pack, version.szCSDVersion, sizeof info.service_pack);
  info.service_pack[sizeof info.service_pack - 1] = '\0';
  return ok;
}

bool Win32Platform::kernel32_present() {
  return GetModuleHandleA("kernel32.dll") != nullptr;
}

LookupCall Win32Platform::is_wow64_process(uint32_t& value) {
  const auto is_wow64 = kernel32_function<decltype(&::IsWow64Process)>("IsWow64Process");
  if (is_wow64 == nullptr) {
    return LookupCall::missing;
  }
  BOOL answer = static_cast<BOOL>(value);
  const bool ok = is_wow64(GetCurrentProcess(), &answer) != FALSE;
  value = static_cast<uint32_t>(answer);
  return ok ? LookupCall::ok : LookupCall::failed;
}

uint32_t Win32Platform::system_info_processor_count() {
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

LookupCall Win32Platform::native_system_info_processor_count(uint32_t& count) {
  const auto native_info =
      kernel32_function<decltype(&::GetNativeSystemInfo)>("GetNativeSystemInfo");
  if (native_info == nullptr) {
    return LookupCall::missing;
  }
  SYSTEM_INFO info;
  std::memset(&info, 0, sizeof info);
  native_info(&info);  // reports no result
  count = info.dwNumberOfProcessors;
  return LookupCall::ok;
}

LookupCall Win32Platform::active_processor_group_count(uint32_t& groups) {
  const auto group_count =
      kernel32_function<decltype(&::GetActiveProcessorGroupCount)>("GetActiveProcessorGroupCount");
  if (group_count == nullptr) {
    return LookupCall::missing;
  }
  const WORD answer = group_count();  // 0 on failure
  groups = answer;
  return answer != 0 ? LookupCall::ok : LookupCall::failed;
}

LookupCall Win32Platform::logical_processor_information_ex(ProcessorRelation relation,
                                                           uint8_t* buffer, uint32_t& length) {
  const auto processor_information =
      kernel32_function<decltype(&::GetLogicalProcessorInformationEx)>(
          "GetLogicalProcessorInformationEx");
  if (processor_information == nullptr) {
    return LookupCall::missing;
  }
  // The records are handed back exactly as the call left them; the caller
  // reads them only inside the returned length.
  DWORD returned = length;
  const bool ok =
      processor_information(static_cast<LOGICAL_PROCESSOR_RELATIONSHIP>(relation),
                            reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION_EX>(buffer),
                            &returned) != FALSE;
  length = returned;
  return ok ? LookupCall::ok : LookupCall::failed;
}

LookupCall Win32Platform::logical_processor_information(uint8_t* buffer, uint32_t& length) {
  const auto processor_information = kernel32_function<decltype(&::GetLogicalProcessorInformation)>(
      "GetLogicalProcessorInformation");
  if (processor_information == nullptr) {
    return LookupCall::missing;
  }
  DWORD returned = length;
  const bool ok =
      processor_information(reinterpret_cast<PSYSTEM_LOGICAL_PROCESSOR_INFORMATION>(buffer),
                            &returned) != FALSE;
  length = returned;
  return ok ? LookupCall::ok : LookupCall::failed;
}

bool Win32Platform::process_affinity_mask(uint64_t& process_mask, uint64_t& system_mask) {
  // Pointer-wide masks: a 64-bit build passes 64-bit variables.
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  const bool ok = GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != FALSE;
  process_mask = process;
  system_mask = system;
  return ok;
}

uint64_t Win32Platform::set_thread_affinity_mask(uint64_t mask) {
  // A 32-bit build has 32-bit masks; the survey never asks beyond bit 31.
  return SetThreadAffinityMask(GetCurrentThread(), static_cast<DWORD_PTR>(mask));
}

uint32_t Win32Platform::allowed_processors(uint32_t* numbers, uint32_t capacity) {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) == FALSE) {
    return 0;
  }
  uint32_t count = 0;
  for (uint32_t n = 0; n < sizeof(DWORD_PTR) * 8; ++n) {
    if (((process >> n) & 1) != 0) {
      if (count < capacity) {
        numbers[count] = n;
      }
      ++count;
    }
  }
  return count;
}

bool Win32Platform::bind_thread_to_processor(uint32_t number) {
  if (number >= sizeof(DWORD_PTR) * 8) {
    return false;
  }
  return SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << number) != 0;
}

// Windows keeps each processor's microcode revision under its key of
// HARDWARE\DESCRIPTION\System\CentralProcessor as "Update Revision", an
// 8-byte REG_BINARY holding the update-signature register (MSR 0x8B) as the
// kernel read it, lowest byte first: "00 00 00 00 1E 00 00 00" is Intel's
// revision 1Eh (Mozilla's support article "Update processor microcode"
// shows the layout). Intel keeps the revision in the register's high half
// (Intel SDM vol. 3A, "Microcode Update Signature", IA32_BIOS_SIGN_ID bits
// 63:32); AMD in its low half (AMD's processor programming references,
// MSR0000_008B "Patch Level", bits 31:0). Windows 95 to ME have no such
// value.
MicrocodeAnswer Win32Platform::microcode_revision(uint32_t number) {
  const std::string path =
      "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\" + std::to_string(number);
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return {};
  }
  BYTE data[8] = {};
  DWORD type = REG_NONE;
  DWORD size = sizeof data;
  const LONG result = RegQueryValueExA(key, "Update Revision", nullptr, &type, data, &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_BINARY || size != sizeof data) {
    return {};
  }
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) {
    value = value << 8 | data[i];
  }
  return {MicrocodeForm::update_signature_register, value};
}

// The record of processor `number` among those CallNtPowerInformation
// writes, one per processor; the buffer grows until they fit.
FrequencyAnswer Win32Platform::processor_frequencies(uint32_t number) {
  HMODULE powrprof = LoadLibraryA("powrprof.dll");
  if (powrprof == nullptr) {
    return {};
  }
  const auto call = reinterpret_cast<CallNtPowerInformationFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(powrprof, "CallNtPowerInformation")));
  FrequencyAnswer answer;
  if (call != nullptr) {
    SYSTEM_INFO info;
    std::memset(&info, 0, sizeof info);
    GetSystemInfo(&info);
    for (size_t count = info.dwNumberOfProcessors == 0 ? 1 : info.dwNumberOfProcessors;
         count <= 4096; count *= 2) {
      std::vector<ProcessorPowerRecord> records(count);
      const LONG status = call(kProcessorInformation, nullptr, 0, records.data(),
                               static_cast<ULONG>(records.size() * sizeof(ProcessorPowerRecord)));
      if (status == kStatusBufferTooSmall) {
        continue;
      }
      for (const ProcessorPowerRecord& record : records) {
        if (status == 0 && record.number == number) {
          answer.max_mhz = record.max_mhz;
          break;
        }
      }
      break;
    }
  }
  FreeLibrary(powrprof);
  return answer;
}

void Win32Platform::yield() {
  Sleep(0);
}

bool Win32Platform::query_performance_frequency(uint64_t& frequency) {
  return read_large_integer(QueryPerformanceFrequency, frequency);
}

bool Win32Platform::query_performance_counter(uint64_t& counter) {
  return read_large_integer(QueryPerformanceCounter, counter);
}

uint32_t Win32Platform::last_error() {
  return GetLastError();
}

uint32_t Win32Platform::tick_count_ms() {
  return GetTickCount();
}

StatedClock Win32Platform::stated_clock() {
  uint32_t mhz = 0;
  if (registry_dword(kProcessorKey, kMhzValue, mhz) && mhz != 0) {
    return {StatedRate::registry_mhz, uint64_t{mhz} * 1000};
  }
  return {};
}

bool Win32Platform::registry_key_opens(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

bool Win32Platform::registry_dword(const char* path, const char* name, uint32_t& value) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return false;
  }
  // Only a 4-byte REG_DWORD is a number: a REG_SZ "800" read as one would
  // give a clock of 12344 MHz.
  DWORD type = REG_NONE;
  DWORD data = 0;
  DWORD size = sizeof data;
  const LONG result =
      RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
  RegCloseKey(key);
  if (result != ERROR_SUCCESS || type != REG_DWORD || size != sizeof data) {
    return false;
  }
  value = data;
  return true;
}

}  // namespace tavrik
