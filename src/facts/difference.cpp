// Comparing the facts of two machines.
#include "facts/difference.h"

#include <algorithm>
#include <cstring>

namespace tavrik {

namespace {

// The flags of `from` that `other` lacks, in `from`'s order (the table's).
std::vector<const char*> flags_only_in(const std::vector<const char*>& from,
                                       const std::vector<const char*>& other) {
  std::vector<const char*> only;
  for (const char* name : from) {
    const bool shared = std::any_of(other.begin(), other.end(),
                                    [&](const char* o) { return std::strcmp(o, name) == 0; });
    if (!shared) {
      only.push_back(name);
    }
  }
  return only;
}

bool same_line(const CacheLine& a, const CacheLine& b) {
  return a.size == b.size && a.counted == b.counted && a.groups == b.groups;
}

bool same_profiles(const std::vector<RequirementResult>& a,
                   const std::vector<RequirementResult>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RequirementResult& x, const RequirementResult& y) {
                      return x.item == y.item && x.met == y.met;
                    });
}

}  // namespace

bool MachineDifference::any() const {
  return cpuid || identification || levels || os_state || profiles || !only_first.empty() ||
         !only_second.empty() || counts || l1 || l2 || l3;
}

MachineDifference compare_machines(const Facts& a, const Facts& b) {
  MachineDifference d;
  if (!a.has_cpuid || !b.has_cpuid) {
    d.cpuid = a.has_cpuid != b.has_cpuid;
    return d;
  }
  d.identification = a.recognised != b.recognised || a.vendor_long != b.vendor_long ||
                     a.model_long != b.model_long || a.vendor_string != b.vendor_string ||
                     a.name_present != b.name_present || a.name != b.name;
  d.levels = a.level != b.level || a.processor_level != b.processor_level;
  d.os_state = a.has_xcr0 != b.has_xcr0 || a.xcr0 != b.xcr0;
  d.profiles = !same_profiles(a.profiles, b.profiles);
  d.only_first = flags_only_in(a.flags, b.flags);
  d.only_second = flags_only_in(b.flags, a.flags);
  d.counts = a.packages != b.packages || a.cores != b.cores || a.threads != b.threads;
  d.l1 = !same_line(a.l1, b.l1);
  d.l2 = !same_line(a.l2, b.l2);
  d.l3 = a.l3_shown != b.l3_shown || (a.l3_shown && !same_line(a.l3, b.l3));
  return d;
}

}  // namespace tavrik
