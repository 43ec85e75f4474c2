// The details of the extended forms beyond the caches: the hypervisor by
// name and role, the frequencies and their sources, the vector summary's
// OS state, and the old names of renamed flags.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "detect/hypervisor.h"
#include "machine.h"

namespace tavrik {
namespace {

MachineFacts facts_of(const CpuidDump& dump, const std::vector<std::string>& settings = {}) {
  return test::replay_facts(dump, settings);
}

// A base leaf: its highest leaf and the signature's 12 bytes.
CpuidRegs base_leaf(uint32_t highest, const std::array<char, 12>& signature) {
  const auto word = [&](int at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      v |= static_cast<uint32_t>(static_cast<unsigned char>(signature[at + i])) << (8 * i);
    }
    return v;
  };
  return {highest, word(0), word(4), word(8)};
}

std::array<char, 12> text12(const char* text) {
  std::array<char, 12> out = {};
  for (size_t i = 0; i < 12 && text[i] != '\0'; ++i) {
    out[i] = text[i];
  }
  return out;
}

// A processor with the hypervisor bit and the given further leaves.
CpuidDump guest(std::vector<test::Leaf> leaves, uint32_t max_std_leaf = 1) {
  CpuidDump dump = test::make_dump({{0, 0, test::vendor_leaf(max_std_leaf, "GenuineIntel")},
                                    {1, 0, {0x000906A3, 0, 0x80000000u, 0}}});
  for (const test::Leaf& l : leaves) {
    dump.processors[0].leaves[{l.leaf, l.subleaf}] = l.regs;
  }
  return dump;
}

struct Named {
  std::string extended;  // the Hypervisor line's value
  std::string json;      // the virtualization member
};

Named named(const CpuidDump& dump) {
  const MachineFacts facts = facts_of(dump);
  return {test::line_after(test::run_program_on(dump, facts, "/E /C"), " Hypervisor          : "),
          test::line_after(test::run_program_on(dump, facts, "/J /C"), "\"virtualization\": ")};
}

// Every row of the table names its hypervisor from the base leaf alone:
// a guest, or a role the leaves cannot tell (Xen's control domain).
TEST(Hypervisor, EveryRowNamesItsHypervisor) {
  for (const HypervisorRow& row : hypervisor_rows()) {
    const Named n = named(guest({{0x40000000, 0, base_leaf(0x40000001, row.signature)}}));
    EXPECT_EQ(n.extended, row.name) << row.name;
    const std::string role = row.role == RoleRule::unknown ? "null" : "\"guest\"";
    EXPECT_EQ(n.json, std::string("{\"name\": \"") + row.name + "\", \"role\": " + role +
                          ", \"confidential\": null}")
        << row.name;
  }
}

TEST(Hypervisor, RolesBasesAndConfidentialGuests) {
  const CpuidRegs hyperv = base_leaf(0x4000000C, text12("Microsoft Hv"));
  struct Case {
    const char* what;
    CpuidDump dump;
    const char* extended;
    const char* json;
  } cases[] = {
      {"Hyper-V's root partition (CreatePartitions)",
       guest({{0x40000000, 0, hyperv}, {0x40000003, 0, {0, 1, 0, 0}}}), "Hyper-V (root partition)",
       R"({"name": "Hyper-V", "role": "root", "confidential": null})"},
      {"a Hyper-V guest", guest({{0x40000000, 0, hyperv}, {0x40000003, 0, {0, 0x2E7E, 0, 0}}}),
       "Hyper-V", R"({"name": "Hyper-V", "role": "guest", "confidential": null})"},
      // KVM offering Hyper-V's interface at 0x40000000 and its own at the
      // next base: the highest known base names it.
      {"KVM with Hyper-V enlightenments",
       guest({{0x40000000, 0, hyperv},
              {0x40000003, 0, {0, 0x2E7E, 0, 0}},
              {0x40000100, 0, base_leaf(0x40000101, text12("KVMKVMKVM"))}}),
       "KVM", R"({"name": "KVM", "role": "guest", "confidential": null})"},
      {"an Intel TDX guest (leaf 0x21)",
       guest({{0x21, 0, {0, 0x65746E49, 0x20202020, 0x5844546C}},
              {0x40000000, 0, base_leaf(0x40000001, text12("KVMKVMKVM"))}},
             0x21),
       "KVM (TDX guest)", R"({"name": "KVM", "role": "guest", "confidential": "tdx"})"},
      // Isolation is stated where the privileges grant it (EBX bit 22).
      {"a Hyper-V SEV-SNP guest",
       guest({{0x40000000, 0, hyperv},
              {0x40000003, 0, {0, 1u << 22, 0, 0}},
              {0x4000000C, 0, {1, 2, 0, 0}}}),
       "Hyper-V (SEV-SNP guest)", R"({"name": "Hyper-V", "role": "guest", "confidential": "snp"})"},
      {"an isolation leaf without the privilege",
       guest({{0x40000000, 0, hyperv}, {0x4000000C, 0, {1, 2, 0, 0}}}), "Hyper-V",
       R"({"name": "Hyper-V", "role": "guest", "confidential": null})"},
      // An unknown signature is written as it is, its blanks kept.
      {"an unknown signature",
       guest({{0x40000000, 0, base_leaf(0x40000001, text12(" NoSuchHv   "))}}), " NoSuchHv   ",
       R"({"name": null, "role": null, "confidential": null})"},
  };
  for (const Case& c : cases) {
    const Named n = named(c.dump);
    EXPECT_EQ(n.extended, c.extended) << c.what;
    EXPECT_EQ(n.json, c.json) << c.what;
  }
  // Bare metal: no member.
  CpuidDump metal = guest({});
  metal.processors[0].leaves[{1, 0}].ecx = 0;
  EXPECT_EQ(named(metal).extended, "None");
  EXPECT_EQ(named(metal).json, "null");
}

// The bases are read upward as long as the one before holds a range: the
// base after the last hypervisor's is read (and ends the walk), no further.
TEST(Hypervisor, BasesEndAtTheFirstWithoutARange) {
  const CpuidDump dump = guest({{0x40000000, 0, base_leaf(0x40000001, text12("KVMKVMKVM"))}});
  SimulatedPlatform platform(dump, facts_of(dump), "/E /C");
  run_program(platform);
  const auto& misses = platform.misses();
  const auto missed = [&](uint32_t leaf) {
    return std::find(misses.begin(), misses.end(), std::pair<uint32_t, uint32_t>{leaf, 0}) !=
           misses.end();
  };
  EXPECT_TRUE(missed(0x40000100));
  EXPECT_FALSE(missed(0x40000200));
}

// The plain test a caller above detection uses.
TEST(Hypervisor, RootPartitionTest) {
  const CpuidRegs hyperv = base_leaf(0x4000000B, text12("Microsoft Hv"));
  struct Case {
    CpuidDump dump;
    bool root;
  } cases[] = {
      {guest({{0x40000000, 0, hyperv}, {0x40000003, 0, {0, 1, 0, 0}}}), true},
      {guest({{0x40000000, 0, hyperv}, {0x40000003, 0, {0, 0x2E7E, 0, 0}}}), false},
      // Another hypervisor's leaves, and one that stops before 0x40000003.
      {guest({{0x40000000, 0, base_leaf(0x40000003, text12("KVMKVMKVM"))},
              {0x40000003, 0, {0, 1, 0, 0}}}),
       false},
      {guest({{0x40000000, 0, base_leaf(0x40000002, text12("Microsoft Hv"))},
              {0x40000003, 0, {0, 1, 0, 0}}}),
       false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SimulatedPlatform platform(cases[i].dump, facts_of(cases[i].dump));
    EXPECT_EQ(hyperv_root_partition(platform), cases[i].root) << "case " << i;
  }
  // Without the hypervisor bit, whatever the leaves say.
  CpuidDump metal = cases[0].dump;
  metal.processors[0].leaves[{1, 0}].ecx = 0;
  SimulatedPlatform platform(metal, facts_of(metal));
  EXPECT_FALSE(hyperv_root_partition(platform));
}

// Leaf 0x16 stands before the operating system's values; these serve where
// the leaf gives none, marked as the OS's.
TEST(Frequencies, LeafBeforeTheOperatingSystem) {
  struct Case {
    const char* file;
    std::vector<std::string> settings;
    const char* line;
  } cases[] = {
      {"intel/intel-0B0671-raptorlake.txt",
       {"--max-mhz=4000"},
       "base 3000 MHz, maximum 5800 MHz (performance), 4300 MHz"},
      {"intel/intel-050654-skylake-sp.txt", {}, "base 3000 MHz, maximum 3700 MHz, bus 100 MHz"},
      {"amd/amd-A60F12-raphael.txt",
       {"--base-mhz=4700", "--max-mhz=5300"},
       "base 4700 MHz, maximum 5300 MHz (from the OS)"},
      {"amd/amd-A60F12-raphael.txt", {}, "Unknown"},
      {"intel/intel-0006F6-conroe.txt", {"--base-mhz=2933"}, "base 2933 MHz (from the OS)"},
  };
  for (const Case& c : cases) {
    const CpuidDump dump = test::load_dump(c.file);
    const std::string report = test::run_program_on(dump, facts_of(dump, c.settings), "/E /C");
    EXPECT_EQ(test::line_after(report, " Frequencies         : "), c.line) << c.file;
  }
  // A setting of 0 is no value to state.
  MachineFacts facts;
  DumpError error;
  EXPECT_FALSE(dump_machine_facts(test::load_dump("amd/amd-A60F12-raphael.txt"), {"--max-mhz=0"},
                                  facts, error));
  EXPECT_NE(error.message.find("--max-mhz takes a whole number of MHz"), std::string::npos)
      << error.message;
}

// A member is listed only where XCR0 enables its state.
TEST(VectorExtensions, OperatingSystemStateOff) {
  const CpuidDump zen4 = test::load_dump("amd/amd-A60F12-raphael.txt");
  const struct {
    const char* xcr0;
    const char* line;
    const char* json;
  } cases[] = {
      {"--xcr0=0x7", "None (OS state off)", R"("vector": []})"},
      {"--xcr0=0xE7", "AVX-512 (F CD BW DQ VL IFMA VBMI VBMI2 VNNI BITALG",
       R"("vector": ["avx512f", "avx512cd", "avx512bw", "avx512dq", "avx512vl", )"},
  };
  for (const auto& c : cases) {
    const MachineFacts facts = facts_of(zen4, {c.xcr0});
    EXPECT_EQ(
        test::line_after(test::run_program_on(zen4, facts, "/E /C"), " Vector extensions   : "),
        c.line)
        << c.xcr0;
    EXPECT_NE(test::run_program_on(zen4, facts, "/J /C").find(c.json), std::string::npos) << c.xcr0;
  }
}

// A row renamed to the kernel's name is still found by its old one.
TEST(FeatureFlagAliases, OldNamesFindTheRenamedRows) {
  for (const flag_rows::FlagAlias& alias : flag_rows::kFlagAliases) {
    const FeatureFlag* row = find_feature_flag(alias.old_name);
    ASSERT_NE(row, nullptr) << alias.old_name;
    EXPECT_EQ(row, find_feature_flag(alias.name)) << alias.old_name;
  }
  EXPECT_EQ(find_feature_flag("no_such_flag"), nullptr);
}

}  // namespace
}  // namespace tavrik
