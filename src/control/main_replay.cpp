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
#include <new>
#include <string>
#include <vector>

#include "control/startup.h"
#include "core/console.h"
#include "model/model.h"
#include "platform/linux/write_all.h"
#include "platform/simulated/replay_settings.h"

namespace {

// One line on standard error, exit code 2. The message may quote the words
// of a dump's settings line: each control byte is written as "?".
int fail(const std::string& message) {
  std::fprintf(stderr, "tavrik32-replay: %s\n", tavrik::shown_text(message).c_str());
  return 2;
}

// Writes the text to standard output: `code` when it was written whole,
// else 1, with a message where the system refused the write (a closed
// output or a reader that has gone is told nothing).
int write_stdout(const std::string& text, int code) {
  const tavrik::WriteStatus status = tavrik::write_all(1, text.data(), text.size());
  if (status.result == tavrik::WriteResult::written) {
    return code;
  }
  if (status.result == tavrik::WriteResult::failed) {
    std::fprintf(stderr, "tavrik32-replay: cannot write to standard output: %s\n",
                 std::strerror(static_cast<int>(status.error)));
  }
  return 1;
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

// The dump file read as a stream into the dump reader, which refuses it
// as soon as it finds a fault (a NUL byte of /dev/zero, 64 MB passed), so
// that no more of the file is read than that. False with the message: the
// system's reason for a file that cannot be read, or the reader's fault
// with the file and line.
bool read_dump_file(const std::string& path, tavrik::CpuidDump& dump, std::string& message) {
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
  tavrik::DumpReader reader;
  std::vector<char> block(65536);  // on the heap: no frame above 8 KB
  bool taken = true;
  while (taken) {
    const ssize_t got = ::read(fd, block.data(), block.size());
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
    taken = reader.add(block.data(), static_cast<size_t>(got));
  }
  ::close(fd);
  if (taken && reader.finish(dump)) {
    return true;
  }
  const tavrik::DumpError& error = reader.error();
  message =
      (error.line == 0 ? path : path + ":" + std::to_string(error.line)) + ": " + error.message;
  return false;
}

// The machine of a dump file: the dump, and its facts after its settings
// line and then `settings`; false with the message of a refusal.
bool load_machine(const std::string& path, const std::vector<std::string>& settings,
                  tavrik::CpuidDump& dump, tavrik::MachineFacts& facts, std::string& message) {
  if (!read_dump_file(path, dump, message)) {
    return false;
  }
  tavrik::DumpError error;
  if (!tavrik::dump_machine_facts(dump, settings, facts, error)) {
    message = error.line == 0 ? error.message
                              : path + ":" + std::to_string(error.line) + ": " + error.message;
    return false;
  }
  return true;
}

// The replay of the request's dump, or the difference of its two: its exit
// code.
int replay(const tavrik::ReplayRequest& request) {
  std::string message;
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
    return write_stdout(report, code);
  }
  tavrik::SimulatedPlatform platform(std::move(dump), std::move(facts), request.option_text);
  const int ran = tavrik::run_program(platform);
  const int code = write_stdout(platform.output(), ran);
  tavrik::write_all(2, platform.error_output().data(), platform.error_output().size());
  return code;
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
    return write_stdout(tavrik::replay_usage(), 0);
  }
  if (request.list_tables) {
    return write_stdout(table_listing(), 0);
  }

  // A dump that needs more memory than the process may have (a limit set
  // with ulimit, say) is refused like any other.
  try {
    return replay(request);
  } catch (const std::bad_alloc&) {
    return fail(request.dump_file + ": not enough memory to replay the dump");
  }
}
