// The AMD and Zhaoxin rows of the added model tables: real signatures, refined as the reports
// refine them, and the real dumps of recent AMD and Zhaoxin processors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "detect/detect.h"
#include "machine.h"
#include "model/model.h"

#if TAVRIK32_RECENT_MODELS

namespace tavrik {
namespace {

using test::Leaf;
using test::make_dump;
using test::name_leaf;
using test::vendor_leaf;

// One processor: its signature, the package type (leaf 0x80000001 EBX bits 28-31), the core
// count field of leaf 0x80000008 (threads less one) and its name text, which the family 17h
// rules read; the model key that the refinement then forms; and the texts of the two rules.
struct RecentCase {
  const char* vendor;
  uint32_t sign;
  uint32_t package;
  uint32_t threads_less_one;
  const char* name;
  uint32_t key;
  const char* long_text;
  const char* short_text;
};

constexpr const char* kAmd = "AuthenticAMD";
constexpr const char* kCentaur = "CentaurHauls";

// The real names of products sold on each die, a few per die and class.
constexpr RecentCase kCases[] = {
    // Family 16h: eight Jaguar cores, which no package row names (class 0).
    {kAmd, 0x00720F61, 0, 7, "AMD A9-9820 Processor", 0x00720F61, "A9-9820 Eight-Core APU (Cato)",
     "A9-9820 APU"},
    // Zen and Zen+: the classes the AMD tables do not name.
    {kAmd, 0x00810F10, 0, 3, "AMD Athlon PRO 200U w/ Radeon Vega Mobile Gfx", 0x00810F10,
     "Athlon 200U/PRO 200U Dual-Core APU B0-rev.", "Athlon"},
    {kAmd, 0x00820F01, 0, 1, "AMD Athlon Silver 3050U with Radeon Graphics", 0x00820F01,
     "Athlon 3050U/3150U/3050e Dual-Core APU A1-rev.", "Athlon"},
    {kAmd, 0x00820F01, 3, 3, "AMD Athlon Silver 3050e with Radeon Graphics", 0x00820F01,
     "Athlon 3050U/3150U/3050e Dual-Core APU A1-rev.", "Athlon"},
    {kAmd, 0x00820F01, 0, 3, "AMD Ryzen 3 3250U with Radeon Graphics", 0x10820F01,
     "Ryzen 3 3250U/3250C Dual-Core APU A1-rev.", "Ryzen 3"},
    {kAmd, 0x00820F01, 2, 3, "AMD Athlon Gold 3150G with Radeon Graphics", 0x40820F01,
     "Athlon 3050GE/3150G/3150GE Dual/Quad-Core A1-rev.", "Athlon"},
    // Zen 2.
    {kAmd, 0x00840F70, 2, 0xF, "AMD 4700S 8-Core Processor Desktop Kit", 0xE0840F70,
     "4700S Desktop Kit Eight-Core H0-rev.", "4700S"},
    {kAmd, 0x00860F01, 2, 7, "AMD Ryzen 3 4300G with Radeon Graphics", 0xC0860F01,
     "Ryzen 3 4100/4300G/4300GE Quad-Core A1-rev.", "Ryzen 3"},
    {kAmd, 0x00860F01, 2, 0xB, "AMD Ryzen 5 4600G with Radeon Graphics", 0xD0860F01,
     "Ryzen 5 4500/4600G/4600GE Six-Core A1-rev.", "Ryzen 5"},
    {kAmd, 0x00860F01, 2, 0xF, "AMD Ryzen 7 4700G with Radeon Graphics", 0xE0860F01,
     "Ryzen 7 4700G/4700GE Eight-Core APU A1-rev.", "Ryzen 7"},
    {kAmd, 0x00860F81, 0, 7, "AMD Ryzen 3 5300U with Radeon Graphics", 0x20860F81,
     "Ryzen 3 5300U Quad-Core APU A1-rev.", "Ryzen 3"},
    {kAmd, 0x00860F81, 0, 0xB, "AMD Ryzen 5 5500U with Radeon Graphics", 0x30860F81,
     "Ryzen 5 5500U Six-Core APU A1-rev.", "Ryzen 5"},
    {kAmd, 0x00860F81, 0, 0xF, "AMD Ryzen 7 5700U with Radeon Graphics", 0x50860F81,
     "Ryzen 7 5700U Eight-Core APU A1-rev.", "Ryzen 7"},
    // A stepping that no row names: the any-stepping row of the die and class.
    {kAmd, 0x00860F82, 0, 0xF, "AMD Ryzen 7 5700U with Radeon Graphics", 0x50860F82,
     "Ryzen 7 5700U Eight-Core APU", "Ryzen 7"},
    {kAmd, 0x00870F10, 2, 5, "AMD Ryzen 5 3500X 6-Core Processor", 0x00870F10,
     "Ryzen 5 3500/3500X Six-Core B0-rev.", "Ryzen 5"},
    {kAmd, 0x00870F10, 2, 7, "AMD Ryzen 3 3300X 4-Core Processor", 0xC0870F10,
     "Ryzen 3 3100/3300X Quad-Core B0-rev.", "Ryzen 3"},
    {kAmd, 0x00890F02, 3, 7, "AMD Custom APU 0405", 0x00890F02, "Custom APU 0405 Quad-Core A2-rev.",
     "Custom APU"},
    {kAmd, 0x00890F10, 3, 7, "AMD Custom APU 0932", 0x00890F10, "Custom APU 0932 Quad-Core B0-rev.",
     "Custom APU"},
    {kAmd, 0x008A0F00, 1, 7, "AMD Ryzen 5 7520U with Radeon Graphics", 0x008A0F00,
     "Ryzen 3/5 7320U/7520U, Athlon 7120U/7220U A0-rev.", "Ryzen 3/5, Athlon"},
    // Zen 3 and Zen 3+: class 0 whatever the package and thread count.
    {kAmd, 0x00A00F11, 4, 0x7F, "AMD EPYC 7763 64-Core Processor", 0x00A00F11,
     "EPYC 7003 series 8-64-Core B1-rev.", "EPYC"},
    {kAmd, 0x00A00F12, 4, 0x7F, "AMD EPYC 7773X 64-Core Processor", 0x00A00F12,
     "EPYC 7003/7003X series 8-64-Core B2-rev.", "EPYC"},
    {kAmd, 0x00A00F13, 4, 0x7F, "AMD EPYC 7763 64-Core Processor", 0x00A00F13,
     "EPYC 7003/7003X series 8-64-Core", "EPYC"},
    {kAmd, 0x00A00F82, 7, 0x7F, "AMD Ryzen Threadripper PRO 5995WX 64-Cores", 0x00A00F82,
     "Threadripper PRO 5000WX series 12-64-Core A2-rev.", "Threadripper PRO"},
    {kAmd, 0x00A20F10, 0, 0x17, "AMD Ryzen 9 5900X 12-Core Processor", 0x00A20F10,
     "Ryzen 5/7/9 5000 series 6/8/12/16-Core B0-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00A20F12, 0, 0xF, "AMD Ryzen 7 5800X3D 8-Core Processor", 0x00A20F12,
     "Ryzen 5/7/9 5000 series 6/8/12/16-Core B2-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00A40F41, 1, 0xF, "AMD Ryzen 7 6800H with Radeon Graphics", 0x00A40F41,
     "Ryzen 5/7/9 6000 series 6/8-Core APU E1-rev.", "Ryzen 3/5/7/9"},
    // Refreshes sold under new numbers on the same die: the name-word rows.
    {kAmd, 0x00A40F41, 1, 0xF, "AMD Ryzen 7 7735HS with Radeon Graphics", 0x00A40F41,
     "Ryzen 3/5/7/9 7035 series 4-8-Core APU", "Ryzen 3/5/7/9"},
    {kAmd, 0x00A40F41, 1, 0x7, "AMD Ryzen 3 7335U with Radeon Graphics", 0x00A40F41,
     "Ryzen 3/5/7/9 7035 series 4-8-Core APU", "Ryzen 3/5/7/9"},
    {kAmd, 0x00A50F00, 0, 0xF, "AMD Ryzen 7 5800U with Radeon Graphics", 0x00A50F00,
     "Ryzen 3/5/7/9 5000/7030 series 4-8-Core APU A0-rev.", "Ryzen 3/5/7/9"},
    // Zen 4.
    {kAmd, 0x00A10F11, 4, 0xBF, "AMD EPYC 9654 96-Core Processor", 0x00A10F11,
     "EPYC 9004 series 16-96-Core B1-rev.", "EPYC"},
    {kAmd, 0x00A10F12, 4, 0xBF, "AMD EPYC 9684X 96-Core Processor", 0x00A10F12,
     "EPYC 9004/9004X series 16-96-Core B2-rev.", "EPYC"},
    {kAmd, 0x00A10F81, 7, 0x7F, "AMD Ryzen Threadripper 7980X 64-Cores", 0x00A10F81,
     "Threadripper 7000/PRO 7000WX 12-96-Core A1-rev.", "Threadripper"},
    {kAmd, 0x00A60F12, 0, 0xB, "AMD Ryzen 5 7600X 6-Core Processor", 0x00A60F12,
     "Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core B2-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00A70F41, 1, 0xF, "AMD Ryzen 7 7840U w/ Radeon 780M Graphics", 0x00A70F41,
     "Ryzen 5/7/9 7040/8000G series, Z1 Extreme E1-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00A70F52, 1, 0xF, "AMD Ryzen 7 8840U w/ Radeon 780M Graphics", 0x00A70F52,
     "Ryzen 5/7/9 8040/200 series 6/8-Core", "Ryzen 5/7/9"},
    {kAmd, 0x00A70F52, 1, 0xF, "AMD Ryzen 9 8945HS w/ Radeon 780M Graphics", 0x00A70F52,
     "Ryzen 5/7/9 8040/200 series 6/8-Core", "Ryzen 5/7/9"},
    {kAmd, 0x00A70F52, 1, 0xF, "AMD Ryzen 7 260 w/ Radeon 780M Graphics", 0x00A70F52,
     "Ryzen 5/7/9 8040/200 series 6/8-Core", "Ryzen 5/7/9"},
    {kAmd, 0x00A70F52, 0, 0xF, "AMD Ryzen 7 8700G w/ Radeon 780M Graphics", 0x00A70F52,
     "Ryzen 5/7 8000G/8000F series 6/8-Core F2-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00A70FC0, 1, 0xB, "AMD Ryzen 5 PRO 215 w/ Radeon 740M Graphics", 0x00A70FC0,
     "Ryzen 3/5 8440U/8540U/210-220 4/6-Core APU E0-rev.", "Ryzen 3/5"},
    {kAmd, 0x00A70F80, 1, 0xB, "AMD Ryzen 5 7545U with Radeon Graphics", 0x00A70F80,
     "Ryzen 3/5 7440U/7545U/8300G/8500G, Z1 A0-rev.", "Ryzen 3/5"},
    {kAmd, 0x00AA0F02, 4, 0xFF, "AMD EPYC 9754 128-Core Processor", 0x00AA0F02,
     "EPYC 8004/9704 series 8-128-Core A2-rev.", "EPYC"},
    // Zen 5.
    {kAmd, 0x00B00F21, 4, 0xFF, "AMD EPYC 9755 128-Core Processor", 0x00B00F21,
     "EPYC 9005 series 8-128-Core C1-rev.", "EPYC"},
    {kAmd, 0x00B10F10, 4, 0xFF, "AMD EPYC 9965 192-Core Processor", 0x00B10F10,
     "EPYC 9005 series 96-192-Core B0-rev.", "EPYC"},
    {kAmd, 0x00B20F40, 1, 0x17, "AMD Ryzen AI 9 HX 370 w/ Radeon 890M", 0x00B20F40,
     "Ryzen AI 7/9 300 series/Z2 Extreme 8-12-Core B0-rev.", "Ryzen AI 7/9"},
    {kAmd, 0x00B20F40, 1, 0x13, "AMD Ryzen AI 9 465 w/ Radeon 880M", 0x00B20F40,
     "Ryzen AI 9 400 series 10/12-Core", "Ryzen AI 9"},
    {kAmd, 0x00B40F40, 0, 0x1F, "AMD Ryzen 9 9950X 16-Core Processor", 0x00B40F40,
     "Ryzen 5/7/9 9000 series, EPYC 4005 6-16-Core B0-rev.", "Ryzen 5/7/9"},
    {kAmd, 0x00B60F00, 1, 0xF, "AMD Ryzen AI 7 350 w/ Radeon 860M", 0x00B60F00,
     "Ryzen AI 5/7 340/350 series 6/8-Core A0-rev.", "Ryzen AI 5/7"},
    {kAmd, 0x00B60F00, 1, 0xF, "AMD Ryzen AI 7 450 w/ Radeon 860M", 0x00B60F00,
     "Ryzen AI 5/7 400 series 6/8-Core", "Ryzen AI 5/7"},
    {kAmd, 0x00B60F80, 1, 0x7, "AMD Ryzen AI 5 330 w/ Radeon 820M", 0x00B60F80,
     "Ryzen AI 5 330 Quad-Core A0-rev.", "Ryzen AI 5"},
    {kAmd, 0x00B60F80, 1, 0x7, "AMD Ryzen AI 5 430 w/ Radeon 840M", 0x00B60F80,
     "Ryzen AI 5 400 series Quad-Core", "Ryzen AI 5"},
    {kAmd, 0x00B70F00, 1, 0x1F, "AMD RYZEN AI MAX+ 395 w/ Radeon 8060S", 0x00B70F00,
     "Ryzen AI Max 385-395 series 8-16-Core A0-rev.", "Ryzen AI Max"},
    // Zhaoxin, which reports the Centaur vendor text. The family 7 rows answer for every
    // stepping of their model under both rules, and follow the name "Zhaoxin "; ZX-C (family 6
    // model 0xF) has the Nano short row and follows "VIA ".
    {kCentaur, 0x000006FC, 0, 0, "VIA QuadCore L4700 @ 1.2+ GHz", 0x000006FC,
     "QuadCore L4700/U4650 series", "Nano"},
    {kCentaur, 0x000006FE, 0, 0, "VIA Eden X4 C4250@1.2+GHz", 0x000006FE,
     "Eden X4/QuadCore-E, Zhaoxin ZX-C/ZX-C+ C4000", "Nano"},
    {kCentaur, 0x000107B5, 0, 0, "ZHAOXIN KaiXian KX-U5581@1.8GHz", 0x000107B5,
     "ZX-D KaiXian KX-5000/KaiSheng KH-20000", "KX-5000/KH-20000"},
    {kCentaur, 0x000307B0, 0, 0, "ZHAOXIN KaiXian KX-U6640MA@2.2GHz", 0x000307B0,
     "ZX-E KaiXian KX-6000/KaiSheng KH-30000", "KX-6000/KH-30000"},
    {kCentaur, 0x000307B2, 0, 0, "ZHAOXIN KaiXian KX-6640MA@2.2+GHz", 0x000307B2,
     "ZX-E KaiXian KX-6000/KaiSheng KH-30000", "KX-6000/KH-30000"},
    {kCentaur, 0x000507B3, 0, 0, "ZHAOXIN KaiSheng KH-40000/16@2.2GHz", 0x000507B3,
     "KaiSheng KH-40000 series", "KH-40000"},
    {kCentaur, 0x000607B1, 0, 0, "ZHAOXIN KaiXian KX-7000/8@3.0GHz", 0x000607B1,
     "KaiXian KX-7000 series", "KX-7000"},
    {kCentaur, 0x000707B0, 0, 0, "ZHAOXIN KaiSheng KH-50000/96@2.2GHz", 0x000707B0,
     "KaiSheng KH-50000 series", "KH-50000"},
    {kCentaur, 0x000807B0, 0, 0, "ZHAOXIN KaiXian KX-8000", 0x000807B0, "KaiXian KX-8000 series",
     "KX-8000"},
};

std::string describe(const RecentCase& c) {
  char text[160];
  std::snprintf(text, sizeof text, "%s sign %08X P %X N %X \"%s\"", c.vendor,
                static_cast<unsigned>(c.sign), static_cast<unsigned>(c.package),
                static_cast<unsigned>(c.threads_less_one), c.name);
  return text;
}

// A processor that answers the vendor, signature, package type, name and core count leaves.
CpuidDump machine_for(const RecentCase& c) {
  return make_dump({
      Leaf{0, 0, vendor_leaf(1, c.vendor)},
      Leaf{1, 0, {c.sign, 0, 0, 0}},
      Leaf{0x80000000, 0, {0x80000008, 0, 0, 0}},
      Leaf{0x80000001, 0, {0, c.package << 28, 0, 0}},
      Leaf{0x80000002, 0, name_leaf(c.name, 0)},
      Leaf{0x80000003, 0, name_leaf(c.name, 1)},
      Leaf{0x80000004, 0, name_leaf(c.name, 2)},
      Leaf{0x80000008, 0, {0, 0, c.threads_less_one, 0}},
  });
}

TEST(RecentAmdAndZhaoxinModels, RefinedSignaturesFindTheirRows) {
  for (const RecentCase& c : kCases) {
    test::Machine m(machine_for(c));
    read_cpuid_snapshot(m.ctx);
    identify_vendor(m.ctx);
    refine_product_class(m.ctx);
    EXPECT_EQ(m.state.cpuid_sign, c.key) << describe(c);
    for (NameForm rule : {NameForm::long_form, NameForm::short_form}) {
      EXPECT_STREQ(lookup_model_text(m.state, model_table_for(m.state.vendor, rule), rule),
                   rule == NameForm::long_form ? c.long_text : c.short_text)
          << describe(c);
    }
  }
}

// The model text that a report line carries after the vendor name.
std::string model_text_of(const std::string& output, const std::string& label) {
  const size_t at = output.find(label);
  if (at == std::string::npos) {
    return {};
  }
  const size_t from = at + label.size();
  return output.substr(from, output.find('\r', from) - from);
}

// Every AMD dump from family 17h on and every Zhaoxin dump: the standard and the short report,
// which refine and then look up, name the model and do not fall back.
TEST(RecentAmdAndZhaoxinModels, RecentRealDumpsAreNamed) {
  size_t amd = 0;
  size_t zhaoxin = 0;
  for (const std::string& file : test::all_dump_files()) {
    const CpuidDump dump = test::load_dump(file);
    if (dump.processors.empty()) {
      continue;
    }
    const auto& leaves = dump.processors.front().leaves;
    const auto leaf0 = leaves.find({0, 0});
    const auto leaf1 = leaves.find({1, 0});
    if (leaf0 == leaves.end() || leaf1 == leaves.end()) {
      continue;
    }
    const CpuidRegs v = leaf0->second;
    const uint32_t eax = leaf1->second.eax;
    const uint32_t family = ((eax >> 8) & 0xF) + ((eax >> 8 & 0xF) == 0xF ? (eax >> 20) & 0xFF : 0);
    const bool is_amd = v.ebx == vendor_leaf(0, kAmd).ebx && v.edx == vendor_leaf(0, kAmd).edx &&
                        v.ecx == vendor_leaf(0, kAmd).ecx;
    const bool is_centaur = v.ebx == vendor_leaf(0, kCentaur).ebx &&
                            v.edx == vendor_leaf(0, kCentaur).edx &&
                            v.ecx == vendor_leaf(0, kCentaur).ecx;
    if (!(is_amd && family >= 0x17) && !(is_centaur && family == 7)) {
      continue;
    }
    (is_amd ? amd : zhaoxin) += 1;
    const MachineFacts facts = default_facts(dump);
    const std::string standard = test::run_program_on(dump, facts, "/C");
    const std::string vendor = is_amd ? "AMD " : "Zhaoxin ";
    const std::string long_text = model_text_of(standard, "CPU Vendor and Model: " + vendor);
    EXPECT_FALSE(long_text.empty()) << file << "\n" << standard;
    EXPECT_EQ(long_text.find("-Unknown"), std::string::npos) << file << ": " << long_text;
    const std::string short_line = test::run_program_on(dump, facts, "/S /C");
    ASSERT_EQ(short_line.rfind(vendor, 0), 0u) << file << ": " << short_line;
    EXPECT_EQ(short_line.find("-Unknown"), std::string::npos) << file << ": " << short_line;
  }
  // Summit Ridge, Vermeer, Raphael, Granite Ridge; the KX-6000.
  EXPECT_GE(amd, 4u);
  EXPECT_GE(zhaoxin, 1u);
}

}  // namespace
}  // namespace tavrik

#endif  // TAVRIK32_RECENT_MODELS
