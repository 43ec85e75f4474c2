// tavrik32.exe, the Windows program.
#include "control/startup.h"
#include "core/options.h"
#include "platform/win32/win32_platform.h"

int main() {
  tavrik::Win32Platform platform(tavrik::skip_program_name(tavrik::win32_command_line()));
  tavrik::win32_exit_process(static_cast<uint32_t>(tavrik::run_program(platform)));
}
