// Virtual machines: the guests QEMU/KVM makes of every corpus dump, in the
// shapes of the cloud and the desktop, name the host's processor; the guest
// tool makes what the build machine's real guest shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "guest_dump.h"
#include "machine.h"
#include "model/model.h"
#include "model/name_words.h"

namespace tavrik {
namespace {

struct Texts {
  std::string long_text;  // after "CPU Vendor and Model: "
  std::string short_text;
  std::string counts;  // after "System CPU count    : "
};

Texts texts_of(const CpuidDump& dump, const MachineFacts& facts) {
  const std::string standard = test::run_program_on(dump, facts, "/C");
  return {test::line_after(standard, "CPU Vendor and Model: "),
          test::run_program_on(dump, facts, "/S /C"),
          test::line_after(standard, "System CPU count    : ")};
}

std::string counts_of(const test::GuestShape& g) {
  return std::to_string(g.sockets) + " Physical CPU(s), " + std::to_string(g.cores) +
         " Core(s) per CPU, " + std::to_string(g.vcpus()) + " Thread(s)";
}

const CpuidRegs* leaf_of(const DumpProcessor& p, uint32_t leaf, uint32_t subleaf = 0) {
  const auto found = p.leaves.find({leaf, subleaf});
  return found == p.leaves.end() ? nullptr : &found->second;
}

// Whether the host's leaves state a core count that a guest's topology can
// change: leaf 4, or AMD's and Hygon's 0x80000008. Older processors count
// a guest's vCPUs as processors or threads, whatever its shape.
bool states_cores(const CpuidDump& host) {
  const DumpProcessor& p = host.processors.front();
  const CpuidRegs* leaf0 = leaf_of(p, 0);
  const CpuidRegs* leaf4 = leaf0 != nullptr && leaf0->eax >= 4 ? leaf_of(p, 4) : nullptr;
  if (leaf4 != nullptr && (leaf4->eax & 0x1F) != 0) {
    return true;
  }
  const CpuidRegs* ext0 = leaf_of(p, 0x80000000);
  const bool amd_like =
      leaf0 != nullptr && (leaf0->ebx == test::vendor_leaf(0, "AuthenticAMD").ebx ||
                           leaf0->ebx == test::vendor_leaf(0, "HygonGenuine").ebx);
  return amd_like && ext0 != nullptr && ext0->eax >= 0x80000008;
}

// The product line of the host's name string, and whether a model text
// lists it; a name without a line agrees with every text.
bool names_the_line(const std::string& model_text, ProductLine line) {
  return line == ProductLine::none || read_model_text(model_text).lists(line);
}

// Every corpus dump of a recognised maker whose long text is not the
// fallback, as a guest of 1 vCPU and of 2, 4, 8 and 16 as sockets, as cores
// and, where the host has SMT, as cores of two threads. No guest names
// another product line than the name string, and the count line is the
// shape where the host's leaves state cores. At least 98 % of the guests of
// the hosts give the host's long and short texts, but for two kinds of host
// that are no measure of a choice by the name string: an engineering sample
// ("Genuine Intel(R) CPU"), whose name states no product, and a host that
// the program names by another product line than its name string (the C-50
// that family 14h's brand table calls an E-240), whose guests follow the
// name instead.
TEST(GuestModels, CorpusHostsInEveryShapeNameTheHost) {
  size_t guests = 0;
  size_t hosts = 0;
  size_t judged = 0;
  size_t same = 0;
  std::map<std::string, size_t> failing;        // host file: guests that differ
  std::map<std::string, std::string> unjudged;  // host file: why
  for (const std::string& file : test::all_dump_files()) {
    const CpuidDump host = test::load_dump(file);
    if (host.processors.empty()) {
      continue;
    }
    MachineFacts facts;
    DumpError error;
    ASSERT_TRUE(dump_machine_facts(host, {}, facts, error)) << file;
    test::Machine m(host, facts);
    detect_processor(m.ctx);
    if (!is_recognised(m.state.vendor)) {
      continue;
    }
    const Texts h = texts_of(host, facts);
    const std::string fallback = model_table_for(m.state.vendor, NameForm::long_form).back().text;
    if (h.long_text.size() >= fallback.size() &&
        h.long_text.compare(h.long_text.size() - fallback.size(), fallback.size(), fallback) == 0) {
      continue;
    }
    ++hosts;
    const std::string_view name = name_string(m.state);
    const ProductLine line = read_name_string(name).line;
    const bool sample = name.find("Genuine Intel(R) CPU") != std::string_view::npos;
    const bool host_named_right = !sample && names_the_line(h.long_text, line);
    if (!host_named_right) {
      unjudged[file] = sample ? "an engineering sample" : "the host's text names another line";
    }
    const bool cores_stated = states_cores(host);
    for (const test::GuestShape& g : test::guest_shapes(m.state.htt == 1)) {
      const CpuidDump guest = test::derive_guest(host, g);
      const Texts t = texts_of(guest, default_facts(guest));
      const std::string what = file + " -smp " + test::smp_text(g);
      ++guests;
      const bool as_host = t.long_text == h.long_text && t.short_text == h.short_text;
      if (host_named_right) {
        ++judged;
        same += as_host ? 1 : 0;
      }
      if (!as_host) {
        ++failing[file];
      }
      EXPECT_TRUE(names_the_line(t.long_text, line)) << what << ": " << t.long_text;
      if (cores_stated) {
        EXPECT_EQ(t.counts, counts_of(g)) << what;
      } else {
        EXPECT_NE(t.counts.find(std::to_string(g.vcpus()) + " Thread(s)"), std::string::npos)
            << what << ": " << t.counts;
      }
    }
  }
  std::string list;
  for (const auto& [file, count] : failing) {
    const auto why = unjudged.find(file);
    list += " " + file + " (" + std::to_string(count) +
            (why == unjudged.end() ? "" : ", " + why->second) + ")";
  }
  std::printf("guests of %zu hosts: %zu; of the %zu judged, %zu give the host's texts; differ:%s\n",
              hosts, guests, judged, same, list.c_str());
  EXPECT_GE(hosts, 50u);
  EXPECT_GE(same * 100, judged * 98) << "differ:" << list;
}

// The build machine's dump is a real guest of 15 vCPUs (1 socket of 15
// cores) of an EPYC 9005 host. Derived again in its own shape it is the
// same guest, but for the details in which QEMU's topology is wider than the
// tool's: 16 in leaf 1 EBX bits 16-23, 5 bits of leaf 0xB's core level and
// an ApicIdSize of 7 in 0x80000008 ECX, where 15 cores need 4.
TEST(GuestModels, ToolGivesTheBuildMachinesGuest) {
  const CpuidDump real = test::load_dump("amd/amd-B00F21-turin-kvm.txt");
  const CpuidDump derived = test::derive_guest(real, {1, 15, 1});
  ASSERT_EQ(derived.processors.size(), real.processors.size());
  for (size_t i = 0; i < real.processors.size(); ++i) {
    const DumpProcessor& r = real.processors[i];
    const DumpProcessor& d = derived.processors[i];
    ASSERT_EQ(d.leaves.size(), r.leaves.size()) << "processor " << i;
    for (const auto& [key, regs] : r.leaves) {
      const CpuidRegs* got = leaf_of(d, key.first, key.second);
      ASSERT_NE(got, nullptr) << std::hex << key.first;
      CpuidRegs expected = regs;
      if (key == std::pair<uint32_t, uint32_t>{1, 0}) {
        EXPECT_EQ((regs.ebx >> 16) & 0xFF, 16u);
        expected.ebx = (regs.ebx & 0xFF00FFFF) | 15u << 16;
      } else if (key == std::pair<uint32_t, uint32_t>{0xB, 1}) {
        EXPECT_EQ(regs.eax, 5u);
        expected.eax = 4;
      } else if (key == std::pair<uint32_t, uint32_t>{0x80000008, 0}) {
        EXPECT_EQ(regs.ecx, 0x700Eu);
        expected.ecx = 0x400E;
      }
      EXPECT_EQ(got->eax, expected.eax) << "processor " << i << " leaf " << std::hex << key.first;
      EXPECT_EQ(got->ebx, expected.ebx) << "processor " << i << " leaf " << std::hex << key.first;
      EXPECT_EQ(got->ecx, expected.ecx) << "processor " << i << " leaf " << std::hex << key.first;
      EXPECT_EQ(got->edx, expected.edx) << "processor " << i << " leaf " << std::hex << key.first;
    }
  }
}

// One vCPU of an EPYC guest: the survey's L3 of its one processor (32 MB,
// the CCX's) stands for the host package's whole L3 that 0x80000006 gives,
// as it does for two vCPUs.
TEST(GuestModels, OneVcpuGuestHasItsCcxsL3) {
  const CpuidDump host = test::load_dump("amd/amd-B00F21-turin-kvm.txt");
  for (const test::GuestShape& g : {test::GuestShape{1, 1, 1}, test::GuestShape{1, 2, 1}}) {
    const CpuidDump guest = test::derive_guest(host, g);
    const std::string verbose = test::run_program_on(guest, default_facts(guest), "/V /C");
    EXPECT_EQ(test::line_after(verbose, "Integrated L3 cache : "), "32768 KB") << test::smp_text(g);
  }
}

}  // namespace
}  // namespace tavrik
