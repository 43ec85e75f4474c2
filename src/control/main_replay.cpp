// tavrik32-replay: the whole program on a simulated machine made from a
// saved CPUID dump.
//
//   tavrik32-replay [SETTING...] DUMPFILE [OPTION...]
//   tavrik32-replay --tables
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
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
      out += named.name;
      out += '\t';
      out += key;
      out += '\t';
      out += row.text;
      out += '\n';
    }
  }
  return out;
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
  if (request.list_tables) {
    write_stdout(table_listing());
    return 0;
  }

  std::ifstream in(request.dump_file, std::ios::binary);
  if (!in) {
    return fail(request.dump_file + ": cannot open the dump file");
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    return fail(request.dump_file + ": cannot read the dump file");
  }
  tavrik::CpuidDump dump;
  tavrik::DumpError error;
  if (!tavrik::parse_cpuid_dump(buffer.str(), dump, error)) {
    const std::string where =
        error.line == 0 ? request.dump_file : request.dump_file + ":" + std::to_string(error.line);
    return fail(where + ": " + error.message);
  }
  tavrik::MachineFacts facts = tavrik::default_facts(dump);
  if (!tavrik::apply_settings(request.settings, facts, message)) {
    return fail(message);
  }
  tavrik::SimulatedPlatform platform(std::move(dump), std::move(facts), request.option_text);
  tavrik::run_program(platform);
  write_stdout(platform.output());
  return 0;
}
