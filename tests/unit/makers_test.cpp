// Every x86 maker the vendor rows recognise, through the whole program: the
// name, the counts and the caches that each maker's rule set gives its
// processors, on the dumps of the corpus (and hand-made machines for the
// makers of which no dump exists).
#include <string>

#include "machine.h"

namespace tavrik::test {
namespace {

struct ReportLines {
  std::string model;
  std::string count;
  std::string l1;
  std::string l2;
  std::string l3;
};

ReportLines verbose_lines(const CpuidDump& dump) {
  const std::string report = run_program_on(dump, default_facts(dump), "/V /C");
  return {
      line_after(report, " CPU Vendor and Model: "), line_after(report, " System CPU count    : "),
      line_after(report, " Size of L1 cache    : "), line_after(report, " Integrated L2 cache : "),
      line_after(report, " Integrated L3 cache : ")};
}

struct MakerCase {
  const char* dump;  // in the corpus
  const char* short_report;
  ReportLines lines;
};

TEST(Makers, OneDumpOfEachMaker) {
  const MakerCase cases[] = {
      // AMD's rules in every step but refinement.
      {"hygon/hygon-900F11-c86-3250.txt",
       "Hygon Dhyana C86",
       {"Hygon Dhyana C86 3200/5200/7200 series B1-rev.",
        "1 Physical CPU(s), 8 Core(s) per CPU, 16 Thread(s)", "8 x 96 KB", "8 x 512 KB",
        "16384 KB"}},
      // Descriptor caches and one package; below leaf 2 nothing is known.
      {"vortex86/vortex86-000611-vortex86dx3.txt",
       "DM&P Vortex86DX3",
       {"DM&P Vortex86DX3", "1 Physical CPU(s), 2 Core(s) per CPU, 2 Thread(s)", "2 x 32 KB",
        "2 x 256 KB", "-"}},
      {"vortex86/vortex86-000522-vortex86dx.txt",
       "DM&P Vortex86DX",
       {"DM&P Vortex86DX", "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "Unknown", "None",
        "-"}},
      // The Cyrix L1 rule below the GX2, the extended leaves from it.
      {"nsc/nsc-000540-geode-gx1.txt",
       "NSC Geode GX1/GXLV",
       {"NSC Geode GX1/GXLV", "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "16 KB", "None",
        "-"}},
      {"nsc/nsc-000552-geode-gx2.txt",
       "NSC Geode GX2",
       {"NSC Geode GX2", "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "32 KB", "None",
        "-"}},
      // Name only.
      {"sis/sis-000505-sis550.txt",
       "SiS 55x",
       {"SiS 55x", "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "Unknown", "None", "-"}},
      {"rdc/rdc-000586-rdc.txt",
       "RDC IAD 100",
       {"RDC IAD 100", "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "Unknown", "None",
        "-"}},
      // An emulator has no display name of its own, and one package.
      {"other/other-000F4A-virtual-cpu.txt",
       "x86 emulator",
       {"x86 emulator", "1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)", "8 x 60 KB",
        "8 x 512 KB", "None"}},
  };
  for (const MakerCase& c : cases) {
    SCOPED_TRACE(c.dump);
    const CpuidDump dump = load_dump(c.dump);
    const ReportLines lines = verbose_lines(dump);
    EXPECT_EQ(lines.model, c.lines.model);
    EXPECT_EQ(lines.count, c.lines.count);
    EXPECT_EQ(lines.l1, c.lines.l1);
    EXPECT_EQ(lines.l2, c.lines.l2);
    EXPECT_EQ(lines.l3, c.lines.l3);
    EXPECT_EQ(run_program_on(dump, default_facts(dump), "/S /C"), c.short_report);
  }
}

// UMC and NexGen: no dump of theirs is public. A processor of each as its
// leaves 0 and 1 read.
TEST(Makers, NameOnlyMakersWithoutDumps) {
  const struct {
    const char* vendor;
    uint32_t signature;
    const char* model;
  } cases[] = {
      {"UMC UMC UMC ", 0x423, "UMC U5S Green CPU (486SX class)"},
      {"NexGenDriven", 0x504, "NexGen Nx586 P100"},
      {"NexGenDriven", 0x502, "NexGen Nx586"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vendor);
    const CpuidDump dump =
        make_dump({{0, 0, vendor_leaf(1, c.vendor)}, {1, 0, {c.signature, 0, 0, 0x1}}});
    const ReportLines lines = verbose_lines(dump);
    EXPECT_EQ(lines.model, c.model);
    EXPECT_EQ(lines.count, "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)");
    EXPECT_EQ(lines.l1, "Unknown");
    EXPECT_EQ(lines.l2, "None");
  }
}

// Multi-core Centaur and Zhaoxin processors: with leaf 4 they are counted by
// Intel's steps and the survey, take their L3 from leaf 4 and count their L2
// caches by its sharing; the single-core ones keep their lines.
TEST(Makers, CentaurCountsAndCaches) {
  const struct {
    const char* dump;
    const char* count;
    const char* l2;
    const char* l3;
  } cases[] = {
      {"centaur/centaur-0006F2-isaiah-nano.txt",
       "1 Physical CPU(s), 1 Core(s) per CPU, 1 Thread(s)", "1024 KB", "None"},
      {"centaur/centaur-0006FC-isaiah-quadcore.txt",
       "1 Physical CPU(s), 4 Core(s) per CPU, 4 Thread(s)", "4 x 1024 KB", "None"},
      // The KX-6000G/4: one package of four cores on one L2.
      {"centaur/centaur-0307B2-zhaoxin-kx-6000.txt",
       "1 Physical CPU(s), 4 Core(s) per CPU, 4 Thread(s)", "1 x 4096 KB", "None"},
      // The KX-U6780A: two clusters of four cores, each on one L2.
      {"centaur/centaur-0307B1-zhaoxin-zx-e.txt",
       "1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)", "2 x 4096 KB", "None"},
      // Its short signature drops the extended model: the C3 L2 form is not its.
      {"centaur/centaur-040672-cns.txt", "1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)",
       "8 x 256 KB", "16384 KB"},
      {"centaur/centaur-0607B1-zhaoxin-kx-7000.txt",
       "1 Physical CPU(s), 8 Core(s) per CPU, 8 Thread(s)", "8 x 512 KB", "32768 KB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    const ReportLines lines = verbose_lines(load_dump(c.dump));
    EXPECT_EQ(lines.count, c.count);
    EXPECT_EQ(lines.l2, c.l2);
    EXPECT_EQ(lines.l3, c.l3);
  }
}

}  // namespace
}  // namespace tavrik::test
