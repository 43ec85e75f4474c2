#include "platform/simulated/replay_settings.h"

#include <cstdint>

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

bool parse_u32(const std::string& text, uint32_t& value) {
  uint64_t wide = 0;
  if (!parse_u64(text, wide) || wide > 0xFFFFFFFFu) {
    return false;
  }
  value = static_cast<uint32_t>(wide);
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

bool parse_hex64(std::string text, uint64_t& value) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text = text.substr(2);
  }
  if (text.empty() || text.size() > 16) {
    return false;
  }
  value = 0;
  for (char c : text) {
    uint64_t d;
    if (is_digit(c)) {
      d = static_cast<uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<uint64_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = (value << 4) | d;
  }
  return true;
}

// MAJOR.MINOR[.BUILD]
bool parse_os(const std::string& text, MachineFacts& facts) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) {
      break;
    }
    start = dot + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) {
    return false;
  }
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  if (!parse_u32(parts[0], major) || !parse_u32(parts[1], minor) ||
      (parts.size() == 3 && !parse_u32(parts[2], build))) {
    return false;
  }
  facts.os_major = major;
  facts.os_minor = minor;
  facts.os_build = build;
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
  for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    if (args[i] == "--tables") {
      request.list_tables = true;
    } else {
      request.settings.push_back(args[i]);
    }
  }
  if (request.list_tables) {
    if (i != args.size() || !request.settings.empty()) {
      message = "--tables takes no dump file and no other setting";
      return false;
    }
    return true;
  }
  if (i == args.size()) {
    message = "no dump file given (usage: tavrik32-replay [SETTING...] DUMPFILE [OPTION...])";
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

MachineFacts default_facts(const CpuidDump& dump) {
  MachineFacts facts;
  const size_t count = dump.processors.size();
  facts.threads = static_cast<uint32_t>(count);
  facts.affinity = count >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << count) - 1;
  const uint64_t khz = clock_khz_from_name(name_string(dump));
  facts.clock_khz = khz != 0 ? khz : 1000000;
  facts.registry_mhz = static_cast<uint32_t>(facts.clock_khz / 1000);
  return facts;
}

bool apply_settings(const std::vector<std::string>& settings, MachineFacts& facts,
                    std::string& message) {
  bool registry_set = false;
  for (const std::string& setting : settings) {
    const size_t eq = setting.find('=');
    const std::string name = setting.substr(0, eq);
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? setting.substr(eq + 1) : "";
    bool ok = has_value;
    std::string expected;
    if (name == "--os") {
      expected = "MAJOR.MINOR[.BUILD]";
      ok = ok && parse_os(value, facts);
    } else if (name == "--wow64") {
      expected = "0 or 1";
      ok = ok && (value == "0" || value == "1");
      if (ok) {
        facts.wow64 = value == "1" ? 1 : 0;
      }
    } else if (name == "--clock-mhz") {
      expected = "a clock in MHz with up to three decimals";
      uint64_t khz = 0;
      ok = ok && parse_thousandths(value, khz) && khz > 0;
      if (ok) {
        facts.clock_khz = khz;
      }
    } else if (name == "--counter-hz") {
      expected = "a whole number of counts per second";
      uint64_t hz = 0;
      ok = ok && parse_u64(value, hz);
      if (ok) {
        facts.counter_hz = hz;
      }
    } else if (name == "--registry-mhz") {
      expected = "a whole number of MHz or none";
      uint32_t mhz = 0;
      if (ok && value == "none") {
        facts.registry_kind = RegistryValueKind::absent;
      } else {
        ok = ok && parse_u32(value, mhz);
        if (ok) {
          facts.registry_kind = RegistryValueKind::dword;
          facts.registry_mhz = mhz;
        }
      }
      registry_set = registry_set || ok;
    } else if (name == "--athlon-mp-chipset") {
      expected = "no value";
      ok = !has_value;
      facts.athlon_mp_chipset = true;
    } else if (name == "--affinity") {
      expected = "a hexadecimal mask";
      uint64_t mask = 0;
      ok = ok && parse_hex64(value, mask);
      if (ok) {
        facts.affinity = mask;
      }
    } else if (name == "--threads") {
      expected = "a whole number of logical processors";
      uint32_t n = 0;
      ok = ok && parse_u32(value, n);
      if (ok) {
        facts.threads = n;
      }
    } else if (name == "--groups") {
      expected = "a whole number of processor groups";
      uint32_t n = 0;
      ok = ok && parse_u32(value, n);
      if (ok) {
        facts.groups = n;
      }
    } else if (name == "--no-cpuid") {
      expected = "no value";
      ok = !has_value;
      facts.no_cpuid = true;
    } else {
      message = "unknown setting '" + setting + "'";
      return false;
    }
    if (!ok) {
      message = "malformed setting '" + setting + "': " + name + " takes " + expected;
      return false;
    }
    if (name == "--clock-mhz" && !registry_set) {
      facts.registry_mhz = static_cast<uint32_t>(facts.clock_khz / 1000);
    }
  }
  return true;
}

}  // namespace tavrik
