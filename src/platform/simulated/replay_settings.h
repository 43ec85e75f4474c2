// The settings of tavrik32-replay, which describe the machine around a saved
// CPUID dump: `--name=value` words before the dump file's name.
#pragma once

#include <string>
#include <vector>

#include "platform/simulated/simulated_platform.h"

namespace tavrik {

struct ReplayRequest {
  bool help = false;             // --help or -h: print the usage text
  bool list_tables = false;      // --tables: print the model tables, no dump
  bool diff = false;             // --diff FILE1 FILE2: what differs between two dumps
  std::string second_dump_file;  // --diff's FILE2 (FILE1 is dump_file)
  std::string dump_file;
  std::string option_text;  // the words after the dump file, joined by spaces
  std::vector<std::string> settings;
};

// Splits the arguments (without the program name). Returns false with a
// message when they do not have the form [SETTING...] DUMPFILE [OPTION...],
// --tables, --help or --diff FILE1 FILE2.
bool split_replay_arguments(const std::vector<std::string>& args, ReplayRequest& request,
                            std::string& message);

// The usage text of --help: the command forms and every setting with its
// range.
std::string replay_usage();

// The facts a dump implies before any setting: one processor per block, the
// clock from the name string, else leaf 0x16's base frequency (EAX bits
// 0-15, MHz) where processor 0's leaf 0 reaches that leaf and it is not 0,
// else 1000 MHz; the registry value from the clock.
MachineFacts default_facts(const CpuidDump& dump);

// Applies the settings in order. Returns false with a message naming the
// first unknown, malformed or out-of-range setting and what it takes.
bool apply_settings(const std::vector<std::string>& settings, MachineFacts& facts,
                    std::string& message);

// The facts of the machine a dump describes: its defaults, then the
// settings of its settings line, then `settings` (the command line's), which
// override the line's. False on a refusal: `error` holds the message, and
// the settings line's number when the fault is in that line (0 otherwise).
bool dump_machine_facts(const CpuidDump& dump, const std::vector<std::string>& settings,
                        MachineFacts& facts, DumpError& error);

// The clock in kHz that a name string states: the first "@ N GHz" (blanks
// allowed around N), else the first number directly followed by "MHz", else
// 0 when it states none.
uint64_t clock_khz_from_name(const std::string& name);

}  // namespace tavrik
