// The requirement checks and the profile table.
#include "facts/requirements.h"

#include <algorithm>
#include <cstring>

namespace tavrik {

namespace {

using namespace flag;

// One row per profile, each from its maker's public statement of what the
// processor must have. More come as makers raise their floors.
// clang-format off
constexpr Profile kProfiles[] = {
    // Red Hat Enterprise Linux 9.0 Release Notes, chapter "Architectures":
    // "AMD and Intel 64-bit architectures (x86-64-v2)".
    {"rhel-9", X86Level::v2, {}},
    // Red Hat Enterprise Linux 10.0 Release Notes, chapter "Architectures":
    // "AMD and Intel 64-bit architectures (x86-64-v3)".
    {"rhel-10", X86Level::v3, {}},
    // SUSE Linux Enterprise Server 16.0 Release Notes, the AMD64/Intel 64
    // hardware requirements: x86-64-v2.
    {"sles-16", X86Level::v2, {}},
    // Windows 11 version 24H2: Microsoft names processors, not instructions;
    // the 24H2 setup's compatibility check refuses a processor without
    // POPCNT or SSE4.2, "This PC's processor doesn't support a critical
    // feature (PopCnt)" and the same for SSE4.2 (its hardware-requirement
    // values SQ_PopCntInstructionSupport and SQ_SSE4_2ProcessorSupport),
    // on top of the x86-64 baseline every 64-bit Windows needs.
    {"windows-11-24h2", X86Level::baseline, {kPopcnt, kSse42}},
};
// clang-format on

struct LevelName {
  const char* name;
  X86Level level;
};
constexpr LevelName kLevels[] = {
    {"x86-64", X86Level::baseline},
    {"x86-64-v2", X86Level::v2},
    {"x86-64-v3", X86Level::v3},
    {"x86-64-v4", X86Level::v4},
};

// An item's text with its control characters as "?", for a message.
std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

std::string known_profiles() {
  std::string names;
  for (const Profile& p : kProfiles) {
    names += names.empty() ? "" : ", ";
    names += p.name;
  }
  return names;
}

bool read_item(std::string_view text, RequirementItem& item) {
  item.text = std::string(text);
  for (const LevelName& level : kLevels) {
    if (text == level.name) {
      item.kind = RequirementItem::Kind::level;
      item.level = level.level;
      return true;
    }
  }
  for (const Profile& profile : kProfiles) {
    if (text == profile.name) {
      item.kind = RequirementItem::Kind::profile;
      item.profile = &profile;
      return true;
    }
  }
  if (const FeatureFlag* row = requirement_flag(text); row != nullptr) {
    item.kind = RequirementItem::Kind::flag;
    item.flag = row;
    return true;
  }
  return false;
}

void sort_names(std::vector<const char*>& names) {
  std::sort(names.begin(), names.end(),
            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(),
                          [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }),
              names.end());
}

// What the processor lacks of a profile: its level's flags and its own.
std::vector<const char*> missing_for_profile(const ProcessorState& s, const Profile& profile) {
  std::vector<const char*> missing = missing_level_flags(s, profile.level);
  for (const FeatureFlag& flag : profile.flags) {
    if (flag.name != nullptr && !has_flag(s, flag)) {
      missing.push_back(flag.name);
    }
  }
  sort_names(missing);
  return missing;
}

}  // namespace

std::span<const Profile> profiles() {
  return kProfiles;
}

const FeatureFlag* requirement_flag(std::string_view name) {
  return find_feature_flag(std::string(name).c_str());
}

bool parse_requirements(std::string_view list, std::vector<RequirementItem>& items,
                        std::string& message) {
  items.clear();
  const std::string hint =
      "; an item is a level (x86-64, x86-64-v2, x86-64-v3, x86-64-v4), "
      "a flag as /E lists it, or a profile (" +
      known_profiles() + ")";
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    const std::string_view text = list.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    RequirementItem item;
    if (text.empty()) {
      message = "--require=ITEM[,ITEM...]: an empty item" + hint;
      return false;
    }
    if (text.find_first_of(" \t") != std::string_view::npos) {
      message = "--require: the item '" + shown(text) + "' holds a blank (items are separated " +
                "by commas alone)" + hint;
      return false;
    }
    if (!read_item(text, item)) {
      message = "--require: unknown item '" + shown(text) + "'" + hint;
      return false;
    }
    items.push_back(std::move(item));
    if (comma == std::string_view::npos) {
      return true;
    }
    start = comma + 1;
  }
}

RequirementResult check_requirement(const ProcessorState& s, const RequirementItem& item) {
  RequirementResult r;
  r.item = item.text;
  switch (item.kind) {
    case RequirementItem::Kind::level:
      r.met = usable_level(s) >= item.level;
      if (!r.met) {
        r.state_off = processor_level(s) >= item.level;
        if (!r.state_off) {
          r.missing = missing_level_flags(s, item.level);
          sort_names(r.missing);
        }
      }
      break;
    case RequirementItem::Kind::flag: {
      r.met = flag_usable(s, *item.flag);
      r.state_off = has_flag(s, *item.flag) && !r.met;
      break;
    }
    case RequirementItem::Kind::profile:
      r.missing = missing_for_profile(s, *item.profile);
      r.met = r.missing.empty();
      break;
  }
  return r;
}

RequirementResult unmet_requirement(const RequirementItem& item) {
  RequirementResult r;
  r.item = item.text;
  return r;
}

std::vector<RequirementResult> check_profiles(const ProcessorState& s) {
  std::vector<RequirementResult> results;
  for (const Profile& profile : kProfiles) {
    RequirementItem item;
    item.text = profile.name;
    item.kind = RequirementItem::Kind::profile;
    item.profile = &profile;
    results.push_back(check_requirement(s, item));
  }
  return results;
}

}  // namespace tavrik
