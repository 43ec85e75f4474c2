// Test support: small simulated machines built in code or read from the
// real dumps of tests/data/cpuid-dumps, and a way to run the whole program on them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "control/startup.h"
#include "core/console.h"
#include "core/run_context.h"
#include "detect/detect.h"
#include "facts/facts.h"
#include "platform/cpuid_dump.h"
#include "platform/simulated/replay_settings.h"
#include "platform/simulated/simulated_platform.h"

namespace tavrik::test {

// One CPUID answer of a hand-made machine.
struct Leaf {
  uint32_t leaf;
  uint32_t subleaf;
  CpuidRegs regs;
};

// A dump of `processors` identical processors holding the given leaves.
inline CpuidDump make_dump(std::initializer_list<Leaf> leaves, size_t processors = 1) {
  CpuidDump dump;
  dump.processors.resize(processors);
  for (auto& p : dump.processors) {
    for (const Leaf& l : leaves) {
      p.leaves[{l.leaf, l.subleaf}] = l.regs;
    }
  }
  return dump;
}

// Leaf 0 registers for a 12-character vendor text.
inline CpuidRegs vendor_leaf(uint32_t max_leaf, const char* vendor) {
  auto word = [&](int offset) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v |= static_cast<uint32_t>(static_cast<unsigned char>(vendor[offset + i])) << (8 * i);
    }
    return v;
  };
  return {max_leaf, word(0), word(8), word(4)};
}

// Registers of the name-string leaves 0x80000002..4 for a text (padded with
// NUL to 48 bytes); `part` is 0, 1 or 2.
inline CpuidRegs name_leaf(const std::string& name, int part) {
  std::string padded = name;
  padded.resize(48, '\0');
  uint32_t r[4] = {};
  for (int reg = 0; reg < 4; ++reg) {
    for (int i = 0; i < 4; ++i) {
      r[reg] |= static_cast<uint32_t>(static_cast<unsigned char>(padded[16 * part + 4 * reg + i]))
                << (8 * i);
    }
  }
  return {r[0], r[1], r[2], r[3]};
}

inline std::filesystem::path dumps_dir() {
  return TAVRIK32_DUMPS_DIR;
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A dump of the corpus by its path relative to its folder.
inline CpuidDump load_dump(const std::string& relative) {
  CpuidDump dump;
  DumpError error;
  const std::string text = read_file(dumps_dir() / relative);
  EXPECT_TRUE(parse_cpuid_dump(text, dump, error))
      << relative << ":" << error.line << ": " << error.message;
  return dump;
}

// Every dump file of the corpus, relative paths, sorted.
inline std::vector<std::string> all_dump_files() {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dumps_dir())) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      files.push_back(std::filesystem::relative(entry.path(), dumps_dir()).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The text after a report line's label, up to the line's end; "-" when the
// report has no such line.
inline std::string line_after(const std::string& report, const std::string& label) {
  const size_t at = report.find(label);
  if (at == std::string::npos) {
    return "-";
  }
  // The line ends at LF, after its CR where the system writes one.
  const size_t start = at + label.size();
  const size_t end = report.find('\n', start);
  const size_t cr = end != std::string::npos && end > start && report[end - 1] == '\r' ? 1 : 0;
  return report.substr(start, end == std::string::npos ? std::string::npos : end - cr - start);
}

// A dump of `n` processors, each with the leaves `leaves(i)` gives.
inline CpuidDump machine_of(size_t n, const std::function<std::vector<Leaf>(uint32_t)>& leaves) {
  CpuidDump dump;
  dump.processors.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    for (const Leaf& l : leaves(i)) {
      dump.processors[i].leaves[{l.leaf, l.subleaf}] = l.regs;
    }
  }
  return dump;
}

// Leaf-4 style entry: kind byte, `sharing` logical processors, ways x 64-byte
// lines x sets.
inline CpuidRegs cache(uint32_t kind, uint32_t sharing, uint32_t ways, uint32_t sets) {
  return {kind | ((sharing - 1) << 14), ((ways - 1) << 22) | 63, sets - 1, 0};
}

// An Atom-class server part (the corpus has none such): eight cores in four
// modules of two, each module one 1 MB L2; no L3.
inline CpuidDump atom_modules_machine() {
  return machine_of(8, [](uint32_t i) -> std::vector<Leaf> {
    return {
        {0, 0, vendor_leaf(0xB, "GenuineIntel")},
        {1, 0, {0x000406D8, (i << 24) | 0x00080800, 0x43D8E3BF, 0xBFEBFBFF}},
        {4, 0, cache(0x121, 1, 8, 64)},
        {4, 1, cache(0x122, 1, 8, 64)},
        {4, 2, cache(0x143, 2, 16, 1024)},
        {0xB, 0, {0, 1, 0x100, i}},
        {0xB, 1, {3, 8, 0x201, i}},
        {0x80000000, 0, {0x80000008, 0, 0, 0}},
        {0x80000006, 0, {0, 0, 0x04008040, 0}},
    };
  });
}

// A dump with another name string in every processor.
inline CpuidDump renamed(CpuidDump dump, const std::string& name) {
  for (DumpProcessor& p : dump.processors) {
    for (int part = 0; part < 3; ++part) {
      p.leaves[{0x80000002u + static_cast<uint32_t>(part), 0}] = name_leaf(name, part);
    }
  }
  return dump;
}

// A 32-bit value as 0x and eight hexadecimal digits, for messages.
inline std::string hex32(uint32_t value) {
  static const char* const kDigits = "0123456789ABCDEF";
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) {
    text += kDigits[(value >> shift) & 0xF];
  }
  return text;
}

// A text, or "-" for none.
inline std::string text_or_dash(const char* text) {
  return text == nullptr ? "-" : text;
}

// A survey record of a processor and its APIC ID, for records made by hand.
inline SurveyedProcessor surveyed_processor(uint32_t number, uint8_t apic_id) {
  SurveyedProcessor p;
  p.number = number;
  p.initial_apic_id = apic_id;
  p.apic_id = apic_id;
  return p;
}

// The machine tavrik32-replay makes of a dump with the settings (the dump's
// settings line included); a refusal fails the test.
inline MachineFacts replay_facts(const CpuidDump& dump,
                                 const std::vector<std::string>& settings = {}) {
  MachineFacts facts;
  DumpError error;
  EXPECT_TRUE(dump_machine_facts(dump, settings, facts, error))
      << error.line << ": " << error.message;
  return facts;
}

// Runs the whole program and returns everything it wrote.
inline std::string run_program_on(const CpuidDump& dump, const MachineFacts& facts,
                                  const std::string& options) {
  SimulatedPlatform platform(dump, facts, options);
  run_program(platform);
  return platform.output();
}

// A context over a fresh record, for testing single steps; what a form
// writes to `out` lands in the platform's output.
struct Machine {
  Machine(CpuidDump dump, MachineFacts facts = {}, uint16_t options = 0)
      : platform(std::move(dump), std::move(facts)),
        ctx{state, OptionFlags{options}, platform},
        out(platform) {}
  ProcessorState state;
  SimulatedPlatform platform;
  RunContext ctx;
  ConsoleOutput out;

  // The form's steps on the record as it stands, finished as detection
  // finishes it (its last step settles the cache lines), and the facts the
  // form writes.
  Facts facts_for(ReportForm form) {
    settle_cache_lines(ctx);
    return gather_form_facts(ctx, form);
  }
};

}  // namespace tavrik::test
