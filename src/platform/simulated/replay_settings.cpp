#include "platform/simulated/replay_settings.h"

#include <algorithm>
#include <cstdint>

#include "platform/cpu_list.h"
#include "platform/possible_machine.h"
#include "platform/text_bytes.h"

namespace tavrik {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// A whole decimal number of at most 19 digits.
bool parse_u64(const std::string& text, uint64_t& value) {
  if (text.empty() || text.size() > 19) {
    return false;
  }
  value = 0;
  for (char c : text) {
    if (!is_digit(c)) {
      return false;
    }
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// A decimal number with up to three decimals, as thousandths.
bool parse_thousandths(const std::string& text, uint64_t& value) {
  const size_t dot = text.find('.');
  const std::string whole = text.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
  if (dot != std::string::npos && fraction.empty()) {
    return false;
  }
  if (fraction.size() > 3 || whole.size() > 9) {
    return false;
  }
  uint64_t w = 0;
  if (!parse_u64(whole, w)) {
    return false;
  }
  while (fraction.size() < 3) {
    fraction += '0';
  }
  uint64_t f = 0;
  if (!parse_u64(fraction, f)) {
    return false;
  }
  value = w * 1000 + f;
  return true;
}

// A hexadecimal number of 1 to 16 digits, with or without "0x".
bool parse_hex64(const std::string& text, uint64_t& value) {
  const bool prefixed = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* p = text.c_str() + (prefixed ? 2 : 0);
  return read_hex_digits(p, 16, value) && p == text.c_str() + text.size();
}

// A setting's value as read: the whole numbers it holds (one, or the two or
// three parts of a version; a text's length), or "none", or a text.
struct SettingValue {
  uint64_t parts[3] = {};
  size_t count = 0;
  bool none = false;
  std::string text;
  std::vector<uint32_t> list;  // the processors of a list
};

using ValueParser = bool (*)(const std::string& text, SettingValue& value);
using FactsWriter = void (*)(const SettingValue& value, MachineFacts& facts);

bool parse_decimal(const std::string& text, SettingValue& value) {
  value.count = 1;
  return parse_u64(text, value.parts[0]);
}

bool parse_bit(const std::string& text, SettingValue& value) {
  value.count = 1;
  value.parts[0] = text == "1" ? 1 : 0;
  return text == "0" || text == "1";
}

bool parse_decimal_or_none(const std::string& text, SettingValue& value) {
  if (text == "none") {
    value.none = true;
    return true;
  }
  return parse_decimal(text, value);
}

bool parse_clock(const std::string& text, SettingValue& value) {
  value.count = 1;
  return parse_thousandths(text, value.parts[0]);
}

bool parse_hex(const std::string& text, SettingValue& value) {
  value.count = 1;
  return parse_hex64(text, value.parts[0]);
}

// MAJOR.MINOR[.BUILD]
bool parse_version(const std::string& text, SettingValue& value) {
  size_t start = 0;
  while (true) {
    if (value.count == 3) {
      return false;
    }
    const size_t dot = text.find('.', start);
    const std::string part =
        text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (!parse_u64(part, value.parts[value.count++])) {
      return false;
    }
    if (dot == std::string::npos) {
      break;
    }
    start = dot + 1;
  }
  return value.count >= 2;
}

bool parse_system(const std::string& text, SettingValue& value) {
  value.count = 1;
  value.parts[0] = text == "linux" ? 1 : 0;
  return text == "windows" || text == "linux";
}

// Processors in Linux's list syntax; the range bounds each number.
bool parse_processor_list(const std::string& text, SettingValue& value) {
  if (!parse_cpu_list(text, value.list)) {
    return false;
  }
  value.count = 1;
  value.parts[0] = value.list.back();
  return true;
}

bool parse_none(const std::string& text, SettingValue& value) {
  value.none = true;
  return text == "none";
}

bool is_printable(char c) {
  return c >= 0x20 && c <= 0x7E;
}

// A text of printable ASCII characters, "%XX" standing for the character
// with the two hexadecimal digits XX (so that a text with blanks can stand
// in a settings line: "%20" is a space, "%25" the percent sign). Its length
// is the number that the range bounds.
bool parse_text(const std::string& text, SettingValue& value) {
  value.count = 1;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) {
        return false;
      }
      const int high = hex_digit(text[i + 1]);
      const int low = hex_digit(text[i + 2]);
      if (high < 0 || low < 0) {
        return false;
      }
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    if (!is_printable(c)) {
      return false;
    }
    value.text += c;
  }
  value.parts[0] = value.text.size();
  return true;
}

uint32_t narrow(uint64_t value) {
  return static_cast<uint32_t>(value);
}

// One setting of the machine: its name, how its value is read, the range of
// every number in it, what a refusal says it takes, its line of the usage
// text, and the fact it sets.
struct SettingRule {
  const char* name;
  const char* form;   // the value in the usage text; empty: no value
  ValueParser parse;  // nullptr: the setting takes no value
  uint64_t min;
  uint64_t max;
  const char* takes;
  const char* meaning;
  FactsWriter write;
};

constexpr uint64_t kMax16 = 0xFFFFu;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
constexpr uint64_t kMax64 = 0xFFFFFFFFFFFFFFFFu;
constexpr uint64_t kMaxServicePack = 127;  // the record's 128 bytes hold a NUL

constexpr SettingRule kSettingRules[] = {
    {"--os", "MAJOR.MINOR[.BUILD]", parse_version, 0, kMax16,
     "MAJOR.MINOR[.BUILD], MAJOR and MINOR from 0 to 65535, BUILD from 0 to 4294967295",
     "Windows version (default 10.0.19045)",
     [](const SettingValue& v, MachineFacts& f) {
       f.os_major = narrow(v.parts[0]);
       f.os_minor = narrow(v.parts[1]);
       f.os_build = v.count == 3 ? narrow(v.parts[2]) : 0;
     }},
    {"--service-pack", "TEXT", parse_text, 0, kMaxServicePack,
     "a text of at most 127 printable ASCII characters, %XX for the character of hexadecimal "
     "code XX (%20 a space, %25 a percent sign)",
     "the version record's service-pack text (default empty)",
     [](const SettingValue& v, MachineFacts& f) { f.service_pack = v.text; }},
    {"--wow64", "0|1", parse_bit, 0, 1, "0 or 1", "a 32-bit process on 64-bit Windows (default 1)",
     [](const SettingValue& v, MachineFacts& f) { f.wow64 = narrow(v.parts[0]); }},
    {"--clock-mhz", "X", parse_clock, kMinClockKhz, kMaxClockKhz,
     "a clock in MHz from 1 to 65535.999, up to three decimals",
     "time-stamp counter rate (default: from the name string, else leaf 0x16's base frequency, "
     "else 1000; with a --counter-hz of 1000000000 or more, that counter's rate)",
     [](const SettingValue& v, MachineFacts& f) { f.clock_khz = v.parts[0]; }},
    {"--counter-hz", "N", parse_decimal, kMinCounterHz, kMaxCounterHz,
     "a whole number of counts per second from 1000000 to 10000000000",
     "performance-counter frequency (default 10000000); one of 1000000000 or more runs at the "
     "clock, and a --clock-mhz is then within its tenth of a MHz",
     [](const SettingValue& v, MachineFacts& f) { f.counter_hz = v.parts[0]; }},
    {"--registry-mhz", "N|none", parse_decimal_or_none, 0, kMax32,
     "a whole number of MHz from 0 to 4294967295, or none",
     "the \"~MHz\" registry value (default: the clock in whole MHz)",
     [](const SettingValue& v, MachineFacts& f) {
       if (v.none) {
         f.registry_kind = RegistryValueKind::absent;
       } else {
         f.registry_kind = RegistryValueKind::dword;
         f.registry_mhz = narrow(v.parts[0]);
       }
     }},
    {"--athlon-mp-chipset", "", nullptr, 0, 0, "no value",
     "the dual-processor AMD chipset is present",
     [](const SettingValue&, MachineFacts& f) { f.athlon_mp_chipset = true; }},
    {"--affinity", "HEX", parse_hex, 1, kMax32,
     "a non-zero hexadecimal mask of at most 32 bits (1 to FFFFFFFF)",
     "process affinity mask (default: one bit per processor in the dump, at most 32)",
     [](const SettingValue& v, MachineFacts& f) { f.affinity = v.parts[0]; }},
    {"--threads", "N", parse_decimal, 1, kMax16,
     "a whole number of logical processors from 1 to 65535",
     "the operating system's logical processor count (default: processors in the dump)",
     [](const SettingValue& v, MachineFacts& f) { f.threads = narrow(v.parts[0]); }},
    {"--groups", "N", parse_decimal, 1, kMax16,
     "a whole number of processor groups from 1 to 65535", "active processor groups (default 1)",
     [](const SettingValue& v, MachineFacts& f) { f.groups = narrow(v.parts[0]); }},
    {"--no-cpuid", "", nullptr, 0, 0, "no value", "the processor has no CPUID",
     [](const SettingValue&, MachineFacts& f) { f.no_cpuid = true; }},
    {"--xcr0", "HEX", parse_hex, 0, kMax64,
     "a hexadecimal value of at most 16 digits, with or without 0x",
     "XCR0 as the operating system set it (default: every user state of leaf 0xD subleaf 0 "
     "enabled; only where leaf 1 ECX bit 27, OSXSAVE, is set, and only a value XSETBV takes: "
     "bit 0 set, AVX with SSE, AVX-512's bits 5 to 7 together and with AVX, AMX's bits 17 and "
     "18 together, no bit that leaf 0xD subleaf 0 does not list)",
     [](const SettingValue& v, MachineFacts& f) { f.xcr0 = v.parts[0]; }},
    {"--microcode", "HEX", parse_hex, 0, kMax32,
     "a hexadecimal value of at most 8 digits, with or without 0x",
     "the microcode revision the operating system states (default: none)",
     [](const SettingValue& v, MachineFacts& f) { f.microcode = narrow(v.parts[0]); }},
    {"--base-mhz", "N", parse_decimal, 1, kMax32, "a whole number of MHz from 1 to 4294967295",
     "the base frequency the operating system states (default: none)",
     [](const SettingValue& v, MachineFacts& f) { f.base_mhz = narrow(v.parts[0]); }},
    {"--max-mhz", "N", parse_decimal, 1, kMax32, "a whole number of MHz from 1 to 4294967295",
     "the maximum frequency the operating system states (default: none)",
     [](const SettingValue& v, MachineFacts& f) { f.max_mhz = narrow(v.parts[0]); }},
    {"--start-cpu", "N", parse_decimal, 0, kMax16,
     "a processor of the dump within the affinity mask (or --cpus)",
     "the processor the program starts on, before any binding (default 0)",
     [](const SettingValue& v, MachineFacts& f) { f.start_cpu = narrow(v.parts[0]); }},
    {"--system", "windows|linux", parse_system, 0, 1, "windows or linux",
     "the system simulated: the Windows program's (default), or the Linux build's, whose "
     "affinity set --cpus gives",
     [](const SettingValue& v, MachineFacts& f) {
       f.system = v.parts[0] == 1 ? OsFamily::linux_build : OsFamily::windows;
     }},
    {"--cpus", "LIST", parse_processor_list, 0, kMax16,
     "processors of the dump in Linux's list syntax, such as 0-3,8 (only with --system=linux)",
     "the Linux build's affinity set (default: every processor of the dump)",
     [](const SettingValue& v, MachineFacts& f) { f.cpus = v.list; }},
    {"--os-topology", "none", parse_none, 0, 0, "none",
     "the operating system tells no topology (default: the topology of the dump's processors, "
     "as sysfs or GetLogicalProcessorInformationEx give it)",
     [](const SettingValue&, MachineFacts& f) { f.os_topology = false; }},
};

// The rule an XCR0 breaks, the states the processor lists (leaf 0xD subleaf
// 0 EDX:EAX) among them; empty for a value XSETBV takes (possible_xcr0).
std::string xcr0_refusal(uint64_t xcr0, uint64_t listed) {
  if (const char* rule = tavrik::broken_xcr0_rule(xcr0); rule != nullptr && listed != 0) {
    return rule;
  }
  const uint64_t unlisted = xcr0 & ~listed;
  for (uint32_t bit = 0; bit < 64; ++bit) {
    if (((unlisted >> bit) & 1) != 0) {
      return "bit " + std::to_string(bit) +
             " is no state the processor lists in leaf 0xD subleaf 0 (EDX:EAX " +
             hex_text(listed, 16) + ")";
    }
  }
  return "";
}

// The processors of a mask from `first` below `end`, as "0 to 23" or a list
// such as "0, 2 to 5"; "none" without one.
std::string processor_list(uint64_t mask, uint32_t first, uint32_t end) {
  std::string text;
  const uint32_t n = end < 64 ? end : 64;
  uint32_t i = first;
  while (i < n) {
    if (((mask >> i) & 1) == 0) {
      ++i;
      continue;
    }
    uint32_t last = i;
    while (last + 1 < n && ((mask >> (last + 1)) & 1) != 0) {
      ++last;
    }
    text += (text.empty() ? "" : ", ") + std::to_string(i);
    if (last != i) {
      text += " to " + std::to_string(last);
    }
    i = last + 1;
  }
  return text.empty() ? "none" : text;
}

// The processors of the dump that the affinity mask allows.
std::string allowed_processors(const MachineFacts& facts) {
  return processor_list(facts.affinity, 0, facts.dump_processors);
}

const SettingRule* find_rule(const std::string& name) {
  for (const SettingRule& rule : kSettingRules) {
    if (name == rule.name) {
      return &rule;
    }
  }
  return nullptr;
}

// The highest value of part `i`: a version's third part is the 32-bit build
// number; every other part has the rule's range.
uint64_t part_max(const SettingRule& rule, size_t i) {
  return rule.parse == parse_version && i == 2 ? kMax32 : rule.max;
}

bool in_range(const SettingRule& rule, const SettingValue& value) {
  for (size_t i = 0; i < value.count; ++i) {
    if (value.parts[i] < rule.min || value.parts[i] > part_max(rule, i)) {
      return false;
    }
  }
  return true;
}

std::string name_string(const CpuidDump& dump) {
  std::string name;
  if (dump.processors.empty()) {
    return name;
  }
  const auto& leaves = dump.processors[0].leaves;
  const auto max = leaves.find({0x80000000u, 0u});
  if (max == leaves.end() || max->second.eax < 0x80000004u) {
    return name;
  }
  for (uint32_t leaf = 0x80000002u; leaf <= 0x80000004u; ++leaf) {
    const auto it = leaves.find({leaf, 0u});
    const CpuidRegs regs = it == leaves.end() ? CpuidRegs{} : it->second;
    for (uint32_t value : {regs.eax, regs.ebx, regs.ecx, regs.edx}) {
      for (int i = 0; i < 4; ++i) {
        name += static_cast<char>((value >> (8 * i)) & 0xFF);
      }
    }
  }
  const size_t nul = name.find('\0');
  if (nul != std::string::npos) {
    name.resize(nul);
  }
  return name;
}

// The base frequency of leaf 0x16 (EAX bits 0-15, MHz) in kHz, where
// processor 0's leaf 0 reaches that leaf; 0 without one.
uint64_t base_clock_khz(const CpuidDump& dump) {
  if (dump.processors.empty()) {
    return 0;
  }
  const auto& leaves = dump.processors[0].leaves;
  const auto max = leaves.find({0u, 0u});
  const auto leaf = leaves.find({0x16u, 0u});
  if (max == leaves.end() || max->second.eax < 0x16u || leaf == leaves.end()) {
    return 0;
  }
  return uint64_t{leaf->second.eax & 0xFFFFu} * 1000;
}

}  // namespace

