// tavrik32-replay: the whole program on a simulated machine made from a
// saved CPUID dump.
//
//   tavrik32-replay [SETTING...] DUMPFILE [OPTION...]
//   tavrik32-replay --tables
//   tavrik32-replay --diff FILE1 FILE2
//   tavrik32-replay --help
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "control/startup.h"
#include "model/model.h"
#include "platform/linux/write_all.h"
#include "platform/simulated/replay_settings.h"

namespace {

void write_stdout(const std::string& text) {
  tavrik::write_all(1, text.data(), text.size());
}

int fail(const std::string& message) {
  std::fprintf(stderr, "tavrik32-replay: %s\n", message.c_str());
  return 2;
}

std::string table_listing() {
  std::string out;
  char key[16];
  for (const tavrik::NamedTable& named : tavrik::all_model_tables()) {
    for (const tavrik::ModelEntry& row : named.table) {
      std::snprintf(key, sizeof key, "%08X", static_cast<unsigned>(row.key));
      if (row.any_stepping) {
        key[7] = 'x';  // the row answers for the steppings of its die
      }
      out += named.name;
      out += '\t';
      out += key;
      out += '\t';
      out += row.text;
      if (row.words != nullptr) {
        out += '\t';
        out += row.words;  // the name string's words the row answers to
      }
      out += '\n';
    }
  }
  return out;
}

// The whole dump file, or false with the system's reason for the failure.
bool read_dump_file(const std::string& path, std::string& text, std::string& message) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    message = path + ": cannot open the dump file: " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    message = path + ": cannot read the dump file: " + std::strerror(EISDIR);
    return false;
  }
  char block[65536];
  while (true) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      message = path + ": cannot read the dump file: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) {
      break;
    }
    text.append(block, static_cast<size_t>(got));
  }
  ::close(fd);
  return true;
}

// The machine of a dump file: the dump, and its facts after its settings
// line and then `settings`; false with the message of a refusal.
bool load_machine(const std::string& path, const std::vector<std::string>& settings,
                  tavrik::CpuidDump& dump, tavrik::MachineFacts& facts, std::string& message) {
  std::string text;
  if (!read_dump_file(path, text, message)) {
    return false;
  }
  tavrik::DumpError error;
  if (!tavrik::parse_cpuid_dump(text, dump, error)) {
    const std::string where = error.line == 0 ? path : path + ":" + std::to_string(error.line);
    message = where + ": " + error.message;
    return false;
  }
  if (!tavrik::dump_machine_facts(dump, settings, facts, error)) {
    message = error.line == 0 ? error.message
                              : path + ":" + std::to_string(error.line) + ": " + error.message;
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args(argv + 1, argv + argc);
  tavrik::ReplayRequest request;
  std::string message;
  if (!tavrik::split_replay_arguments(args, request, message)) {
    return fail(message);
  }
  if (request.help) {
    write_stdout(tavrik::replay_usage());
    return 0;
  }
  if (request.list_tables) {
    write_stdout(table_listing());
    return 0;
  }

  tavrik::CpuidDump dump;
  tavrik::MachineFacts facts;
  if (!load_machine(request.dump_file, request.settings, dump, facts, message)) {
    return fail(message);
  }
  if (request.diff) {
    // Each dump's settings line applies to its own machine.
    tavrik::CpuidDump second_dump;
    tavrik::MachineFacts second_facts;
    if (!load_machine(request.second_dump_file, {}, second_dump, second_facts, message)) {
      return fail(message);
    }
    tavrik::SimulatedPlatform first(std::move(dump), std::move(facts));
    tavrik::SimulatedPlatform second(std::move(second_dump), std::move(second_facts));
    std::string report;
    const int code =
        tavrik::run_difference(first, request.dump_file, second, request.second_dump_file, report);
    write_stdout(report);
    return code;
  }
  tavrik::SimulatedPlatform platform(std::move(dump), std::move(facts), request.option_text);
  const int code = tavrik::run_program(platform);
  write_stdout(platform.output());
  tavrik::write_all(2, platform.error_output().data(), platform.error_output().size());
  return code;
}
