// Whole reports, byte for byte, on a few machines that take different paths
// through the reports. The expected outputs are tests/golden/<machine>/<form>.txt.
//
// To rewrite them after an intended change, run the tests with
// TAVRIK32_UPDATE_GOLDEN=1 and read every changed file before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "guest_dump.h"
#include "machine.h"

namespace tavrik {
namespace {

struct Form {
  const char* name;
  const char* options;
};

constexpr Form kStandard{"standard", ""};
constexpr Form kVerbose{"verbose", "/V"};
constexpr Form kShort{"short", "/S"};
constexpr Form kFrequency{"frequency", "/F"};
constexpr Form kXmlForm{"xml", "/X"};
constexpr Form kDebug{"debug", "/D"};
constexpr Form kHelp{"help", "/?"};
constexpr Form kJsonForm{"json", "/J"};
constexpr Form kExtendedForm{"extended", "/E"};
constexpr Form kPrometheusForm{"prometheus", "/P"};

struct GoldenMachine {
  const char* name;
  const char* dump_file;                 // in tests/data/cpuid-dumps, or nullptr
  std::function<CpuidDump()> make_dump;  // a hand-made machine otherwise
  std::vector<Form> forms;
  void (*adjust)(MachineFacts&) = nullptr;  // facts beyond what the dump implies
};

// A Pentium III (Coppermine) without name string: the legacy brand-index name.
CpuidDump coppermine() {
  return test::make_dump({
      {0, 0, test::vendor_leaf(3, "GenuineIntel")},
      {1, 0, {0x00000686, 0x00000002, 0x00000000, 0x0383F9FF}},
      {2, 0, {0x03020101, 0x00000000, 0x00000000, 0x0C040882}},
      {0x80000000, 0, {0x00000003, 0x00000000, 0x00000000, 0x00000000}},
  });
}

// The forms of a machine that only the added model tables name; a build
// without those tables has none to compare.
const std::vector<Form> kRecentHybridForms =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kStandard, kVerbose, kShort, kXmlForm}
                           : std::vector<Form>{};
const std::vector<Form> kRecentVerboseXml =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kVerbose, kXmlForm} : std::vector<Form>{};
const std::vector<Form> kRecentVerboseJson =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kVerbose, kJsonForm, kExtendedForm}
                           : std::vector<Form>{};
const std::vector<Form> kRecentExtendedJson =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kExtendedForm, kJsonForm} : std::vector<Form>{};
const std::vector<Form> kRecentExtendedJsonMetrics =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kExtendedForm, kJsonForm, kPrometheusForm}
                           : std::vector<Form>{};
const std::vector<Form> kRecentHybridExtendedForms =
    TAVRIK32_RECENT_MODELS
        ? std::vector<Form>{kStandard, kVerbose, kShort, kXmlForm, kExtendedForm, kJsonForm}
        : std::vector<Form>{};
const std::vector<Form> kRecentVerboseShort =
    TAVRIK32_RECENT_MODELS ? std::vector<Form>{kVerbose, kShort} : std::vector<Form>{};