uint64_t clock_khz_from_name(const std::string& name) {
  // "@ N GHz": the first "@" that is followed by a decimal number and "GHz".
  for (size_t at = name.find('@'); at != std::string::npos; at = name.find('@', at + 1)) {
    size_t p = at + 1;
    while (p < name.size() && name[p] == ' ') {
      ++p;
    }
    const size_t number_start = p;
    while (p < name.size() && (is_digit(name[p]) || name[p] == '.')) {
      ++p;
    }
    std::string number = name.substr(number_start, p - number_start);
    while (p < name.size() && name[p] == ' ') {
      ++p;
    }
    if (number.empty() || name.compare(p, 3, "GHz") != 0) {
      continue;
    }
    // Keep at most six decimals of GHz, i.e. whole kHz.
    const size_t dot = number.find('.');
    std::string whole = number.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : number.substr(dot + 1);
    if (fraction.find('.') != std::string::npos || whole.empty()) {
      continue;
    }
    if (fraction.size() > 6) {
      fraction.resize(6);
    }
    while (fraction.size() < 6) {
      fraction += '0';
    }
    uint64_t w = 0;
    uint64_t f = 0;
    if (whole.size() <= 6 && parse_u64(whole, w) && parse_u64(fraction, f)) {
      return w * 1000000 + f;
    }
  }
  // "NNNNMHz": a number directly followed by "MHz".
  for (size_t m = name.find("MHz"); m != std::string::npos; m = name.find("MHz", m + 1)) {
    size_t start = m;
    while (start > 0 && is_digit(name[start - 1])) {
      --start;
    }
    uint64_t mhz = 0;
    if (start < m && m - start <= 9 && parse_u64(name.substr(start, m - start), mhz)) {
      return mhz * 1000;
    }
  }
  return 0;
}

