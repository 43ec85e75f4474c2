// The CPUID snapshot, vendor identification and the operating-system probe.
#include <gtest/gtest.h>

#include <cstring>

#include "detect/detect.h"
#include "machine.h"

namespace tavrik {
namespace {

using test::Leaf;
using test::Machine;
using test::make_dump;
using test::name_leaf;
using test::vendor_leaf;

constexpr CpuidRegs kLeaf1Extra{0, 0x11223344, 0x55667788, 0};

// A GenuineIntel machine with the given leaf-0 maximum, signature and
// extended maximum, and marker values in every other leaf the snapshot reads.
CpuidDump snapshot_machine(uint32_t max_std, uint32_t sign, uint32_t max_ext) {
  return make_dump({
      {0, 0, vendor_leaf(max_std, "GenuineIntel")},
      {1, 0, {sign, kLeaf1Extra.ebx, kLeaf1Extra.ecx, 0xBFEBFBFF}},
      {7, 0, {0, 0x0000A5A5, 0, 0}},
      {0x80000000, 0, {max_ext, 0, 0, 0}},
      {0x80000001, 0, {0, 0x10000000, 0x00000041, 0x20100000}},
      {0x80000002, 0, name_leaf("  Test CPU", 0)},
      {0x80000003, 0, name_leaf("  Test CPU", 1)},
      {0x80000004, 0, name_leaf("  Test CPU", 2)},
      {0xC0000000, 0, {0xC0000004, 0, 0, 0}},
  });
}

ProcessorState snapshot_of(CpuidDump dump) {
  Machine m(std::move(dump));
  read_cpuid_snapshot(m.ctx);
  return m.state;
}

TEST(CpuidSnapshot, Leaf1ExtrasFromSignature670) {
  struct Case {
    uint32_t sign;
    bool stored;
  } cases[] = {
      {0x0000052C, false}, {0x0000066F, false},
      {0x00000670, true},  {0x00003670, true},  // processor-type bits do not count
      {0x10000660, false},                      // nor do bits 28-31
      {0x00010660, true},                       // extended model does
  };
  for (const Case& c : cases) {
    const ProcessorState s = snapshot_of(snapshot_machine(1, c.sign, 0));
    EXPECT_EQ(s.cpuid_sign, c.sign);
    EXPECT_EQ(s.leaf1().edx, 0xBFEBFBFFu);
    EXPECT_EQ(s.leaf1().ecx, c.stored ? kLeaf1Extra.ecx : 0u) << std::hex << c.sign;
    EXPECT_EQ(s.leaf1().ebx, c.stored ? kLeaf1Extra.ebx : 0u) << std::hex << c.sign;
    EXPECT_EQ(s.brand_index, c.stored ? 0x44 : 0) << std::hex << c.sign;
  }
}

TEST(CpuidSnapshot, ExtendedLeafThresholds) {
  {  // 0x80000000 itself is no extended leaf: nothing beyond is read.
    const ProcessorState s = snapshot_of(snapshot_machine(7, 0x6F6, 0x80000000));
    EXPECT_EQ(s.max_ext_leaf, 0u);
    EXPECT_EQ(s.ext1().edx, 0u);
    EXPECT_EQ(s.cpu_name[2], '\0');
    EXPECT_EQ(s.leaf7().ebx, 0u);
    EXPECT_EQ(s.max_centaur_leaf, 0u);
  }
  {  // Up to 0x80000003: leaf 0x80000001 only.
    const ProcessorState s = snapshot_of(snapshot_machine(7, 0x6F6, 0x80000003));
    EXPECT_EQ(s.max_ext_leaf, 0x80000003u);
    EXPECT_EQ(s.ext1().edx, 0x20100000u);
    EXPECT_EQ(s.ext1().ecx, 0x41u);
    EXPECT_EQ(s.ext1().ebx, 0x10000000u);
    EXPECT_EQ(s.cpu_name[2], '\0');
    EXPECT_EQ(s.leaf7().ebx, 0u);
    EXPECT_EQ(s.max_centaur_leaf, 0u);
  }
  {  // The name is stored unchanged (leading spaces too); leaf 7 from max 7.
    const ProcessorState s = snapshot_of(snapshot_machine(7, 0x6F6, 0x80000004));
    EXPECT_EQ(std::string(s.cpu_name.data()), "  Test CPU");
    EXPECT_EQ(s.leaf7().ebx, 0xA5A5u);
    EXPECT_EQ(s.max_centaur_leaf, 0xC0000004u);
  }
  {
    const ProcessorState s = snapshot_of(snapshot_machine(6, 0x6F6, 0x80000004));
    EXPECT_EQ(s.leaf7().ebx, 0u);
  }
}

TEST(CpuidSnapshot, CentaurLeafBelowItsRangeIsIgnored) {
  CpuidDump dump = snapshot_machine(1, 0x6F6, 0x80000004);
  dump.processors[0].leaves[{0xC0000000, 0}] = {0xBFFFFFFF, 0, 0, 0};
  EXPECT_EQ(snapshot_of(dump).max_centaur_leaf, 0u);
}

TEST(CpuidSnapshot, NameOf48BytesWithoutNul) {
  const std::string name(48, 'N');
  const ProcessorState s = snapshot_of(make_dump({{0, 0, vendor_leaf(1, "GenuineIntel")},
                                                  {0x80000000, 0, {0x80000004, 0, 0, 0}},
                                                  {0x80000002, 0, name_leaf(name, 0)},
                                                  {0x80000003, 0, name_leaf(name, 1)},
                                                  {0x80000004, 0, name_leaf(name, 2)}}));
  EXPECT_EQ(std::string(s.cpu_name.data(), 48), name);
}

// Every vendor text that names a maker, with the names the reports write
// before its model texts, and the near misses of some (one byte, or one
// letter's case, away), which name no maker.
TEST(Vendor, TextsAndTheirNames) {
  struct Case {
    const char* text;
    VendorId vendor;
    const char* long_name;
    const char* short_name;
  } cases[] = {
      {"GenuineIntel", VendorId::intel, "Intel ", "Intel "},
      {"AuthenticAMD", VendorId::amd, "AMD ", "AMD "},
      {"CyrixInstead", VendorId::cyrix, "Cyrix", ""},
      {"CentaurHauls", VendorId::centaur, "VIA ", "VIA "},
      {"RiseRiseRise", VendorId::rise, "Rise ", "Rise "},
      {"GenuineTMx86", VendorId::transmeta, "Transmeta ", "Transmeta "},
      {"  Shanghai  ", VendorId::centaur, "VIA ", "VIA "},
      {"TransmetaCPU", VendorId::transmeta, "Transmeta ", "Transmeta "},
      {"HygonGenuine", VendorId::hygon, "Hygon ", "Hygon "},
      {"Vortex86 SoC", VendorId::dmp, "DM&P ", "DM&P "},
      {"Geode by NSC", VendorId::nsc, "NSC ", "NSC "},
      {"SiS SiS SiS ", VendorId::sis, "SiS ", "SiS "},
      {"Genuine  RDC", VendorId::rdc, "RDC ", "RDC "},
      {"UMC UMC UMC ", VendorId::umc, "UMC ", "UMC "},
      {"NexGenDriven", VendorId::nexgen, "NexGen ", "NexGen "},
      {"Virtual CPU ", VendorId::emulator, "", ""},
      {"MicrosoftXTA", VendorId::emulator, "", ""},
      {"VirtualApple", VendorId::emulator, "", ""},
      // Near misses.
      {"genuineIntel", VendorId::unknown, "", ""},
      {"GenuineIntek", VendorId::unknown, "", ""},
      {"GenuineIotel", VendorId::unknown, "", ""},
      {"AuthenticAMd", VendorId::unknown, "", ""},
      {"HygonGenuinE", VendorId::unknown, "", ""},
      {" Shanghai   ", VendorId::unknown, "", ""},
      {"  shanghai  ", VendorId::unknown, "", ""},
      {"Vortex86 Soc", VendorId::unknown, "", ""},
      {"Geode by NSc", VendorId::unknown, "", ""},
      {"SiS SiS SiS\0", VendorId::unknown, "", ""},
      {"Genuine RDC ", VendorId::unknown, "", ""},
      {"UMC UMC UMC\t", VendorId::unknown, "", ""},
      {"NexGenDriveN", VendorId::unknown, "", ""},
      {"Virtual CPU\0", VendorId::unknown, "", ""},
      {"MicrosoftXTa", VendorId::unknown, "", ""},
      {"Virtualapple", VendorId::unknown, "", ""},
      {"TransmetaCpu", VendorId::unknown, "", ""},
      {"\0\0\0\0\0\0\0\0\0\0\0\0", VendorId::unknown, "", ""},
  };
  for (const Case& c : cases) {
    Machine m(make_dump({{0, 0, vendor_leaf(1, c.text)}, {1, 0, {0x6A9, 0, 0, 0}}}));
    read_cpuid_snapshot(m.ctx);
    identify_vendor(m.ctx);
    const std::string text(c.text, 12);
    EXPECT_EQ(m.state.vendor, c.vendor) << text;
    EXPECT_EQ(std::memcmp(m.state.vendor_string.data(), c.text, 12), 0) << text;
    EXPECT_STREQ(vendor_display_name(m.state.vendor, m.state.cpuid_sign, NameForm::long_form),
                 c.long_name)
        << text;
    EXPECT_STREQ(vendor_display_name(m.state.vendor, m.state.cpuid_sign, NameForm::short_form),
                 c.short_name)
        << text;
  }
}

// Centaur processors: IDT WinChips below signature 0x600 (the whole word),
// Zhaoxin from base family 7 on, VIA between.
TEST(Vendor, CentaurNamesBySignature) {
  struct Case {
    uint32_t sign;
    const char* name;
  } cases[] = {
      {0x585, "IDT "},          {0x5FF, "IDT "},          {0x600, "VIA "},
      {0x6A9, "VIA "},          {0x6F2, "VIA "},          {0x1585, "VIA "},
      {0x10690, "VIA "},        {0x6FE, "VIA "},          {0x40672, "VIA "},
      {0x307B1, "Zhaoxin "},    {0x107B0, "Zhaoxin "},    {0x607B2, "Zhaoxin "},
      {0x00000700, "Zhaoxin "}, {0x00000F00, "Zhaoxin "},
  };
  for (const Case& c : cases) {
    ProcessorState s;
    s.vendor = VendorId::centaur;
    s.cpuid_sign = c.sign;
    EXPECT_STREQ(vendor_display_name(s.vendor, s.cpuid_sign, NameForm::long_form), c.name)
        << std::hex << c.sign;
    EXPECT_STREQ(vendor_display_name(s.vendor, s.cpuid_sign, NameForm::short_form), c.name)
        << std::hex << c.sign;
  }
}

TEST(OsProbe, VersionsAndWow64) {
  struct Case {
    uint32_t major, minor;
    bool wow64_missing;
    uint16_t os_version;
    uint32_t is_wow64;
  } cases[] = {
      {4, 10, false, 0x040A, 0},                           // not looked up below 5.1
      {5, 0, false, 0x0500, 0},  {5, 1, true, 0x0501, 0},  // IsWow64Process missing
      {5, 1, false, 0x0501, 1},  {6, 1, false, 0x0601, 1},
      {10, 0, false, 0x0A00, 1}, {0x1FF, 0x102, false, 0xFF02, 1},  // each number cut to 8 bits
  };
  for (const Case& c : cases) {
    MachineFacts facts;
    facts.os_major = c.major;
    facts.os_minor = c.minor;
    facts.wow64 = 1;
    facts.is_wow64_process_missing = c.wow64_missing;
    Machine m(make_dump({}), facts);
    probe_os(m.ctx);
    EXPECT_EQ(m.state.os_version, c.os_version) << c.major << "." << c.minor;
    EXPECT_EQ(m.state.is_wow64, c.is_wow64) << c.major << "." << c.minor;
  }
}

TEST(OsProbe, FailedQueryLeavesVersionZero) {
  MachineFacts facts;
  facts.version_query_fails = true;
  Machine m(make_dump({}), facts);
  probe_os(m.ctx);
  EXPECT_EQ(m.state.os_version, 0);
  EXPECT_EQ(m.state.is_wow64, 0u);
}

TEST(OsProbe, NoKernel32) {
  MachineFacts facts;
  facts.kernel32_missing = true;
  Machine m(make_dump({}), facts);
  probe_os(m.ctx);
  EXPECT_EQ(m.state.os_version, 0x0A00);
  EXPECT_EQ(m.state.is_wow64, 0u);
}

}  // namespace
}  // namespace tavrik