const std::vector<GoldenMachine>& machines() {
  static const std::vector<GoldenMachine> list = {
      // The typical run: a desktop Core 2 Duo.
      {"intel-core2duo-conroe",
       "intel/intel-0006F6-conroe.txt",
       nullptr,
       {kStandard, kVerbose, kShort, kFrequency, kXmlForm, kDebug, kJsonForm, kExtendedForm,
        kPrometheusForm}},
      // 3DNow! and SSE4A, Cool'n'Quiet, six cores.
      {"amd-phenom2-thuban", "amd/amd-100FA0-thuban.txt", nullptr, {kVerbose, kShort, kXmlForm}},
      // Cyrix: no vendor name in the short form.
      {"cyrix-mii", "cyrix/cyrix-000600-mii.txt", nullptr, {kVerbose, kShort, kXmlForm}},
      // IDT: the Centaur levels of the debug dump.
      {"centaur-winchip2",
       "centaur/centaur-000585-winchip2.txt",
       nullptr,
       {kVerbose, kShort, kXmlForm, kDebug}},
      {"intel-p3-brand-index",
       nullptr,
       coppermine,
       {kStandard, kXmlForm},
       [](MachineFacts& f) { f.clock_khz = 933360; }},
      // No time-stamp counter.
      {"intel-486",
       "intel/intel-000480-i486.txt",
       nullptr,
       {kStandard, kShort, kFrequency, kXmlForm}},
      // No CPUID: the help text (which the run writes before the CPUID test)
      // and the refusal.
      {"no-cpuid",
       nullptr,
       [] {
         return test::make_dump({{0, 0, test::vendor_leaf(1, "GenuineIntel")}});
       },
       {kHelp, kStandard, kJsonForm, kPrometheusForm},
       [](MachineFacts& f) { f.no_cpuid = true; }},
      // A vendor text that is not recognised.
      {"unknown-vendor-iotel",
       "other/other-0306C3-genuineiotel-haswell.txt",
       nullptr,
       {kVerbose, kShort, kXmlForm}},
      // Makers beyond the six vendor texts: Hygon (AMD's rules but refinement),
      // an x86 emulator (no display name, descriptor caches, one package).
      {"hygon-c86-3250",
       "hygon/hygon-900F11-c86-3250.txt",
       nullptr,
       {kVerbose, kShort, kXmlForm, kJsonForm, kExtendedForm}},
      {"x86-emulator-virtual-cpu",
       "other/other-000F4A-virtual-cpu.txt",
       nullptr,
       {kVerbose, kShort, kXmlForm}},
      // Zhaoxin, named by the added Centaur table: one package of eight cores
      // counted by leaf 4 and the survey, its L3 from leaf 4.
      {"zhaoxin-kx-7000", "centaur/centaur-0607B1-zhaoxin-kx-7000.txt", nullptr, kRecentVerboseXml},
      // Family 5 processors that only the added model tables name: the Geode
      // LX (AMD's vendor text), the Rise mP6 II (no name string) and the
      // Quark D2000.
      {"amd-geode-lx", "amd/amd-0005A2-geode-lx.txt", nullptr, kRecentVerboseShort},
      {"rise-mp6-ii", "rise/rise-000580-mp6-ii.txt", nullptr, kRecentVerboseShort},
      {"intel-quark-d2000", "intel/intel-000596-quark-d2000.txt", nullptr, kRecentVerboseShort},
      // Processors that only the added model tables name, hybrid ones whose
      // cache lines describe both kinds of core. Each run starts on an E-core
      // and reports what a start on a P-core does. A Core i9 with 14 cores
      // and 20 threads:
      {"intel-alderlake-p-i9-12900h", "intel/intel-0906A3-alderlake-p.txt", nullptr,
       kRecentHybridExtendedForms, [](MachineFacts& f) { f.start_cpu = 19; }},
      // A Core Ultra 9 with 8 P-cores and 16 E-cores:
      {"intel-arrowlake-hx-ultra9-275hx", "intel/intel-0C0662-arrowlake-hx.txt", nullptr,
       kRecentVerboseJson,
       [](MachineFacts& f) {
         f.start_cpu = 23;
         f.clock_khz = 2394500;
       }},
      // Three kinds of core on two processes: the extended report's lines
      // broken after the last "+" that fits.
      {"intel-meteorlake-h", "intel/intel-0A06A4-meteorlake-h.txt", nullptr, kRecentExtendedJson},
      // A virtual machine on a recent AMD server, with the settings line of
      // its own /A: XCR0, the microcode revision, the hypervisor, and the
      // L3 of the cache its vCPUs share.
      {"amd-epyc-turin-kvm", "amd/amd-B00F21-turin-kvm.txt", nullptr, kRecentExtendedJsonMetrics},
      // The per-cache detail, the frequencies and the vector extensions:
      // a hybrid part of another generation (different maxima per kind); an
      // X3D part whose two L3 caches differ; a Bulldozer module (an L1
      // instruction cache two cores share); Crystal Well's eDRAM L4; a
      // Pentium 4 with leaf 2 alone (the trace cache); an AMD K8 (the
      // extended leaves); a VIA C7 (the PadLock flags); a Zen 4 part whose
      // maximum frequency the operating system states.
      {"intel-raptorlake-i9-13900k", "intel/intel-0B0671-raptorlake.txt", nullptr,
       kRecentExtendedJson},
      {"amd-ryzen9-9950x3d", "amd/amd-B40F40-graniteridge-x3d.txt", nullptr,
       kRecentExtendedJsonMetrics},
      {"amd-opteron-6274-interlagos",
       "amd/amd-600F12-interlagos.txt",
       nullptr,
       {kExtendedForm, kJsonForm}},
      {"intel-core-i7-4770r-crystalwell",
       "intel/intel-040661-crystalwell.txt",
       nullptr,
       {kExtendedForm, kJsonForm, kPrometheusForm}},
      {"intel-pentium4-northwood",
       "intel/intel-000F29-northwood.txt",
       nullptr,
       {kExtendedForm, kJsonForm}},
      {"amd-athlon64-clawhammer",
       "amd/amd-000F4A-clawhammer.txt",
       nullptr,
       {kExtendedForm, kJsonForm}},
      {"via-c7-esther", "centaur/centaur-0006A9-esther.txt", nullptr, {kExtendedForm, kJsonForm}},
      {"amd-ryzen5-7600x-os-frequency", "amd/amd-A60F12-raphael.txt", nullptr,
       kRecentExtendedJsonMetrics, [](MachineFacts& f) { f.max_mhz = 5450; }},
      // A KVM guest of two vCPUs (one socket of two cores) of a Core i5-2400:
      // the class its name string agrees with, not the Pentium of two cores.
      {"intel-i5-2400-kvm-guest",
       nullptr,
       [] {
         return test::derive_guest(test::load_dump("intel/intel-0206A7-sandybridge.txt"),
                                   {1, 2, 1});
       },
       {kStandard, kShort, kExtendedForm}},
      // A refresh that the name-word rows name: the Ryzen 7 8845HS (Hawk
      // Point) on the die of the Ryzen 8000G (Phoenix).
      {"amd-ryzen7-8845hs-hawk-point", "amd/amd-A70F52-hawkpoint.txt", nullptr,
       kRecentVerboseShort},
  };
  return list;
}