bool split_replay_arguments(const std::vector<std::string>& args, ReplayRequest& request,
                            std::string& message) {
  size_t i = 0;
  for (; i < args.size() && (args[i].rfind("--", 0) == 0 || args[i] == "-h"); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      request.help = true;
    } else if (args[i] == "--tables") {
      request.list_tables = true;
    } else if (args[i] == "--diff") {
      request.diff = true;
    } else {
      request.settings.push_back(args[i]);
    }
  }
  if (request.help) {
    return true;
  }
  if (request.list_tables) {
    if (i != args.size() || !request.settings.empty()) {
      message = "--tables takes no dump file and no other setting";
      return false;
    }
    return true;
  }
  if (request.diff) {
    if (request.list_tables || !request.settings.empty() || args.size() - i != 2) {
      message =
          "--diff takes two dump files and nothing else (usage: tavrik32-replay --diff FILE1 "
          "FILE2; each dump's settings line applies to its machine)";
      return false;
    }
    request.dump_file = args[i];
    request.second_dump_file = args[i + 1];
    return true;
  }
  if (i == args.size()) {
    message =
        "no dump file given (usage: tavrik32-replay [SETTING...] DUMPFILE [OPTION...]; "
        "tavrik32-replay --help lists the settings)";
    return false;
  }
  request.dump_file = args[i++];
  for (; i < args.size(); ++i) {
    if (!request.option_text.empty()) {
      request.option_text += ' ';
    }
    request.option_text += args[i];
  }
  return true;
}

