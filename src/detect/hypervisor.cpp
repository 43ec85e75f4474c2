// The hypervisor signatures and the reading of the hypervisor leaves.
#include "detect/hypervisor.h"

#include <cstring>

#include "core/feature_flags.h"
#include "platform/text_bytes.h"

namespace tavrik {

namespace {

using enum RoleRule;

constexpr std::array<char, 12> text12(const char (&text)[13]) {
  std::array<char, 12> out = {};
  for (size_t i = 0; i < 12; ++i) {
    out[i] = text[i];
  }
  return out;
}

// One row per signature, as the hypervisor writes it in EBX, ECX and EDX of
// its base leaf; a shorter text is padded with NULs. The source of each
// stands above it.
// clang-format off
constexpr HypervisorRow kRows[] = {
    // Linux, Documentation/virt/kvm/x86/cpuid.rst (KVM_CPUID_SIGNATURE).
    {text12("KVMKVMKVM\0\0\0"), "KVM", guest},
    // KVM's own text for the Hyper-V interface it offers: Linux,
    // arch/x86/kvm/hyperv.c; systemd, src/basic/virt.c.
    {text12("Linux KVM Hv"), "KVM", guest},
    // Microsoft's Hyper-V interface reference (the TLFS), its chapter on the
    // hypervisor's CPUID leaves.
    {text12("Microsoft Hv"), "Hyper-V", hyperv_privileges},
    // VMware KB 1009458; Linux, arch/x86/kernel/cpu/vmware.c.
    {text12("VMwareVMware"), "VMware", guest},
    // Xen, xen/include/public/arch-x86/cpuid.h; its control domain (dom0)
    // sees the same leaves as its guests.
    {text12("XenVMMXenVMM"), "Xen", unknown},
    // VirtualBox's minimal paravirtualization interface,
    // src/VBox/VMM/VMMR3/GIMMinimal.cpp.
    {text12("VBoxVBoxVBox"), "VirtualBox", guest},
    // Parallels, in both byte orders: kernelwernel/VMAware, src/vmaware.hpp
    // (its VMID brand table).
    {text12("prl hyperv  "), "Parallels", guest},
    {text12(" lrpepyh  vr"), "Parallels", guest},
    // QEMU without KVM, target/i386/cpu.c (TCG); systemd, src/basic/virt.c.
    {text12("TCGTCGTCGTCG"), "QEMU (TCG)", guest},
    // FreeBSD, sys/amd64/vmm/x86.c; systemd, src/basic/virt.c.
    {text12("bhyve bhyve "), "bhyve", guest},
    // bhyve's earlier text: VMAware.
    {text12("BHyVE BHyVE "), "bhyve", guest},
    // Linux, arch/x86/kernel/cpu/acrn.c.
    {text12("ACRNACRNACRN"), "ACRN", guest},
    // systemd, src/basic/virt.c; and the blank-framed text VMAware lists.
    {text12("QNXQVMBSQG\0\0"), "QNX", guest},
    {text12(" QNXQVMBSQG "), "QNX", guest},
    // Linux, arch/x86/kernel/jailhouse.c.
    {text12("Jailhouse\0\0\0"), "Jailhouse", guest},
    // Intel HAXM: VMAware.
    {text12("HAXMHAXMHAXM"), "HAXM", guest},
    // NetBSD's NVMM: systemd, src/basic/virt.c.
    {text12("___ NVMM ___"), "NVMM", guest},
    // OpenBSD's vmm: virt-what, virt-what-cpuid-helper.c.
    {text12("OpenBSDVMM58"), "OpenBSD vmm", guest},
    // kvmtool: virt-what, virt-what-cpuid-helper.c.
    {text12("LKVMLKVMLKVM"), "kvmtool", guest},
    // Lockheed Martin's Hardened Security: systemd, src/basic/virt.c.
    {text12("SRESRESRESRE"), "LMHS", guest},
    // Apple's Virtualization framework: systemd, src/basic/virt.c.
    {text12("Apple VZ\0\0\0\0"), "Apple Virtualization", guest},
    // Unisys s-Par, Intel's Kernel Guard Technology, NoirVisor, Barevisor
    // and MiniVisor: VMAware.
    {text12("UnisysSpar64"), "Unisys s-Par", guest},
    {text12("EVMMEVMMEVMM"), "Intel KGT", guest},
    {text12("NoirVisor ZT"), "NoirVisor", guest},
    {text12("Barevisor!\0\0"), "Barevisor", guest},
    {text12("MiniVisor\0\0\0"), "MiniVisor", guest},
};
// clang-format on

constexpr bool signatures_differ() {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    for (size_t j = i + 1; j < std::size(kRows); ++j) {
      if (kRows[i].signature == kRows[j].signature) {
        return false;
      }
    }
  }
  return true;
}
static_assert(signatures_differ(), "a hypervisor signature stands twice");

constexpr std::array<char, 12> kHyperV = text12("Microsoft Hv");
constexpr std::array<char, 12> kTdx = text12("IntelTDX    ");
constexpr uint32_t kTdxLeaf = 0x21;

// Hyper-V's leaves, from its base: the partition privileges (EBX bit 0
// CreatePartitions, bit 22 Isolation) and the isolation configuration
// (EBX bits 0-3: 1 VBS, 2 SNP, 3 TDX).
constexpr uint32_t kHyperVFeatures = 3;
constexpr uint32_t kHyperVIsolation = 0xC;
constexpr uint32_t kCreatePartitions = 1u << 0;
constexpr uint32_t kIsolation = 1u << 22;

std::array<char, 12> signature_of(const CpuidRegs& regs) {
  return register_text(regs.ebx, regs.ecx, regs.edx);
}

ConfidentialGuest hyperv_isolation(uint32_t type) {
  switch (type & 0xF) {
    case 1:
      return ConfidentialGuest::hyperv_vbs;
    case 2:
      return ConfidentialGuest::hyperv_snp;
    case 3:
      return ConfidentialGuest::hyperv_tdx;
    default:
      break;
  }
  return ConfidentialGuest::none;
}

}  // namespace

