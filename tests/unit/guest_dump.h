// Test support: the virtual machine that QEMU/KVM makes of a host, as a dump.
// A guest started with `-smp N,sockets=S,cores=C,threads=T` sees the host's
// processor (its name string, signature, caches and features) with a
// topology of QEMU's own and KVM's power view:
// - leaf 1: EBX bits 24-31 the APIC ID, bits 16-23 the threads per socket
//   (C x T), HTT only above one thread per socket; ECX the hypervisor bit set
//   and MONITOR clear;
// - the APIC IDs: thread, core and socket in fields of ceil(log2 T) and
//   ceil(log2 C) bits, contiguous for the shapes of powers of two;
// - leaf 4 (and AMD's 0x8000001D): EAX bits 26-31 C - 1, bits 14-25 T - 1
//   for L1 and L2 and the socket's threads less one for L3;
// - leaf 0xB: an SMT level and a core level; leaf 0x1F zero; leaf 0x1A and
//   the hybrid bit (leaf 7 EDX bit 15) cleared;
// - AMD and Hygon: 0x80000008 ECX (ApicIdSize << 12) | (C x T - 1), or 0 with
//   one thread per socket; CmpLegacy (0x80000001 ECX bit 1) only above one
//   thread per socket; 0x8000001E the APIC ID, core and socket;
// - leaf 0x40000000 "KVMKVMKVM" with its features leaf; leaf 5 zero and
//   leaf 6 ARAT alone.
// Every other leaf is the host's first processor's. A real guest differs in
// details: the build machine's 15-vCPU guest shows 16 in leaf 1 EBX bits
// 16-23, and wider APIC-ID fields in 0x80000008 and leaf 0xB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cpuid_dump.h"

namespace tavrik::test {

struct GuestShape {
  uint32_t sockets = 1;
  uint32_t cores = 1;
  uint32_t threads = 1;

