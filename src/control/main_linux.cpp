// tavrik32 on Linux.
#include <signal.h>

#include "control/startup.h"
#include "platform/linux/linux_platform.h"

int main(int argc, char** argv) {
  // A closed or broken standard output must never end the run early.
  signal(SIGPIPE, SIG_IGN);
  tavrik::LinuxPlatform platform(argc, argv);
  return tavrik::run_program(platform);
}
