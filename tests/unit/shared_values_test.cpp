// The values the reports share: the name text, the signature, the L2 count
// and the rounded speed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "detect/detect.h"
#include "machine.h"
#include "model/model.h"

namespace tavrik {
namespace {

ProcessorState with_name(const std::string& bytes) {
  ProcessorState s;
  s.max_ext_leaf = 0x80000004;
  std::memcpy(s.cpu_name.data(), bytes.data(), bytes.size() < 48 ? bytes.size() : 48);
  return s;
}

std::string text_of(const NameText& name) {
  return std::string(name.text, name.length);
}

TEST(ProcessorNameText, NameString) {
  struct NameCase {
    const char* what;
    std::string bytes;
    std::string text;
  };
  const NameCase cases[] = {
      {"as stored", "Intel(R) Core(TM)2 CPU", "Intel(R) Core(TM)2 CPU"},
      {"leading spaces skipped, trailing kept", "     Intel(R) Xeon(R)  ", "Intel(R) Xeon(R)  "},
      {"47 spaces then NUL", std::string(47, ' '), ""},
      {"47 spaces then a letter", std::string(47, ' ') + "X", ""},
      {"46 spaces then a letter", std::string(46, ' ') + "XY", "XY"},
      {"48 bytes without NUL", std::string(48, 'A'), std::string(48, 'A')},
      {"all NUL", std::string(48, '\0'), ""},
  };
  for (const NameCase& c : cases) {
    const ProcessorState state = with_name(c.bytes);
    const NameText name = processor_name_text(state);  // points into the record
    EXPECT_TRUE(name.present) << c.what;
    EXPECT_EQ(text_of(name), c.text) << c.what;
  }
}

TEST(ProcessorNameText, LegacyBrandIndex) {
  struct BrandCase {
    VendorId vendor;
    uint32_t sign;
    uint8_t brand_index;
    bool present;
    const char* text;
  };
  const BrandCase cases[] = {
      {VendorId::intel, 0x686, 2, true, "Intel(R) Pentium(R) III processor"},
      {VendorId::intel, 0x680, 1, true, "Intel(R) Celeron(R) processor"},
      {VendorId::intel, 0x6B1, 3, true, "Intel(R) Pentium(R) III Xeon(R) processor"},
      {VendorId::intel, 0x6B4, 6, true, "Mobile Intel(R) Pentium(R) III processor-M"},
      {VendorId::intel, 0x6B4, 7, true, "Mobile Intel(R) Celeron(R) processor"},
      {VendorId::intel, 0x686, 5, true, ""},  // an index without a name
      {VendorId::intel, 0x80000686, 4, true, "Intel(R) Pentium(R) III processor"},  // class ignored
      {VendorId::intel, 0x673, 2, false, ""},  // below the brand-index generation
      {VendorId::intel, 0x686, 0, false, ""},
      {VendorId::amd, 0x686, 2, false, ""},
  };
  for (const BrandCase& c : cases) {
    ProcessorState s;
    s.vendor = c.vendor;
    s.cpuid_sign = c.sign;
    s.brand_index = c.brand_index;
    s.max_ext_leaf = 0x80000003;
    const NameText name = processor_name_text(s);
    EXPECT_EQ(name.present, c.present) << std::hex << c.sign << " " << int{c.brand_index};
    EXPECT_EQ(text_of(name), c.text) << std::hex << c.sign << " " << int{c.brand_index};
  }
}

TEST(SignatureText, SixDigitsWithoutBitsAbove23) {
  const std::pair<uint32_t, const char*> cases[] = {
      {0x000306C3, "0306C3"}, {0x00100F42, "100F42"}, {0x40000F29, "000F29"},
      {0xFFFFFFFF, "FFFFFF"}, {0, "000000"},
  };
  for (const auto& [sign, text] : cases) {
    test::Machine m(CpuidDump{});
    m.state.cpuid_sign = sign;
    EXPECT_EQ(m.facts_for(ReportForm::standard).signature.digits, text);
  }
}

TEST(L2Count, ByVendorAndSignature) {
  struct CountCase {
    VendorId vendor;
    uint32_t sign;
    uint8_t cores;
    uint32_t count;
  };
  const CountCase cases[] = {
      {VendorId::intel, 0xC00006F6, 2, 1},  // Core 2: pairs share an L2
      {VendorId::intel, 0x00000F64, 2, 2}, {VendorId::intel, 0x000106A5, 4, 4},
      {VendorId::intel, 0x00010676, 4, 2}, {VendorId::intel, 0x000106D1, 6, 3},
      {VendorId::intel, 0x000106E5, 4, 4}, {VendorId::intel, 0x00000F29, 1, 1},
      {VendorId::intel, 0x000006FB, 1, 1},  // halving 1 gives 0, shown as 1
      {VendorId::amd, 0x00100F42, 4, 4},   {VendorId::amd, 0x00600F10, 8, 4},
      {VendorId::amd, 0x00700F10, 4, 1},   {VendorId::amd, 0x00700F10, 2, 1},
      {VendorId::amd, 0x00800F11, 8, 8},   {VendorId::centaur, 0x000006FC, 4, 4},
  };
  for (const CountCase& c : cases) {
    test::Machine m(CpuidDump{});
    m.state.vendor = c.vendor;
    m.state.cpuid_sign = c.sign;
    m.state.cores = c.cores;
    settle_cache_lines(m.ctx);
    EXPECT_EQ(m.state.l2_instances, c.count) << std::hex << c.sign << " cores " << int{c.cores};
  }
}

TEST(WholeMhz, RoundsByTheTenthsInThirtyTwoBits) {
  const struct {
    uint16_t mhz;
    uint16_t tenths;
    uint32_t whole;
  } cases[] = {{2399, 5, 2400}, {2399, 4, 2399}, {65535, 5, 65536}, {65535, 9, 65536}, {0, 9, 1}};
  for (const auto& c : cases) {
    ClockFacts clock;
    clock.mhz = c.mhz;
    clock.tenths = c.tenths;
    EXPECT_EQ(clock.whole_mhz(), c.whole);
  }
}

}  // namespace
}  // namespace tavrik