  uint32_t vcpus() const { return sockets * cores * threads; }
  uint32_t per_socket() const { return cores * threads; }
};

// The shape as QEMU's -smp option writes it.
inline std::string smp_text(const GuestShape& g) {
  return std::to_string(g.vcpus()) + ",sockets=" + std::to_string(g.sockets) +
         ",cores=" + std::to_string(g.cores) + ",threads=" + std::to_string(g.threads);
}

// The shapes a cloud or a desktop virtual machine takes: one vCPU; 2, 4, 8
// and 16 as sockets of one core, as one socket of N cores, and, where the
// host has SMT, N/2 cores of two threads.
inline std::vector<GuestShape> guest_shapes(bool host_has_smt) {
  std::vector<GuestShape> shapes = {{1, 1, 1}};
  for (const uint32_t n : {2u, 4u, 8u, 16u}) {
    shapes.push_back({n, 1, 1});
    shapes.push_back({1, n, 1});
    if (host_has_smt) {
      shapes.push_back({1, n / 2, 2});
    }
  }
  return shapes;
}

namespace guest_detail {

inline uint32_t bits_for(uint32_t n) {
  uint32_t bits = 0;
  while ((1u << bits) < n) {
    ++bits;
  }
  return bits;
}

inline bool has(const DumpProcessor& p, uint32_t leaf, uint32_t subleaf = 0) {
  return p.leaves.count({leaf, subleaf}) != 0;
}

inline uint32_t highest(const DumpProcessor& p, uint32_t base) {
  const auto found = p.leaves.find({base, 0});
  return found == p.leaves.end() ? 0 : found->second.eax;
}

// The sharing field (bits 14-25) and the cores field (bits 26-31) of a
// deterministic cache entry: one thread's caches below L3, the socket's L3.
inline uint32_t guest_cache_eax(uint32_t eax, const GuestShape& g, bool cores_field) {
  const uint32_t level = (eax >> 5) & 7;
  const uint32_t sharing = level >= 3 ? g.per_socket() : g.threads;
  eax = (eax & 0x3FFF) | ((sharing - 1) << 14);
  if (cores_field) {
    eax |= (g.cores - 1) << 26;
  }
  return eax;
}

}  // namespace guest_detail

// The guest of shape `g` on the host of `host`'s first processor.
inline CpuidDump derive_guest(const CpuidDump& host, const GuestShape& g) {
  using namespace guest_detail;
  const DumpProcessor& base = host.processors.at(0);
  const uint32_t max_std = highest(base, 0);
  const uint32_t max_ext = highest(base, 0x80000000);
  const auto leaf0 = base.leaves.find({0, 0});
  // "Auth" "enti" "cAMD" and "Hygo" "nGen" "uine": the makers whose counts
  // read 0x80000008.
  const bool amd_like = leaf0 != base.leaves.end() &&
                        ((leaf0->second.ebx == 0x68747541 && leaf0->second.edx == 0x69746E65) ||
                         (leaf0->second.ebx == 0x6F677948 && leaf0->second.edx == 0x6E65476E));
  const uint32_t smt_bits = bits_for(g.threads);
  const uint32_t package_bits = smt_bits + bits_for(g.cores);

  CpuidDump guest;
  for (uint32_t i = 0; i < g.vcpus(); ++i) {
    const uint32_t thread = i % g.threads;
    const uint32_t core = (i / g.threads) % g.cores;
    const uint32_t socket = i / g.per_socket();
    const uint32_t apic = (socket << package_bits) | (core << smt_bits) | thread;
    DumpProcessor p = base;
    auto& leaves = p.leaves;

    if (has(p, 1)) {
      CpuidRegs& l1 = leaves[{1, 0}];
      l1.ebx = (apic << 24) | (l1.ebx & 0xFFFF);
      if (g.per_socket() > 1) {
        l1.ebx |= g.per_socket() << 16;
        l1.edx |= 1u << 28;
      } else {
        l1.edx &= ~(1u << 28);
      }
      l1.ecx = (l1.ecx | 0x80000000u) & ~(1u << 3);
    }
    for (uint32_t sub = 0; max_std >= 4 && has(p, 4, sub); ++sub) {
      CpuidRegs& entry = leaves[{4, sub}];
      if ((entry.eax & 0x1F) != 0) {
        entry.eax = guest_cache_eax(entry.eax, g, true);
      }
    }
    if (max_std >= 5) {
      leaves[{5, 0}] = {};
    }
    if (max_std >= 6) {
      leaves[{6, 0}] = {4, 0, 0, 0};
    }
    if (max_std >= 7 && has(p, 7)) {
      leaves[{7, 0}].edx &= ~(1u << 15);
    }
    if (max_std >= 0xB) {
      for (uint32_t sub = 0; sub < 8; ++sub) {
        leaves.erase({0xB, sub});
      }
      leaves[{0xB, 0}] = {smt_bits, g.threads, 0x100, apic};
      leaves[{0xB, 1}] = {package_bits, g.per_socket(), 0x201, apic};
      leaves[{0xB, 2}] = {0, 0, 2, apic};
    }
    if (max_std >= 0x1A) {
      leaves[{0x1A, 0}] = {};
    }
    if (max_std >= 0x1F) {
      for (uint32_t sub = 0; sub < 8; ++sub) {
        leaves.erase({0x1F, sub});
      }
      leaves[{0x1F, 0}] = {};
    }
    leaves[{0x40000000, 0}] = {0x40000001, 0x4B4D564B, 0x564B4D56, 0x0000004D};
    leaves[{0x40000001, 0}] = {0x01007EFB, 0, 0, 0};

    if (amd_like) {
      if (max_ext >= 0x80000001 && has(p, 0x80000001)) {
        CpuidRegs& e1 = leaves[{0x80000001, 0}];
        e1.ecx = g.per_socket() > 1 ? (e1.ecx | 2u) : (e1.ecx & ~2u);
      }
      if (max_ext >= 0x80000008) {
        leaves[{0x80000008, 0}].ecx =
            g.per_socket() > 1 ? (package_bits << 12) | (g.per_socket() - 1) : 0;
      }
      for (uint32_t sub = 0; max_ext >= 0x8000001D && has(p, 0x8000001D, sub); ++sub) {
        CpuidRegs& entry = leaves[{0x8000001D, sub}];
        if ((entry.eax & 0x1F) != 0) {
          entry.eax = guest_cache_eax(entry.eax, g, false);
        }
      }
      if (max_ext >= 0x8000001E) {
        leaves[{0x8000001E, 0}] = {apic, ((g.threads - 1) << 8) | core, socket, 0};
      }
    }
    guest.processors.push_back(std::move(p));
  }
  return guest;
}

}  // namespace tavrik::test
