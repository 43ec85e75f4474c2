// Requirement checks: whether this machine meets an x86-64 level, has a
// feature flag, or could run a system of the profile table, as an installer
// checks the processor before it unpacks a program. The checks are a rule
// over the processor record; the forms only write their results.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/feature_flags.h"
#include "core/processor_state.h"
#include "detect/extended_facts.h"

namespace tavrik {

// A system whose installer checks the processor: the x86-64 level it was
// built for and the flags it needs beyond that level.
struct Profile {
  const char* name;
  X86Level level;
  FeatureFlag flags[2];  // the unused ones have no name
};

// The profiles, in the order the reports list them.
std::span<const Profile> profiles();

// One item of a --require list.
struct RequirementItem {
  enum class Kind : uint8_t { level, flag, profile };
  std::string text;  // as given
  Kind kind = Kind::level;
  X86Level level = X86Level::none;    // a level
  const FeatureFlag* flag = nullptr;  // a flag
  const Profile* profile = nullptr;   // a profile
};

// The row of a flag as an item names it, or nullptr; the one place an item's
// flag name is looked up.
const FeatureFlag* requirement_flag(std::string_view name);

// Splits the list at its commas and reads each item. False, with a message
// naming the first item that is empty, holds a blank or is unknown (and the
// known profiles), when one is.
bool parse_requirements(std::string_view list, std::vector<RequirementItem>& items,
                        std::string& message);

// What a check found.
struct RequirementResult {
  std::string item;
  bool met = false;
  // Not met, though the processor has it: the operating system has not
  // enabled the register state its instructions need.
  bool state_off = false;
  // Not met: the flags the processor lacks, by name, sorted (none for a
  // single flag, which is its own).
  std::vector<const char*> missing;
};

// An item checked on the record as the extended facts left it. A level or a
// flag is what this machine runs now: with the state the operating system
// enabled. A profile is what the processor could run: its own level and
// flags, whatever the running system enables.
RequirementResult check_requirement(const ProcessorState& state, const RequirementItem& item);

// An item on a processor without CPUID: not met.
RequirementResult unmet_requirement(const RequirementItem& item);

// Every profile checked, in the table's order.
std::vector<RequirementResult> check_profiles(const ProcessorState& state);

}  // namespace tavrik