std::string replay_usage() {
  std::string text =
      "usage: tavrik32-replay [SETTING...] DUMPFILE [OPTION...]\n"
      "       tavrik32-replay --tables\n"
      "       tavrik32-replay --diff FILE1 FILE2\n"
      "       tavrik32-replay --help\n"
      "\n"
      "Runs tavrik32 on a simulated machine made from DUMPFILE, a CPUID dump in the\n"
      "raw format of the Debian `cpuid -r` tool. OPTION... is the simulated run's\n"
      "command line (/A /C /D /E /F /J /P /R /S /V /X /?, their long options,\n"
      "--require=ITEM[,ITEM...]). --tables lists every model\n"
      "table as TABLE<TAB>KEY<TAB>TEXT. --diff prints what differs between the\n"
      "machines of two dumps (the levels, the OS state, the profiles met, the flags\n"
      "only one has, the count and cache lines) and exits 0 when nothing does, 1 when\n"
      "something does.\n"
      "\n"
      "A line of DUMPFILE that begins \"# settings:\" (as `tavrik32 /A` writes one)\n"
      "holds the machine's own settings, separated by blanks; a setting given here\n"
      "overrides it.\n"
      "\n"
      "Settings:\n";
  for (const SettingRule& rule : kSettingRules) {
    std::string word = std::string("  ") + rule.name;
    if (rule.parse != nullptr) {
      word += std::string("=") + rule.form;
    }
    text += word + "\n      " + rule.meaning + "\n";
    if (rule.parse != nullptr) {
      text += std::string("      takes ") + rule.takes + "\n";
    }
  }
  return text;
}

