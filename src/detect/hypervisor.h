// The hypervisor by name and role: a table of hypervisor signatures, one
// row each, read at the bases of the hypervisor leaves (0x40000000 and each
// further 0x100), where a hypervisor that offers another one's interface
// (KVM and Xen can offer Hyper-V's) puts its own; the root partition of
// Hyper-V; and confidential guests (Intel TDX, Hyper-V's isolation).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/processor_state.h"
#include "platform/platform.h"

namespace tavrik {

// How the operating system of a hypervisor's own partition is told from its
// guests.
enum class RoleRule : uint8_t {
  guest,              // the host runs outside the hypervisor: an OS that sees it is a guest
  hyperv_privileges,  // Hyper-V: the root partition may create partitions
  unknown,            // the control domain sees the leaves its guests see (Xen's dom0)
};

struct HypervisorRow {
  std::array<char, 12> signature;  // EBX, ECX and EDX of a base leaf
  const char* name;
  RoleRule role;
};

std::span<const HypervisorRow> hypervisor_rows();

// The row of a signature, or nullptr.
const HypervisorRow* find_hypervisor(const std::array<char, 12>& signature);

// The bases of the hypervisor leaves: 0x40000000, then each further 0x100 up
// to 0x4000FF00, as long as the base before holds a range of leaves.
inline constexpr uint32_t kFirstHypervisorBase = 0x40000000;
inline constexpr uint32_t kLastHypervisorBase = 0x4000FF00;
inline constexpr uint32_t kHypervisorBaseStep = 0x100;

// Whether a base leaf's EAX, the highest leaf of its range, lies in the
// base's own 0x100 leaves: the hypervisor holds a range there, and the next
// base may hold another. A base that holds none ends the bases.
constexpr bool base_holds_range(uint32_t base, uint32_t highest) {
  return highest >= base && highest - base <= 0xFF;
}

// The hypervisor, where the record's leaf 1 has the hypervisor bit: the
// signature at the highest base that the table knows names it; its role by
// the row's rule; TDX where the record's highest leaf reaches 0x21.
Virtualization identify_hypervisor(const ProcessorState& state, Platform& platform);

// Whether the operating system runs as Hyper-V's root partition (a Windows
// host with Hyper-V or VBS enabled): leaf 1 has the hypervisor bit, leaf
// 0x40000000 names Hyper-V and reaches 0x40000003, whose EBX bit 0
// (CreatePartitions) is granted to the root partition alone. Reads CPUID on
// the processor the thread is on; for callers above detection too.
bool hyperv_root_partition(Platform& platform);

}  // namespace tavrik
