// tavrik32-replay --diff: a host and the virtual machine it makes of itself.
#include <gtest/gtest.h>

#include <string>

#include "control/startup.h"
#include "machine.h"

namespace tavrik {
namespace {

// Leaf 7 EBX: AVX-512 F, DQ, IFMA, CD, BW, VL; ECX: VBMI, VBMI2, VNNI,
// BITALG, VPOPCNTDQ; leaf 7 subleaf 1 EAX: BF16.
constexpr uint32_t kAvx512Ebx =
    (1u << 16) | (1u << 17) | (1u << 21) | (1u << 28) | (1u << 30) | (1u << 31);
constexpr uint32_t kAvx512Ecx = (1u << 1) | (1u << 6) | (1u << 11) | (1u << 12) | (1u << 14);
constexpr uint32_t kAvx512Bf16 = 1u << 5;
constexpr uint32_t kHypervisorBit = 1u << 31;

// The Zen 4 dump as a hypervisor shows it to its guest: without AVX-512 and
// with the hypervisor bit.
CpuidDump guest_of(CpuidDump dump) {
  for (DumpProcessor& p : dump.processors) {
    p.leaves[{1, 0}].ecx |= kHypervisorBit;
    p.leaves[{7, 0}].ebx &= ~kAvx512Ebx;
    p.leaves[{7, 0}].ecx &= ~kAvx512Ecx;
    p.leaves[{7, 1}].eax &= ~kAvx512Bf16;
  }
  return dump;
}

struct Diff {
  int code = 0;
  std::string text;
};

Diff diff_of(const CpuidDump& first, const CpuidDump& second) {
  SimulatedPlatform a(first, test::replay_facts(first));
  SimulatedPlatform b(second, test::replay_facts(second));
  Diff d;
  d.code = run_difference(a, "host.txt", b, "guest.txt", d.text);
  return d;
}

TEST(Diff, HostAndGuest) {
  const CpuidDump host = test::load_dump("amd/amd-A60F12-raphael.txt");
  const Diff d = diff_of(host, guest_of(host));
  EXPECT_EQ(d.code, 1);
  EXPECT_EQ(d.text.find('\r'), std::string::npos);
  // The model text as the standard report gives it (a build without the
  // added tables has its own).
  const std::string verbose = test::run_program_on(host, test::replay_facts(host), "/V /C");
  const std::string side =
      " CPU Vendor and Model: " + test::line_after(verbose, " CPU Vendor and Model: ") +
      "\n"
      " CPU-ID Vendor string: AuthenticAMD\n"
      " CPU-ID Name string  : AMD Ryzen 5 7600X 6-Core Processor             \n";
  EXPECT_EQ(d.text,
            " FILE1               : host.txt\n" + side +
                " x86-64 level        : x86-64-v4\n"
                " Processor's level   : x86-64-v4\n"
                " OS-enabled state    : x87 SSE AVX AVX-512 PKRU (XCR0=0x00000000000002E7)\n"
                " Profiles met        : rhel-9 rhel-10 sles-16 windows-11-24h2\n"
                "\n"
                " FILE2               : guest.txt\n" +
                side +
                // The guest's AVX-512 state is still enabled: only the bits are hidden.
                " x86-64 level        : x86-64-v3\n"
                " Processor's level   : x86-64-v3\n"
                " OS-enabled state    : x87 SSE AVX AVX-512 PKRU (XCR0=0x00000000000002E7)\n"
                " Profiles met        : rhel-9 rhel-10 sles-16 windows-11-24h2\n"
                "\n"
                " only in FILE1       : avx512f avx512dq avx512ifma avx512cd avx512bw avx512vl\n"
                "                       avx512_bf16 avx512vbmi avx512_vbmi2 avx512_vnni\n"
                "                       avx512_bitalg avx512_vpopcntdq\n"
                " only in FILE2       : hypervisor\n");
}

TEST(Diff, SameMachine) {
  const CpuidDump host = test::load_dump("amd/amd-A60F12-raphael.txt");
  const Diff d = diff_of(host, host);
  EXPECT_EQ(d.code, 0);
  EXPECT_NE(d.text.find(" only in FILE1       : None\n only in FILE2       : None\n"),
            std::string::npos)
      << d.text;
}

// The count and cache lines that differ, each side's after its name; a
// machine without CPUID against one with it.
TEST(Diff, CountsCachesAndNoCpuid) {
  const CpuidDump nehalem = test::load_dump("intel/intel-0106A4-bloomfield.txt");
  const CpuidDump conroe = test::load_dump("intel/intel-0006F6-conroe.txt");
  const Diff d = diff_of(conroe, nehalem);
  EXPECT_EQ(d.code, 1);
  EXPECT_NE(d.text.find(" Profiles met        : None\n"), std::string::npos) << d.text;
  EXPECT_NE(d.text.find(" System CPU count    : FILE1 1 Physical CPU(s), 2 Core(s) per CPU, 2 "
                        "Thread(s)\n                       FILE2 1 Physical CPU(s), 4 Core(s) "
                        "per CPU, 8 Thread(s)\n"),
            std::string::npos)
      << d.text;
  EXPECT_NE(d.text.find(" Integrated L3 cache : FILE1 None\n"
                        "                       FILE2 8192 KB\n"),
            std::string::npos)
      << d.text;
  // The verbose report writes no L3 line for the Athlon XP.
  const Diff barton = diff_of(test::load_dump("amd/amd-0006A0-barton.txt"), conroe);
  EXPECT_NE(barton.text.find(" Integrated L3 cache : FILE1 (no line)\n"
                             "                       FILE2 None\n"),
            std::string::npos)
      << barton.text;

  CpuidDump none;
  none.settings = {"--no-cpuid"};
  const Diff no_cpuid = diff_of(conroe, none);
  EXPECT_EQ(no_cpuid.code, 1);
  EXPECT_NE(no_cpuid.text.find(" FILE2               : guest.txt\n"
                               " CPUID               : None (the processor has no CPUID)\n"),
            std::string::npos)
      << no_cpuid.text;
  EXPECT_EQ(diff_of(none, none).code, 0);
}

}  // namespace
}  // namespace tavrik