MachineFacts default_facts(const CpuidDump& dump) {
  MachineFacts facts;
  const size_t count = dump.processors.size();
  facts.threads = static_cast<uint32_t>(count);
  facts.dump_processors = static_cast<uint32_t>(count);
  facts.affinity = count >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << count) - 1;
  for (uint32_t n = 0; n < count; ++n) {
    facts.cpus.push_back(n);
  }
  // The name string's clock, else leaf 0x16's base frequency, else 1000 MHz.
  uint64_t khz = clock_khz_from_name(name_string(dump));
  if (khz == 0) {
    khz = base_clock_khz(dump);
  }
  facts.clock_khz = khz != 0 ? khz : 1000000;
  facts.registry_mhz = static_cast<uint32_t>(facts.clock_khz / 1000);
  if (count != 0) {
    const auto& leaves = dump.processors[0].leaves;
    const auto leaf1 = leaves.find({1u, 0u});
    facts.osxsave = leaf1 != leaves.end() && (leaf1->second.ecx & (1u << 27)) != 0;
    const auto leaf0 = leaves.find({0u, 0u});
    const auto xsave = leaves.find({0xDu, 0u});
    if (leaf0 != leaves.end() && leaf0->second.eax >= 0xDu && xsave != leaves.end()) {
      facts.xcr0_listed = uint64_t{xsave->second.edx} << 32 | xsave->second.eax;
    }
  }
  return facts;
}