std::filesystem::path golden_dir() {
  return std::filesystem::path(TAVRIK32_TESTS_DIR) / "golden";
}

bool updating() {
  const char* update = std::getenv("TAVRIK32_UPDATE_GOLDEN");
  return update != nullptr && *update != '\0' && std::string(update) != "0";
}

// CR and LF shown, so that a line-end difference is visible.
std::string visible(const std::string& line) {
  std::string out;
  for (char c : line) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    const size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

// The first differing line, or empty when the texts are equal.
std::string first_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) {
    return "";
  }
  const std::vector<std::string> e = split_lines(expected);
  const std::vector<std::string> a = split_lines(actual);
  for (size_t i = 0; i < e.size() || i < a.size(); ++i) {
    const std::string el = i < e.size() ? e[i] : "<end of output>";
    const std::string al = i < a.size() ? a[i] : "<end of output>";
    if (el != al) {
      return "line " + std::to_string(i + 1) + ":\n  expected: " + visible(el) +
             "\n  actual:   " + visible(al);
    }
  }
  return "the outputs differ";
}

class GoldenReport : public testing::TestWithParam<size_t> {};

// A golden machine's dump, and the machine that tavrik32-replay makes of it
// (its settings line included) with the machine's own adjustments.
CpuidDump dump_of(const GoldenMachine& machine) {
  return machine.dump_file != nullptr ? test::load_dump(machine.dump_file) : machine.make_dump();
}
MachineFacts facts_of(const GoldenMachine& machine, const CpuidDump& dump) {
  MachineFacts facts = test::replay_facts(dump);
  if (machine.adjust != nullptr) {
    machine.adjust(facts);
  }
  return facts;
}

TEST_P(GoldenReport, WholeOutputsByteForByte) {
  const GoldenMachine& machine = machines()[GetParam()];
  const CpuidDump dump = dump_of(machine);
  const MachineFacts facts = facts_of(machine, dump);
  for (const Form& form : machine.forms) {
    const std::string actual = test::run_program_on(dump, facts, form.options);
    const std::filesystem::path file =
        golden_dir() / machine.name / (std::string(form.name) + ".txt");
    if (updating()) {
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << actual;
      continue;
    }
    ASSERT_TRUE(std::filesystem::exists(file))
        << file << " is missing; run with TAVRIK32_UPDATE_GOLDEN=1 to write it";
    const std::string expected = test::read_file(file);
    const std::string difference = first_difference(expected, actual);
    EXPECT_TRUE(difference.empty())
        << machine.name << " " << form.name << " (" << file.string() << "), " << difference;
  }
}

// The Linux build on the same machine: the Windows bytes with each CR LF
// turned into LF, no CR left, and the debug dump naming the kernel.
TEST_P(GoldenReport, LinuxBuildWritesLf) {
  const GoldenMachine& machine = machines()[GetParam()];
  const CpuidDump dump = dump_of(machine);
  const MachineFacts facts = facts_of(machine, dump);
  for (const Form& form : machine.forms) {
    std::string windows = test::run_program_on(dump, facts, form.options);
    MachineFacts linux_facts = facts;
    linux_facts.system = OsFamily::linux_build;
    const std::string linux_build = test::run_program_on(dump, linux_facts, form.options);
    for (size_t at = windows.find("\r\n"); at != std::string::npos; at = windows.find("\r\n", at)) {
      windows.erase(at, 1);
    }
    const std::string label = " Windows version     : ";
    if (const size_t at = windows.find(label); at != std::string::npos) {
      windows.replace(at, label.size(), " Kernel version      : ");
    }
    EXPECT_EQ(linux_build.find('\r'), std::string::npos) << machine.name << " " << form.name;
    const std::string difference = first_difference(windows, linux_build);
    EXPECT_TRUE(difference.empty()) << machine.name << " " << form.name << ", " << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Machines, GoldenReport, testing::Range<size_t>(0, machines().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                           std::string name = machines()[info.param].name;
                           for (char& c : name) {
                             if (c == '-') {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace tavrik