std::span<const HypervisorRow> hypervisor_rows() {
  return kRows;
}

const HypervisorRow* find_hypervisor(const std::array<char, 12>& signature) {
  for (const HypervisorRow& row : kRows) {
    if (row.signature == signature) {
      return &row;
    }
  }
  return nullptr;
}

Virtualization identify_hypervisor(const ProcessorState& s, Platform& p) {
  Virtualization v;
  if (!has_flag(s, flag::kHypervisor)) {
    return v;
  }
  v.present = true;
  const HypervisorRow* named = nullptr;
  uint32_t named_base = 0;
  uint32_t named_highest = 0;
  bool hyperv_interface = false;
  uint32_t hyperv_base = 0;
  uint32_t hyperv_highest = 0;
  for (uint32_t base = kFirstHypervisorBase; base <= kLastHypervisorBase;
       base += kHypervisorBaseStep) {
    const CpuidRegs regs = p.cpuid(base, 0);
    const std::array<char, 12> signature = signature_of(regs);
    if (const HypervisorRow* row = find_hypervisor(signature)) {
      named = row;
      named_base = base;
      named_highest = regs.eax;
    }
    if (signature == kHyperV && !hyperv_interface) {
      hyperv_interface = true;
      hyperv_base = base;
      hyperv_highest = regs.eax;
    }
    if (!base_holds_range(base, regs.eax)) {
      break;
    }
  }

  // Hyper-V's privileges, where its interface is offered.
  const auto privileges_at = [&](uint32_t base, uint32_t highest) {
    return highest >= base + kHyperVFeatures ? p.cpuid(base + kHyperVFeatures, 0).ebx : 0u;
  };
  const uint32_t privileges = hyperv_interface ? privileges_at(hyperv_base, hyperv_highest) : 0;
  if (named != nullptr) {
    v.name = named->name;
    switch (named->role) {
      case guest:
        v.role = VirtualRole::guest;
        break;
      case hyperv_privileges:
        v.role = (privileges_at(named_base, named_highest) & kCreatePartitions) != 0
                     ? VirtualRole::root
                     : VirtualRole::guest;
        break;
      case unknown:
        break;
    }
  }

  if (s.max_std_leaf >= kTdxLeaf) {
    const CpuidRegs tdx = p.cpuid(kTdxLeaf, 0);
    if (register_text(tdx.ebx, tdx.edx, tdx.ecx) == kTdx) {
      v.confidential = ConfidentialGuest::tdx;
    }
  }
  if (v.confidential == ConfidentialGuest::none && (privileges & kIsolation) != 0 &&
      hyperv_highest >= hyperv_base + kHyperVIsolation) {
    v.confidential = hyperv_isolation(p.cpuid(hyperv_base + kHyperVIsolation, 0).ebx);
  }
  return v;
}

bool hyperv_root_partition(Platform& p) {
  if (!bit_set(p.cpuid(1, 0), flag::kHypervisor)) {
    return false;
  }
  const CpuidRegs base = p.cpuid(kFirstHypervisorBase, 0);
  if (signature_of(base) != kHyperV || base.eax < kFirstHypervisorBase + kHyperVFeatures ||
      !base_holds_range(kFirstHypervisorBase, base.eax)) {
    return false;
  }
  return (p.cpuid(kFirstHypervisorBase + kHyperVFeatures, 0).ebx & kCreatePartitions) != 0;
}

}  // namespace tavrik