bool apply_settings(const std::vector<std::string>& settings, MachineFacts& facts,
                    std::string& message) {
  std::string clock_given;
  std::string counter_given;
  bool registry_given = false;
  std::string start_given;
  std::string xcr0_given;
  std::string affinity_given;
  std::string cpus_given;
  for (const std::string& setting : settings) {
    const size_t eq = setting.find('=');
    const std::string name = setting.substr(0, eq);
    const SettingRule* rule = find_rule(name);
    if (rule == nullptr) {
      message = "unknown setting '" + setting + "'";
      return false;
    }
    const bool has_value = eq != std::string::npos;
    SettingValue value;
    const bool takes_value = rule->parse != nullptr;
    if (has_value != takes_value || (has_value && !rule->parse(setting.substr(eq + 1), value))) {
      message = "malformed setting '" + setting + "': " + name + " takes " + rule->takes;
      return false;
    }
    if (!in_range(*rule, value)) {
      message = "setting out of range '" + setting + "': " + name + " takes " + rule->takes;
      return false;
    }
    rule->write(value, facts);
    if (name == "--clock-mhz") {
      clock_given = setting;
    }
    if (name == "--counter-hz") {
      counter_given = setting;
    }
    if (name == "--start-cpu") {
      start_given = setting;
    }
    if (name == "--xcr0") {
      xcr0_given = setting;
    }
    if (name == "--affinity") {
      affinity_given = setting;
    }
    if (name == "--cpus") {
      cpus_given = setting;
    }
    registry_given = registry_given || name == "--registry-mhz";
  }
  // A counter of 10^9 counts per second or more is the time-stamp counter
  // itself: the clock is its rate, within the tenth that the measurement
  // gives.
  if (!counter_given.empty() && facts.counter_hz >= kClockCounterHz) {
    const uint64_t tenth = facts.counter_hz / 100000;
    if (clock_given.empty()) {
      facts.clock_khz = facts.counter_hz / 1000;
    } else if (facts.clock_khz / 100 != tenth) {
      message = "setting refused '" + clock_given + "': with '" + counter_given +
                "' the counter runs at the clock, which is then " + std::to_string(tenth / 10) +
                "." + std::to_string(tenth % 10) + " MHz (up to " + std::to_string(tenth / 10) +
                "." + std::to_string(tenth % 10) + "99)";
      return false;
    }
  }
  // The registry value follows a clock setting unless it is set itself.
  if ((!clock_given.empty() || !counter_given.empty()) && !registry_given) {
    facts.registry_mhz = static_cast<uint32_t>(facts.clock_khz / 1000);
  }
  // Only an operating system that enabled XSAVE has set an XCR0, and only
  // to a value that XSETBV takes.
  if (!xcr0_given.empty() && !facts.osxsave) {
    message = "setting refused '" + xcr0_given +
              "': the dump's processor has no XCR0, since leaf 1 ECX bit 27 (OSXSAVE) is clear";
    return false;
  }
  // Each system takes its own affinity setting.
  const bool on_linux = facts.system == OsFamily::linux_build;
  if (on_linux && !affinity_given.empty()) {
    message = "setting refused '" + affinity_given +
              "': the Linux build's affinity set is --cpus=LIST (the mask is the Windows "
              "program's)";
    return false;
  }
  if (!on_linux && !cpus_given.empty()) {
    message = "setting refused '" + cpus_given + "': --cpus is the Linux build's (with " +
              "--system=linux); the Windows program's affinity is --affinity=HEX";
    return false;
  }
  if (!facts.cpus.empty() && facts.cpus.back() >= facts.dump_processors && !cpus_given.empty()) {
    message = "setting out of range '" + cpus_given +
              "': --cpus takes processors of the dump (0 to " +
              std::to_string(facts.dump_processors == 0 ? 0 : facts.dump_processors - 1) + ")";
    return false;
  }
  if (!xcr0_given.empty()) {
    const std::string rule = xcr0_refusal(facts.xcr0.value_or(0), facts.xcr0_listed);
    if (!rule.empty()) {
      message = "setting refused '" + xcr0_given + "': no operating system sets this XCR0: " + rule;
      return false;
    }
  }
  // The start processor is checked against the dump and the final mask or set.
  if (!start_given.empty()) {
    const bool in_dump = facts.start_cpu < facts.dump_processors;
    const bool allowed =
        on_linux ? std::binary_search(facts.cpus.begin(), facts.cpus.end(), facts.start_cpu)
                 : facts.start_cpu < 64 && ((facts.affinity >> facts.start_cpu) & 1) != 0;
    if (!in_dump || !allowed) {
      message = "setting out of range '" + start_given +
                "': --start-cpu takes a processor of the dump within the " +
                (on_linux ? "--cpus set (" + format_cpu_list(facts.cpus)
                          : "affinity mask (" + allowed_processors(facts)) +
                ")";
      return false;
    }
  }
  return true;
}

