// What differs between two machines, for tavrik32-replay --diff: a host and
// a virtual machine on it (what the hypervisor hides), or one machine before
// and after a firmware update.
#pragma once

#include <vector>

#include "facts/facts.h"

namespace tavrik {

struct MachineDifference {
  bool cpuid = false;           // one has CPUID and the other not
  bool identification = false;  // the vendor and model, the vendor text, the name string
  bool levels = false;          // the usable x86-64 level or the processor's
  bool os_state = false;        // XCR0
  bool profiles = false;        // which profiles are met
  // The flags that only one machine has, in the flag table's order.
  std::vector<const char*> only_first;
  std::vector<const char*> only_second;
  // The count and cache lines.
  bool counts = false;
  bool l1 = false;
  bool l2 = false;
  bool l3 = false;

  bool any() const;
};

// The two machines' extended facts compared. Where one has no CPUID only
// that is compared.
MachineDifference compare_machines(const Facts& first, const Facts& second);

}  // namespace tavrik
