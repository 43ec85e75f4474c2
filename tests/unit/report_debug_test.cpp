// The debug dump: the operating-system lines, the APIC-ID list and the level
// rows with their subleaf rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"
#include "report/report.h"

namespace tavrik {
namespace {

using test::Leaf;
using test::Machine;

// The level numbers of the rows, in order.
std::vector<uint32_t> row_levels(const std::string& out) {
  std::vector<uint32_t> levels;
  const size_t header = out.find("CPUID Level:");
  size_t pos = out.find("\r\n", header) + 2;
  while (pos < out.size()) {
    const size_t end = out.find("\r\n", pos);
    const std::string line = out.substr(pos, end - pos);
    if (line.size() == 75) {
      levels.push_back(static_cast<uint32_t>(std::stoul(line.substr(7, 8), nullptr, 16)));
    }
    pos = end + 2;
  }
  return levels;
}

std::string dump_of(Machine& m) {
  debug_dump(m.facts_for(ReportForm::debug), m.out);
  return m.platform.output();
}

TEST(DebugDump, StandardAndExtendedLevels) {
  const struct {
    uint32_t max_std, max_ext;
    std::vector<uint32_t> levels;
  } cases[] = {
      {0xA, 0, {0, 1, 2, 3, 4, 5, 6, 7, 0x80000000}},
      {0xD,
       0x80000008,
       {0, 1, 2, 3, 4, 5, 6, 7, 0xB, 0x80000000, 0x80000001, 0x80000002, 0x80000003, 0x80000004,
        0x80000005, 0x80000006, 0x80000007, 0x80000008}},
      {0x1F, 0x80000020, {0,          1,          2,          3,          4,
                          5,          6,          7,          0xB,        0x80000000,
                          0x80000001, 0x80000002, 0x80000003, 0x80000004, 0x80000005,
                          0x80000006, 0x80000007, 0x80000008, 0x8000001D, 0x8000001E}},
      {0, 0x80000001, {0, 0x80000000, 0x80000001}},
  };
  for (const auto& c : cases) {
    Machine m(CpuidDump{});
    m.state.vendor = VendorId::cyrix;
    m.state.max_std_leaf = c.max_std;
    m.state.max_ext_leaf = c.max_ext;
    EXPECT_EQ(row_levels(dump_of(m)), c.levels) << std::hex << c.max_std << " " << c.max_ext;
  }
}

TEST(DebugDump, SubleafRows) {
  const CpuidDump dump = test::make_dump({
      {4, 0, {0x121, 0x1C0003F, 0x3F, 0}},
      {4, 1, {0x122, 0x1C0003F, 0x3F, 0}},
      {4, 2, {0x143, 0x3C0003F, 0xFFF, 0}},
      {4, 3, {0x163, 0x3C0003F, 0x3FFF, 0}},
      {7, 1, {0, 0x10000, 0, 0}},  // EBX bits 0-15 clear: the list ends here
      {0xB, 0, {1, 2, 0x100, 0}},
      {0xB, 1, {4, 8, 0x201, 0}},
      {0x8000001D, 0, {0x121, 0, 0, 0}},
  });
  const struct {
    VendorId vendor;
    std::vector<uint32_t> levels;
  } cases[] = {
      {VendorId::intel, {0,          1,          2,          3,          4,          4,
                         4,          4,          5,          6,          7,          0xB,
                         0xB,        0x80000000, 0x80000001, 0x80000002, 0x80000003, 0x80000004,
                         0x80000005, 0x80000006, 0x80000007, 0x80000008, 0x8000001D, 0x8000001E}},
      {VendorId::amd, {0,          1,          2,          3,          4,          5,
                       6,          7,          0xB,        0x80000000, 0x80000001, 0x80000002,
                       0x80000003, 0x80000004, 0x80000005, 0x80000006, 0x80000007, 0x80000008,
                       0x8000001D, 0x8000001D, 0x8000001D, 0x8000001D, 0x8000001E}},
  };
  for (const auto& c : cases) {
    Machine m(dump);
    m.state.vendor = c.vendor;
    m.state.max_std_leaf = 0xB;
    m.state.max_ext_leaf = 0x8000001E;
    const std::string out = dump_of(m);
    EXPECT_EQ(row_levels(out), c.levels) << static_cast<int>(c.vendor);
    if (c.vendor == VendorId::intel) {
      EXPECT_NE(out.find("\r\n       00000004       00000163       03C0003F       00003FFF       "
                         "00000000\r\n"),
                std::string::npos);
    }
  }
}

TEST(DebugDump, CentaurLevels) {
  for (uint32_t max_centaur : {0u, 0xC0000002u, 0xC0000009u}) {
    std::vector<uint32_t> expected = {0, 0x80000000, 0xC0000000};
    for (uint32_t l = 0xC0000001; l <= 0xC0000005 && l <= max_centaur; ++l) {
      expected.push_back(l);
    }
    Machine again(CpuidDump{});
    again.state.vendor = VendorId::centaur;
    again.state.max_centaur_leaf = max_centaur;
    EXPECT_EQ(row_levels(dump_of(again)), expected) << std::hex << max_centaur;
    const std::string out = again.platform.output();
    EXPECT_NE(out.find("80000000       00000000       00000000       00000000       00000000\r\n"
                       "\r\n       C0000000"),
              std::string::npos);
  }
}

TEST(DebugDump, HeadLines) {
  MachineFacts f;
  f.os_major = 6;
  f.os_minor = 1;
  f.os_build = 0x10000 + 7601;  // only the low 16 bits of the build are shown
  f.service_pack = "Service Pack 1";
  f.counter_hz = 14318180000ull;  // wider than 32 bits
  Machine m(CpuidDump{}, f);
  m.state.os_version = 0x601;
  m.state.is_wow64 = 1;
  m.state.group_count = 2;
  for (uint8_t i = 0; i < 9; ++i) {
    m.state.surveyed.push_back(test::surveyed_processor(i, static_cast<uint8_t>(i * 0x11 + 0xA)));
  }
  const std::string out = dump_of(m);
  EXPECT_EQ(out.substr(0, out.find("\r\n\r\n") + 4),
            "                                 Debug Mode!\r\n"
            " Windows version     : 6.1.7601; 64-bit; Service Pack 1\r\n"
            " Basetimer frequency : 14318180000 Hz\r\n"
            " CPU Group count     : 2\r\n"
            " APIC-IDs            : 0A; 1B; 2C; 3D; 4E; 5F; 70; 81; \r\n"
            "                     : 92; \r\n"
            "\r\n");
}

TEST(DebugDump, NoGroupLineBelowWindows7OrOutsideWow64) {
  const struct {
    uint16_t os_version;
    uint32_t wow64;
  } cases[] = {{0x600, 1}, {0x601, 0}, {0xA00, 0}};
  for (const auto& c : cases) {
    MachineFacts f;
    f.version_query_fails = true;
    f.frequency_query_fails = true;
    Machine m(CpuidDump{}, f);
    m.state.os_version = c.os_version;
    m.state.is_wow64 = c.wow64;
    const std::string out = dump_of(m);
    EXPECT_EQ(out.substr(0, out.find("\r\n\r\n") + 4),
              "                                 Debug Mode!\r\n"
              " Windows version     : 0.0.0; " +
                  std::string(c.wow64 == 1 ? "64-bit" : "32-bit") +
                  "; \r\n"
                  " Basetimer frequency : 0 Hz\r\n"
                  " APIC-IDs            : \r\n"
                  "\r\n");
  }
}

}  // namespace
}  // namespace tavrik