bool dump_machine_facts(const CpuidDump& dump, const std::vector<std::string>& settings,
                        MachineFacts& facts, DumpError& error) {
  facts = default_facts(dump);
  // The line on its own first, so that its fault names the line.
  MachineFacts line_facts = facts;
  if (!apply_settings(dump.settings, line_facts, error.message)) {
    error.line = dump.settings_line;
    return false;
  }
  // The line's mask has a bit per block, as /A writes it: a processor
  // beyond the blocks is a block the dump has lost (a file cut short).
  const uint32_t blocks = line_facts.dump_processors;
  const uint64_t beyond = blocks >= 64 ? 0 : line_facts.affinity >> blocks;
  if (!dump.processors.empty() && beyond != 0) {
    std::string mask;
    for (const std::string& word : dump.settings) {
      mask = word.rfind("--affinity=", 0) == 0 ? word : mask;
    }
    error.line = dump.settings_line;
    error.message = "the settings line's '" + mask + "' names processors " +
                    processor_list(line_facts.affinity, blocks, 64) +
                    ", whose blocks the dump lacks (it holds " +
                    processor_list(~uint64_t{0}, 0, blocks) + "): is it cut short?";
    return false;
  }
  // A system chosen on the command line takes the dump to that system: the
  // line's affinity setting of the other system is left out.
  std::string system;
  for (const std::string& setting : settings) {
    if (setting.rfind("--system=", 0) == 0) {
      system = setting.substr(9);
    }
  }
  std::vector<std::string> all;
  for (const std::string& setting : dump.settings) {
    const bool other_system = (system == "linux" && setting.rfind("--affinity=", 0) == 0) ||
                              (system == "windows" && setting.rfind("--cpus=", 0) == 0);
    if (!other_system) {
      all.push_back(setting);
    }
  }
  all.insert(all.end(), settings.begin(), settings.end());
  error.line = 0;
  return apply_settings(all, facts, error.message);
}

}  // namespace tavrik
