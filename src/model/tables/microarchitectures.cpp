// The microarchitecture table: one row per die, keyed by vendor, family and
// model (extended fields included) and a range of steppings where one model
// number covers two dies.
//
// Conventions of the rows:
// - codename: the die's code name as its maker publishes it; where several
//   market names share one die, the name of the die's first product (the
//   comment names the others). A chiplet processor is named by its product
//   (Milan, Vermeer), a monolithic one by its die.
// - cores: the core design of each kind of core the die has, in the order
//   performance, efficient, low-power efficient. A die with one kind has
//   only the performance entry, whatever its maker calls that core (an
//   Atom-only die included). A hybrid die keeps every kind even where some
//   of its products have a kind fused off. A die that reuses an earlier core
//   names that core: Kaby Lake to Comet Lake, Cascade Lake and Cooper Lake
//   have Skylake cores. For the processors before the core designs had names
//   of their own, the core is the family design (i486, P5, P6, K6, K7, K8).
// - process: as its maker names it, for the tile or die that holds the
//   cores of the kind: Intel's renamed nodes (Intel 7, Intel 4, Intel 3,
//   Intel 18A), Intel's earlier ones and every other maker's as "N nm"
//   (micrometre nodes too: 0.13 um is "130 nm"), TSMC tiles of Intel
//   processors as TSMC names the node (TSMC N3B, TSMC N6).
// A row comes from its maker's documents unless its comment names another
// source.
#include "model/microarchitecture.h"

namespace tavrik {
namespace {

constexpr VendorId kIntel = VendorId::intel;
constexpr VendorId kAmd = VendorId::amd;
constexpr VendorId kCyrix = VendorId::cyrix;
constexpr VendorId kCentaur = VendorId::centaur;
constexpr VendorId kRise = VendorId::rise;
constexpr VendorId kTransmeta = VendorId::transmeta;
constexpr VendorId kHygon = VendorId::hygon;
constexpr VendorId kDmp = VendorId::dmp;
constexpr VendorId kNsc = VendorId::nsc;
constexpr VendorId kSis = VendorId::sis;
constexpr VendorId kRdc = VendorId::rdc;
constexpr VendorId kUmc = VendorId::umc;
constexpr VendorId kNexGen = VendorId::nexgen;

// A die for the steppings first to last of its family and model.
constexpr Microarchitecture part(VendorId vendor, uint32_t family_model, uint8_t first,
                                 uint8_t last, const char* codename, CoreDesign performance,
                                 CoreDesign efficient = {}, CoreDesign low_power = {}) {
  return {vendor, family_model, first, last, codename, {performance, efficient, low_power}};
}

// A die for every stepping of its family and model.
constexpr Microarchitecture die(VendorId vendor, uint32_t family_model, const char* codename,
                                CoreDesign performance, CoreDesign efficient = {},
                                CoreDesign low_power = {}) {
  return part(vendor, family_model, 0, 15, codename, performance, efficient, low_power);
}

// The dies of a range of models of one family, first to last, that the
// maker has given a core design but not told apart.
constexpr Microarchitecture models(VendorId vendor, uint32_t first, uint32_t last,
                                   const char* codename, CoreDesign performance,
                                   CoreDesign efficient = {}, CoreDesign low_power = {}) {
  return {vendor, first, 0, 15, codename, {performance, efficient, low_power}, last};
}

// clang-format off
constexpr Microarchitecture kRows[] = {
    // Intel. Family 4 and 5: the code names of Intel's 486 and Pentium data
    // books; the process of each from Wikipedia's lists of Intel processors.
    die(kIntel, 0x00000430, "P24", {"i486", "800 nm"}),
    die(kIntel, 0x00000470, "P24D", {"i486", "800 nm"}),
    die(kIntel, 0x00000480, "P24C", {"i486", "600 nm"}),
    die(kIntel, 0x00000490, "P24C", {"i486", "600 nm"}),  // the write-back IntelDX4
    die(kIntel, 0x00000500, "P5", {"P5", "800 nm"}),
    part(kIntel, 0x00000510, 0, 9, "P5", {"P5", "800 nm"}),
    part(kIntel, 0x00000510, 10, 15, "P5T", {"P5", "350 nm"}),  // the OverDrive for Pentium 60/66 sockets (Wikipedia, Pentium OverDrive)
    part(kIntel, 0x00000520, 0, 10, "P54C", {"P5", "600 nm"}),
    part(kIntel, 0x00000520, 11, 15, "P54CS", {"P5", "350 nm"}),  // the cB1 and cC0 steppings (Wikipedia, P5 (microarchitecture))
    die(kIntel, 0x00000530, "P24T", {"P5", "600 nm"}),
    die(kIntel, 0x00000540, "P55C", {"P5", "350 nm"}),
    die(kIntel, 0x00000550, "Pentium OverDrive", {"P5", "600 nm"}),  // model reserved for the OverDrive for IntelDX4 sockets; no die name published
    die(kIntel, 0x00000560, "Pentium OverDrive", {"P5", "350 nm"}),  // model reserved for the OverDrive for Pentium sockets; no die name published
    die(kIntel, 0x00000570, "P54LM", {"P5", "350 nm"}),  // the mobile Pentium 75-200 (Wikipedia, P5 (microarchitecture))
    die(kIntel, 0x00000580, "Tillamook", {"P5", "250 nm"}),
    part(kIntel, 0x00000590, 0, 5, "Clanton", {"Lakemont", "32 nm"}),  // Quark X1000
    part(kIntel, 0x00000590, 6, 15, "Mint Valley", {"Lakemont", "32 nm"}),  // Quark D1000/D2000
    // Family 6: P6, Pentium M and Core.
    die(kIntel, 0x00000600, "P6", {"P6", "600 nm"}),
    part(kIntel, 0x00000610, 0, 5, "P6", {"P6", "600 nm"}),
    part(kIntel, 0x00000610, 6, 15, "P6", {"P6", "350 nm"}),  // the sA0 steppings on
    part(kIntel, 0x00000630, 0, 2, "P6T", {"P6", "250 nm"}),  // the Pentium II OverDrive (Wikipedia, Pentium OverDrive)
    part(kIntel, 0x00000630, 3, 15, "Klamath", {"P6", "350 nm"}),
    die(kIntel, 0x00000650, "Deschutes", {"P6", "250 nm"}),  // also Covington and Tonga
    part(kIntel, 0x00000660, 0, 9, "Mendocino", {"P6", "250 nm"}),
    part(kIntel, 0x00000660, 10, 15, "Dixon", {"P6", "250 nm"}),  // the mobile Pentium II PE and mobile Celeron
    die(kIntel, 0x00000670, "Katmai", {"P6", "250 nm"}),  // also Tanner
    die(kIntel, 0x00000680, "Coppermine", {"P6", "180 nm"}),
    die(kIntel, 0x00000690, "Banias", {"Pentium M", "130 nm"}),
    die(kIntel, 0x000006A0, "Cascades", {"P6", "180 nm"}),
    die(kIntel, 0x000006B0, "Tualatin", {"P6", "130 nm"}),
    die(kIntel, 0x000006D0, "Dothan", {"Pentium M", "90 nm"}),
    die(kIntel, 0x000006E0, "Yonah", {"Enhanced Pentium M", "65 nm"}),
    part(kIntel, 0x000006F0, 0, 1, "Merom", {"Core", "65 nm"}),  // also Conroe, Kentsfield, Woodcrest, Clovertown, Tigerton
    part(kIntel, 0x000006F0, 2, 2, "Merom-2M", {"Core", "65 nm"}),  // the 2 MB die (also Allendale), L2 stepping
    part(kIntel, 0x000006F0, 3, 12, "Merom", {"Core", "65 nm"}),
    part(kIntel, 0x000006F0, 13, 15, "Merom-2M", {"Core", "65 nm"}),  // M0 stepping
    // Family 15: NetBurst. Model 1 stepping 1 is the Xeon MP die, model 2
    // steppings 2 and 6 the Xeon MP Gallatin (0xF25 is Northwood M0 and the
    // Gallatin of the Pentium 4 Extreme Edition alike).
    die(kIntel, 0x00000F00, "Willamette", {"NetBurst", "180 nm"}),
    part(kIntel, 0x00000F10, 0, 1, "Foster MP", {"NetBurst", "180 nm"}),
    part(kIntel, 0x00000F10, 2, 15, "Willamette", {"NetBurst", "180 nm"}),  // also Foster
    part(kIntel, 0x00000F20, 0, 2, "Gallatin", {"NetBurst", "130 nm"}),
    part(kIntel, 0x00000F20, 3, 5, "Northwood", {"NetBurst", "130 nm"}),  // also Prestonia
    part(kIntel, 0x00000F20, 6, 6, "Gallatin", {"NetBurst", "130 nm"}),
    part(kIntel, 0x00000F20, 7, 15, "Northwood", {"NetBurst", "130 nm"}),
    die(kIntel, 0x00000F30, "Prescott", {"NetBurst", "90 nm"}),  // also Nocona
    part(kIntel, 0x00000F40, 0, 2, "Prescott", {"NetBurst", "90 nm"}),  // also Nocona, Cranford, Potomac
    part(kIntel, 0x00000F40, 3, 3, "Prescott-2M", {"NetBurst", "90 nm"}),  // also Irwindale
    part(kIntel, 0x00000F40, 4, 7, "Smithfield", {"NetBurst", "90 nm"}),
    part(kIntel, 0x00000F40, 8, 8, "Paxville", {"NetBurst", "90 nm"}),
    part(kIntel, 0x00000F40, 9, 9, "Prescott", {"NetBurst", "90 nm"}),
    part(kIntel, 0x00000F40, 10, 15, "Prescott-2M", {"NetBurst", "90 nm"}),
    part(kIntel, 0x00000F60, 0, 5, "Cedar Mill", {"NetBurst", "65 nm"}),  // Presler and Dempsey are two Cedar Mill dies
    part(kIntel, 0x00000F60, 6, 15, "Tulsa", {"NetBurst", "65 nm"}),  // its L3 tells it from Cedar Mill; 0xF66 is an A0/A1 sample (InstLatx64)
    // Family 6 from extended model 1 on.
    die(kIntel, 0x00010650, "Tolapai", {"Pentium M", "90 nm"}),  // the EP80579 system chip, on a Dothan-derived core (the Debian cpuid tool)
    die(kIntel, 0x00010660, "Merom-L", {"Core", "65 nm"}),  // also Conroe-L
    die(kIntel, 0x00010670, "Penryn", {"Penryn", "45 nm"}),  // also Wolfdale, Yorkfield, Harpertown; the 3 MB die reports the same signatures
    die(kIntel, 0x000106A0, "Bloomfield", {"Nehalem", "45 nm"}),  // also Gainestown
    part(kIntel, 0x000106C0, 0, 9, "Silverthorne", {"Bonnell", "45 nm"}),  // also Diamondville, the same die
    part(kIntel, 0x000106C0, 10, 15, "Pineview", {"Bonnell", "45 nm"}),
    die(kIntel, 0x000106D0, "Dunnington", {"Penryn", "45 nm"}),
    die(kIntel, 0x000106E0, "Lynnfield", {"Nehalem", "45 nm"}),  // also Clarksfield, Jasper Forest
    die(kIntel, 0x000106F0, "Havendale", {"Nehalem", "45 nm"}),  // also Auburndale; cancelled before sale, so its facts are those announced (Linux intel-family.h names the model)
    die(kIntel, 0x00020650, "Clarkdale", {"Westmere", "32 nm"}),  // also Arrandale
    die(kIntel, 0x00020660, "Lincroft", {"Bonnell", "45 nm"}),  // also Tunnel Creek
    die(kIntel, 0x00020670, "Medfield", {"Saltwell", "32 nm"}),  // the Penwell system chip of the Atom Z2460
    die(kIntel, 0x000206A0, "Sandy Bridge", {"Sandy Bridge", "32 nm"}),
    die(kIntel, 0x000206C0, "Gulftown", {"Westmere", "32 nm"}),  // also Westmere-EP
    die(kIntel, 0x000206D0, "Sandy Bridge-E", {"Sandy Bridge", "32 nm"}),  // also Sandy Bridge-EP
    die(kIntel, 0x000206E0, "Beckton", {"Nehalem", "45 nm"}),
    die(kIntel, 0x000206F0, "Westmere-EX", {"Westmere", "32 nm"}),
    die(kIntel, 0x00030650, "Cloverview", {"Saltwell", "32 nm"}),  // the Atom Z2760 of the Clover Trail platform
    part(kIntel, 0x00030660, 0, 8, "Cedarview", {"Saltwell", "32 nm"}),
    part(kIntel, 0x00030660, 9, 15, "Centerton", {"Saltwell", "32 nm"}),
    die(kIntel, 0x00030670, "Bay Trail", {"Silvermont", "22 nm"}),  // also Valleyview
    die(kIntel, 0x000306A0, "Ivy Bridge", {"Ivy Bridge", "22 nm"}),
    die(kIntel, 0x000306C0, "Haswell", {"Haswell", "22 nm"}),
    die(kIntel, 0x000306D0, "Broadwell-U", {"Broadwell", "14 nm"}),  // also Broadwell-Y
    part(kIntel, 0x000306E0, 0, 5, "Ivy Bridge-E", {"Ivy Bridge", "22 nm"}),  // also Ivy Bridge-EP
    part(kIntel, 0x000306E0, 6, 15, "Ivy Bridge-EX", {"Ivy Bridge", "22 nm"}),
    part(kIntel, 0x000306F0, 0, 3, "Haswell-E", {"Haswell", "22 nm"}),  // also Haswell-EP
    part(kIntel, 0x000306F0, 4, 15, "Haswell-EX", {"Haswell", "22 nm"}),
    die(kIntel, 0x00040650, "Haswell-ULT", {"Haswell", "22 nm"}),
    die(kIntel, 0x00040660, "Crystal Well", {"Haswell", "22 nm"}),
    die(kIntel, 0x00040670, "Broadwell-H", {"Broadwell", "14 nm"}),
    die(kIntel, 0x000406C0, "Cherry Trail", {"Airmont", "14 nm"}),  // also Braswell, the same die
    die(kIntel, 0x000406D0, "Avoton", {"Silvermont", "22 nm"}),  // also Rangeley
    die(kIntel, 0x000406E0, "Skylake-U", {"Skylake", "14 nm"}),  // also Skylake-Y
    die(kIntel, 0x000406F0, "Broadwell-E", {"Broadwell", "14 nm"}),  // also Broadwell-EP and -EX
    part(kIntel, 0x00050650, 0, 4, "Skylake-SP", {"Skylake", "14 nm"}),  // also Skylake-X and -W
    part(kIntel, 0x00050650, 5, 7, "Cascade Lake-SP", {"Skylake", "14 nm"}),  // also Cascade Lake-X and -W
    part(kIntel, 0x00050650, 8, 15, "Cooper Lake-SP", {"Skylake", "14 nm"}),
    die(kIntel, 0x00050660, "Broadwell-DE", {"Broadwell", "14 nm"}),  // also Hewitt Lake
    die(kIntel, 0x00050670, "Knights Landing", {"Knights Landing", "14 nm"}),
    die(kIntel, 0x000506A0, "Moorefield", {"Silvermont", "22 nm"}),  // the Anniedale system chip; Silvermont as Linux intel-family.h now gives it, not Airmont
    die(kIntel, 0x000506C0, "Apollo Lake", {"Goldmont", "14 nm"}),
    die(kIntel, 0x000506D0, "SoFIA", {"Silvermont", "28 nm"}),  // the Atom x3 made by TSMC at 28 nm (Intel's product pages; Linux names no model 0x5D, the Debian cpuid tool does)
    die(kIntel, 0x000506E0, "Skylake-S", {"Skylake", "14 nm"}),  // also Skylake-H
    die(kIntel, 0x000506F0, "Denverton", {"Goldmont", "14 nm"}),
    die(kIntel, 0x00060660, "Cannon Lake-U", {"Palm Cove", "10 nm"}),
    die(kIntel, 0x000606A0, "Ice Lake-SP", {"Sunny Cove", "10 nm"}),
    die(kIntel, 0x000606C0, "Ice Lake-D", {"Sunny Cove", "10 nm"}),
    die(kIntel, 0x00070650, "Lightning Mountain", {"Airmont", "14 nm"}),  // Linux's Airmont NP network chip; Spreadtrum's SC9853I-IA reports the model too (the Debian cpuid tool), which steppings are which is unsure
    die(kIntel, 0x000706A0, "Gemini Lake", {"Goldmont Plus", "14 nm"}),
    die(kIntel, 0x000706E0, "Ice Lake-U", {"Sunny Cove", "10 nm"}),  // also Ice Lake-Y
    die(kIntel, 0x00080650, "Knights Mill", {"Knights Mill", "14 nm"}),
    die(kIntel, 0x00080660, "Snow Ridge", {"Tremont", "10 nm"}),  // also Parker Ridge
    die(kIntel, 0x000806A0, "Lakefield", {"Sunny Cove", "10 nm"}, {"Tremont", "10 nm"}),
    die(kIntel, 0x000806C0, "Tiger Lake-U", {"Willow Cove", "10 nm SuperFin"}),
    die(kIntel, 0x000806D0, "Tiger Lake-H", {"Willow Cove", "10 nm SuperFin"}),
    // Model 0x8E: Kaby Lake H0, Kaby Lake Refresh Y0 (also the Coffee Lake-U
    // die), Whiskey Lake W0 (also Amber Lake), Comet Lake V0/V1 (V0 also
    // some Whiskey Lake parts).
    part(kIntel, 0x000806E0, 0, 9, "Kaby Lake-U", {"Skylake", "14 nm"}),  // also Kaby Lake-Y, Amber Lake-Y
    part(kIntel, 0x000806E0, 10, 10, "Kaby Lake-R", {"Skylake", "14 nm"}),
    part(kIntel, 0x000806E0, 11, 11, "Whiskey Lake-U", {"Skylake", "14 nm"}),
    part(kIntel, 0x000806E0, 12, 15, "Comet Lake-U", {"Skylake", "14 nm"}),
    die(kIntel, 0x000806F0, "Sapphire Rapids", {"Golden Cove", "Intel 7"}),
    die(kIntel, 0x00090660, "Elkhart Lake", {"Tremont", "10 nm"}),
    part(kIntel, 0x00090670, 0, 4, "Alder Lake-S", {"Golden Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 8+8 die, C0
    part(kIntel, 0x00090670, 5, 15, "Alder Lake-S", {"Golden Cove", "Intel 7"}),  // the 6+0 die, H0
    part(kIntel, 0x000906A0, 0, 3, "Alder Lake-P", {"Golden Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 6+8 die, L0
    part(kIntel, 0x000906A0, 4, 15, "Alder Lake-U", {"Golden Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 2+8 die, R0
    die(kIntel, 0x000906C0, "Jasper Lake", {"Tremont", "10 nm"}),
    part(kIntel, 0x000906E0, 0, 9, "Kaby Lake-S", {"Skylake", "14 nm"}),  // also Kaby Lake-H and -G
    part(kIntel, 0x000906E0, 10, 15, "Coffee Lake-S", {"Skylake", "14 nm"}),  // also Coffee Lake-H and -E
    die(kIntel, 0x000A0650, "Comet Lake-S", {"Skylake", "14 nm"}),  // also Comet Lake-H
    die(kIntel, 0x000A0660, "Comet Lake-U", {"Skylake", "14 nm"}),
    die(kIntel, 0x000A0670, "Rocket Lake-S", {"Cypress Cove", "14 nm"}),
    // Meteor Lake, Arrow Lake-H and -U: the compute tile holds the P- and
    // E-cores, the SoC tile (TSMC N6) the two low-power E-cores. The
    // Meteor Lake-U compute tile reports the same signature as the -H one.
    die(kIntel, 0x000A06A0, "Meteor Lake-H", {"Redwood Cove", "Intel 4"}, {"Crestmont", "Intel 4"}, {"Crestmont", "TSMC N6"}),
    die(kIntel, 0x000A06D0, "Granite Rapids", {"Redwood Cove", "Intel 3"}),
    die(kIntel, 0x000A06E0, "Granite Rapids-D", {"Redwood Cove", "Intel 3"}),
    die(kIntel, 0x000A06F0, "Sierra Forest", {"Sierra Glen", "Intel 3"}),  // the Crestmont-derived E-core (WikiChip)
    die(kIntel, 0x000B0650, "Arrow Lake-U", {"Redwood Cove", "Intel 3"}, {"Crestmont", "Intel 3"}, {"Crestmont", "TSMC N6"}),
    die(kIntel, 0x000B0660, "Grand Ridge", {"Crestmont", "Intel 7"}),  // Linux intel-family.h; the process after the Debian cpuid tool
    die(kIntel, 0x000B0670, "Raptor Lake-S", {"Raptor Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // also Raptor Lake-HX, the 8+16 die
    part(kIntel, 0x000B06A0, 0, 2, "Raptor Lake-P", {"Raptor Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 6+8 die, J0
    part(kIntel, 0x000B06A0, 3, 15, "Raptor Lake-U", {"Raptor Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 2+8 die, Q0
    // Lunar Lake: the four E-cores sit on the low-power island without the
    // P-cores' L3, so they are the low-power efficient kind.
    die(kIntel, 0x000B06D0, "Lunar Lake", {"Lion Cove", "TSMC N3B"}, {}, {"Skymont", "TSMC N3B"}),
    die(kIntel, 0x000B06E0, "Alder Lake-N", {"Gracemont", "Intel 7"}),  // also Twin Lake
    // Model 0xBF: 13th and 14th generation parts on the Alder Lake dies.
    part(kIntel, 0x000B06F0, 0, 4, "Raptor Lake-S", {"Golden Cove", "Intel 7"}, {"Gracemont", "Intel 7"}),  // the 8+8 die, C0
    part(kIntel, 0x000B06F0, 5, 15, "Raptor Lake-S", {"Golden Cove", "Intel 7"}),  // the 6+0 die, H0
    die(kIntel, 0x000C0650, "Arrow Lake-H", {"Lion Cove", "TSMC N3B"}, {"Skymont", "TSMC N3B"}, {"Crestmont", "TSMC N6"}),
    die(kIntel, 0x000C0660, "Arrow Lake-S", {"Lion Cove", "TSMC N3B"}, {"Skymont", "TSMC N3B"}),  // also Arrow Lake-HX
    die(kIntel, 0x000C06C0, "Panther Lake", {"Cougar Cove", "Intel 18A"}, {"Darkmont", "Intel 18A"}, {"Darkmont", "Intel 18A"}),
    die(kIntel, 0x000C06F0, "Emerald Rapids", {"Raptor Cove", "Intel 7"}),
    die(kIntel, 0x000D0650, "Wildcat Lake", {"Cougar Cove", "Intel 18A"}, {}, {"Darkmont", "Intel 18A"}),
    die(kIntel, 0x000D0670, "Bartlett Lake-S", {"Raptor Cove", "Intel 7"}),  // the 12 P-core die
    die(kIntel, 0x000D06D0, "Clearwater Forest", {"Darkmont", "Intel 18A"}),
    // Families 12h and 13h, as Linux intel-family.h numbers them. Their
    // processes are Intel's announcements; Nova Lake's low-power cores and
    // any tile made by TSMC are unsure.
    die(kIntel, 0x00300F10, "Nova Lake-S", {"Coyote Cove", "Intel 18A"}, {"Arctic Wolf", "Intel 18A"}),
    die(kIntel, 0x00300F30, "Nova Lake-H", {"Coyote Cove", "Intel 18A"}, {"Arctic Wolf", "Intel 18A"}),  // Linux's NOVALAKE_L, the mobile die
    die(kIntel, 0x00400F10, "Diamond Rapids", {"Panther Cove", "Intel 18A"}),

    // AMD. The 486 and K5 processes from Wikipedia's Am486 and K5 articles.
    die(kAmd, 0x00000430, "Am486DX2", {"Am486", "700 nm"}),
    die(kAmd, 0x00000470, "Am486DX2", {"Am486", "500 nm"}),  // the Enhanced Am486DX2
    die(kAmd, 0x00000480, "Am486DX4", {"Am486", "500 nm"}),
    die(kAmd, 0x00000490, "Am486DX4", {"Am486", "500 nm"}),  // the Enhanced Am486DX4
    die(kAmd, 0x000004E0, "X5", {"Am486", "350 nm"}),  // Am5x86
    die(kAmd, 0x000004F0, "X5", {"Am486", "350 nm"}),  // Am5x86 in write-back mode
    die(kAmd, 0x00000500, "SSA/5", {"K5", "500 nm"}),
    die(kAmd, 0x00000510, "5k86", {"K5", "350 nm"}),
    die(kAmd, 0x00000520, "5k86", {"K5", "350 nm"}),
    die(kAmd, 0x00000530, "5k86", {"K5", "350 nm"}),
    die(kAmd, 0x00000560, "K6", {"K6", "350 nm"}),
    die(kAmd, 0x00000570, "Little Foot", {"K6", "250 nm"}),
    part(kAmd, 0x00000580, 0, 7, "Chomper", {"K6", "250 nm"}),
    part(kAmd, 0x00000580, 8, 15, "Chomper Extended", {"K6", "250 nm"}),  // CXT
    die(kAmd, 0x00000590, "Sharptooth", {"K6", "250 nm"}),
    die(kAmd, 0x000005A0, "Geode LX", {"5x86", "130 nm"}),  // the MediaGX lineage (Wikipedia, Geode)
    die(kAmd, 0x000005D0, "K6-III+", {"K6", "180 nm"}),  // model 13, also the K6-2+; no other die name published
    die(kAmd, 0x00000600, "Argon", {"K7", "250 nm"}),  // engineering samples
    die(kAmd, 0x00000610, "Argon", {"K7", "250 nm"}),
    die(kAmd, 0x00000620, "Pluto", {"K7", "180 nm"}),  // also Orion
    die(kAmd, 0x00000630, "Spitfire", {"K7", "180 nm"}),
    die(kAmd, 0x00000640, "Thunderbird", {"K7", "180 nm"}),
    die(kAmd, 0x00000660, "Palomino", {"K7", "180 nm"}),
    die(kAmd, 0x00000670, "Morgan", {"K7", "180 nm"}),
    die(kAmd, 0x00000680, "Thoroughbred", {"K7", "130 nm"}),  // also Applebred
    die(kAmd, 0x000006A0, "Barton", {"K7", "130 nm"}),  // also Thorton
    // Family 0Fh: each model is a die (1 MB, 512 KB, dual-core) in one
    // package; the name is the die's first market name in that package,
    // after AMD's revision guides (the others in the comment).
    die(kAmd, 0x00000F40, "ClawHammer", {"K8", "130 nm"}),
    die(kAmd, 0x00000F50, "SledgeHammer", {"K8", "130 nm"}),
    die(kAmd, 0x00000F70, "ClawHammer", {"K8", "130 nm"}),
    die(kAmd, 0x00000F80, "Odessa", {"K8", "130 nm"}),
    die(kAmd, 0x00000FB0, "Newcastle", {"K8", "130 nm"}),
    die(kAmd, 0x00000FC0, "Newcastle", {"K8", "130 nm"}),  // also Paris
    die(kAmd, 0x00000FE0, "Newcastle", {"K8", "130 nm"}),  // also Paris
    die(kAmd, 0x00000FF0, "Newcastle", {"K8", "130 nm"}),
    die(kAmd, 0x00010F40, "Winchester", {"K8", "90 nm"}),  // also Oakville
    die(kAmd, 0x00010F50, "Winchester", {"K8", "90 nm"}),
    die(kAmd, 0x00010F70, "Winchester", {"K8", "90 nm"}),
    die(kAmd, 0x00010F80, "Winchester", {"K8", "90 nm"}),  // also Oakville, Georgetown, Sonora
    die(kAmd, 0x00010FB0, "Winchester", {"K8", "90 nm"}),
    die(kAmd, 0x00010FC0, "Winchester", {"K8", "90 nm"}),  // also Palermo
    die(kAmd, 0x00010FF0, "Winchester", {"K8", "90 nm"}),  // also Palermo
    die(kAmd, 0x00020F10, "Egypt", {"K8", "90 nm"}),  // also Italy, Denmark
    die(kAmd, 0x00020F30, "Toledo", {"K8", "90 nm"}),
    die(kAmd, 0x00020F40, "Lancaster", {"K8", "90 nm"}),  // also Newark
    die(kAmd, 0x00020F50, "Troy", {"K8", "90 nm"}),  // also Athens, Venus
    die(kAmd, 0x00020F70, "San Diego", {"K8", "90 nm"}),
    die(kAmd, 0x00020FB0, "Manchester", {"K8", "90 nm"}),
    die(kAmd, 0x00020FC0, "Palermo", {"K8", "90 nm"}),
    die(kAmd, 0x00020FF0, "Venice", {"K8", "90 nm"}),
    die(kAmd, 0x00030F70, "San Diego", {"K8", "90 nm"}),
    die(kAmd, 0x00030FF0, "Venice", {"K8", "90 nm"}),
    die(kAmd, 0x00040F10, "Santa Rosa", {"K8", "90 nm"}),
    die(kAmd, 0x00040F30, "Windsor", {"K8", "90 nm"}),  // also Santa Ana
    die(kAmd, 0x00040F80, "Taylor", {"K8", "90 nm"}),  // also Trinidad
    die(kAmd, 0x00040FB0, "Windsor", {"K8", "90 nm"}),
    die(kAmd, 0x00040FC0, "Keene", {"K8", "90 nm"}),  // also Richmond
    die(kAmd, 0x00040FF0, "Orleans", {"K8", "90 nm"}),  // also Manila
    die(kAmd, 0x00050FD0, "Santa Rosa", {"K8", "90 nm"}),
    die(kAmd, 0x00050FF0, "Orleans", {"K8", "90 nm"}),  // also Manila
    die(kAmd, 0x00060F80, "Tyler", {"K8", "65 nm"}),
    die(kAmd, 0x00060FB0, "Brisbane", {"K8", "65 nm"}),
    die(kAmd, 0x00060FC0, "Sherman", {"K8", "65 nm"}),
    die(kAmd, 0x00060FF0, "Lima", {"K8", "65 nm"}),  // also Sparta, Huron
    die(kAmd, 0x00070F80, "Tyler", {"K8", "65 nm"}),
    die(kAmd, 0x00070FC0, "Sherman", {"K8", "65 nm"}),
    die(kAmd, 0x00070FF0, "Lima", {"K8", "65 nm"}),  // also Sparta, Huron
    die(kAmd, 0x000C0F10, "Windsor", {"K8", "90 nm"}),  // the Athlon 64 FX for Socket F
    // Families 10h to 16h.
    die(kAmd, 0x00100F20, "Barcelona", {"K10", "65 nm"}),  // also Agena, Toliman, Kuma
    die(kAmd, 0x00100F40, "Deneb", {"K10", "45 nm"}),  // also Shanghai, Heka, Callisto
    die(kAmd, 0x00100F50, "Propus", {"K10", "45 nm"}),  // also Rana
    die(kAmd, 0x00100F60, "Regor", {"K10", "45 nm"}),  // also Sargas, Caspian, Champlain
    die(kAmd, 0x00100F80, "Istanbul", {"K10", "45 nm"}),  // also Lisbon
    die(kAmd, 0x00100F90, "Magny-Cours", {"K10", "45 nm"}),
    die(kAmd, 0x00100FA0, "Thuban", {"K10", "45 nm"}),  // also Zosma
    die(kAmd, 0x00200F30, "Griffin", {"K8", "65 nm"}),  // family 11h: a K8 core with K10's power control (Wikipedia, AMD Turion)
    die(kAmd, 0x00300F10, "Llano", {"K10", "32 nm"}),
    die(kAmd, 0x00500F00, "Ontario", {"Bobcat", "40 nm"}),  // engineering samples of the Bobcat dies; no die name published for them
    die(kAmd, 0x00500F10, "Ontario", {"Bobcat", "40 nm"}),  // also Zacate, Desna
    die(kAmd, 0x00500F20, "Ontario", {"Bobcat", "40 nm"}),  // also Zacate
    die(kAmd, 0x00600F00, "Orochi", {"Bulldozer", "32 nm"}),  // also Zambezi, Interlagos, Valencia, Zurich
    die(kAmd, 0x00600F10, "Orochi", {"Bulldozer", "32 nm"}),
    die(kAmd, 0x00600F20, "Vishera", {"Piledriver", "32 nm"}),  // also Abu Dhabi, Seoul, Delhi
    die(kAmd, 0x00610F00, "Trinity", {"Piledriver", "32 nm"}),
    die(kAmd, 0x00610F30, "Richland", {"Piledriver", "32 nm"}),
    die(kAmd, 0x00630F00, "Kaveri", {"Steamroller", "28 nm"}),
    die(kAmd, 0x00630F80, "Godavari", {"Steamroller", "28 nm"}),
    die(kAmd, 0x00660F00, "Carrizo", {"Excavator", "28 nm"}),
    die(kAmd, 0x00660F50, "Bristol Ridge", {"Excavator", "28 nm"}),
    die(kAmd, 0x00670F00, "Stoney Ridge", {"Excavator", "28 nm"}),
    die(kAmd, 0x00700F00, "Kabini", {"Jaguar", "28 nm"}),  // also Temash, Kyoto
    die(kAmd, 0x00720F60, "Cato", {"Jaguar", "28 nm"}),  // the A9-9820 of eight cores, a console chip sold as a desktop kit; the core and process after the Debian cpuid tool, unsure
    die(kAmd, 0x00730F00, "Beema", {"Puma", "28 nm"}),  // also Mullins
    // Family 17h: Zen, Zen+ and Zen 2.
    die(kAmd, 0x00800F00, "Summit Ridge", {"Zen", "14 nm"}),  // engineering samples of the Zeppelin die
    part(kAmd, 0x00800F10, 0, 1, "Summit Ridge", {"Zen", "14 nm"}),  // also Whitehaven; the Zeppelin die
    part(kAmd, 0x00800F10, 2, 15, "Naples", {"Zen", "14 nm"}),
    die(kAmd, 0x00800F80, "Pinnacle Ridge", {"Zen+", "12 nm"}),  // also Colfax
    die(kAmd, 0x00810F10, "Raven Ridge", {"Zen", "14 nm"}),
    die(kAmd, 0x00810F80, "Picasso", {"Zen+", "12 nm"}),
    die(kAmd, 0x00820F00, "Dali", {"Zen", "14 nm"}),
    die(kAmd, 0x00830F10, "Rome", {"Zen 2", "7 nm"}),  // also Castle Peak
    die(kAmd, 0x00840F70, "Oberon", {"Zen 2", "7 nm"}),  // the 4700S, a console SoC; AMD published no name (the Debian cpuid tool)
    die(kAmd, 0x00850F00, "Fenghuang", {"Zen", "14 nm"}),  // the Subor Z+ console's chip (the Debian cpuid tool); its process is the press's, unsure
    die(kAmd, 0x00860F00, "Renoir", {"Zen 2", "7 nm"}),
    die(kAmd, 0x00860F80, "Lucienne", {"Zen 2", "7 nm"}),
    die(kAmd, 0x00870F10, "Matisse", {"Zen 2", "7 nm"}),
    die(kAmd, 0x00880F40, "Scarlett", {"Zen 2", "7 nm"}),  // the 4800S, the Xbox Series X SoC (Microsoft's project name)
    die(kAmd, 0x00890F00, "Van Gogh", {"Zen 2", "7 nm"}),  // also Aerith
    die(kAmd, 0x00890F10, "Sephiroth", {"Zen 2", "6 nm"}),  // Valve's name for the 6 nm Van Gogh
    die(kAmd, 0x008A0F00, "Mendocino", {"Zen 2", "6 nm"}),
    // Families 19h and 1Ah: Zen 3 to Zen 5. Phoenix 2, Hawk Point 2,
    // Strix Point and Krackan Point have Zen 4c or Zen 5c cores beside the
    // full ones; Bergamo and Turin dense have only compact cores.
    die(kAmd, 0x00A00F10, "Milan", {"Zen 3", "7 nm"}),  // also Milan-X
    die(kAmd, 0x00A00F80, "Chagall", {"Zen 3", "7 nm"}),
    die(kAmd, 0x00A10F00, "Genoa", {"Zen 4", "5 nm"}),
    die(kAmd, 0x00A10F10, "Genoa", {"Zen 4", "5 nm"}),  // also Genoa-X
    die(kAmd, 0x00A10F80, "Storm Peak", {"Zen 4", "5 nm"}),
    die(kAmd, 0x00A20F10, "Vermeer", {"Zen 3", "7 nm"}),
    die(kAmd, 0x00A40F00, "Rembrandt", {"Zen 3+", "6 nm"}),
    die(kAmd, 0x00A40F40, "Rembrandt", {"Zen 3+", "6 nm"}),  // the Ryzen 7035 parts are Rembrandt-R, a name-word row
    die(kAmd, 0x00A50F00, "Cezanne", {"Zen 3", "7 nm"}),  // also Barcelo
    die(kAmd, 0x00A50F10, "Cezanne", {"Zen 3", "7 nm"}),  // also Barcelo
    die(kAmd, 0x00A60F00, "Raphael", {"Zen 4", "5 nm"}),
    die(kAmd, 0x00A60F10, "Raphael", {"Zen 4", "5 nm"}),  // also Dragon Range
    die(kAmd, 0x00A70F00, "Phoenix", {"Zen 4", "4 nm"}),
    die(kAmd, 0x00A70F40, "Phoenix", {"Zen 4", "4 nm"}),
    die(kAmd, 0x00A70F50, "Phoenix", {"Zen 4", "4 nm"}),  // the Ryzen 8000G; the 8040 and 200 parts are Hawk Point, a name-word row
    die(kAmd, 0x00A70F80, "Phoenix 2", {"Zen 4", "4 nm"}, {"Zen 4c", "4 nm"}),
    die(kAmd, 0x00A70FC0, "Hawk Point 2", {"Zen 4", "4 nm"}, {"Zen 4c", "4 nm"}),
    die(kAmd, 0x00AA0F00, "Bergamo", {"Zen 4c", "5 nm"}),  // also Siena
    die(kAmd, 0x00AA0F10, "Bergamo", {"Zen 4c", "5 nm"}),  // also Siena
    die(kAmd, 0x00B00F20, "Turin", {"Zen 5", "4 nm"}),
    die(kAmd, 0x00B00F80, "Shimada Peak", {"Zen 5", "4 nm"}),
    die(kAmd, 0x00B10F10, "Turin Dense", {"Zen 5c", "3 nm"}),
    die(kAmd, 0x00B20F40, "Strix Point", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"}),
    die(kAmd, 0x00B40F40, "Granite Ridge", {"Zen 5", "4 nm"}),  // also Fire Range
    // Zen 6: the model ranges of Linux's amd.c. Venice, the EPYC of TSMC's
    // 2 nm, has models 50h-5Fh, 90h-AFh and C0h-CFh (AMD's SEV tools); which
    // are its dense Zen 6c dies is unsure, and so are the names and the
    // process of models 80h-8Fh and D8h-EFh, which AMD has not given.
    models(kAmd, 0x00B50F00, 0x00B50FF0, "Venice", {"Zen 6", "2 nm"}),
    die(kAmd, 0x00B60F00, "Krackan Point", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"}),
    die(kAmd, 0x00B60F80, "Krackan Point 2", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"}),
    die(kAmd, 0x00B70F00, "Strix Halo", {"Zen 5", "4 nm"}),
    models(kAmd, 0x00B80F00, 0x00B80FF0, "Zen 6", {"Zen 6", "2 nm"}),
    models(kAmd, 0x00B90F00, 0x00BA0FF0, "Venice", {"Zen 6", "2 nm"}),
    models(kAmd, 0x00BC0F00, 0x00BC0FF0, "Venice", {"Zen 6", "2 nm"}),
    models(kAmd, 0x00BD0F80, 0x00BE0FF0, "Zen 6", {"Zen 6", "2 nm"}),

    // Cyrix. The MediaGX lineage keeps the 5x86 core (Wikipedia, MediaGX).
    die(kCyrix, 0x00000440, "MediaGX", {"5x86", "350 nm"}),
    die(kCyrix, 0x00000490, "M1sc", {"5x86", "650 nm"}),
    die(kCyrix, 0x00000520, "M1", {"6x86", "650 nm"}),  // first made at 650 nm, later shrunk
    die(kCyrix, 0x00000530, "M1", {"6x86", "650 nm"}),  // a 6x86 that reports model 3 (the Debian cpuid tool); which revision is unsure
    die(kCyrix, 0x00000540, "MediaGXm", {"5x86", "350 nm"}),
    die(kCyrix, 0x00000600, "M2", {"6x86MX", "350 nm"}),  // also the MII
    die(kCyrix, 0x00000650, "Joshua", {"6x86MX", "180 nm"}),

    // Centaur: IDT WinChip, VIA and Zhaoxin. The core is Centaur's design
    // name (C6, C5A..C5J, CN); Zhaoxin names its cores after Shanghai
    // places.
    die(kCentaur, 0x00000540, "C6", {"WinChip", "350 nm"}),
    part(kCentaur, 0x00000580, 0, 6, "W2", {"WinChip", "350 nm"}),  // WinChip 2
    part(kCentaur, 0x00000580, 7, 9, "W2A", {"WinChip", "250 nm"}),
    part(kCentaur, 0x00000580, 10, 15, "W2B", {"WinChip", "250 nm"}),
    die(kCentaur, 0x00000590, "W3", {"WinChip", "250 nm"}),
    die(kCentaur, 0x00000660, "Samuel", {"C5A", "180 nm"}),
    part(kCentaur, 0x00000670, 0, 7, "Samuel 2", {"C5B", "150 nm"}),
    part(kCentaur, 0x00000670, 8, 15, "Ezra", {"C5C", "130 nm"}),
    die(kCentaur, 0x00000680, "Ezra-T", {"C5N", "130 nm"}),
    part(kCentaur, 0x00000690, 0, 7, "Nehemiah", {"C5XL", "130 nm"}),
    part(kCentaur, 0x00000690, 8, 15, "Nehemiah", {"C5P", "130 nm"}),
    die(kCentaur, 0x000006A0, "Esther", {"C5J", "90 nm"}),
    die(kCentaur, 0x000006D0, "Esther", {"C5J", "90 nm"}),
    part(kCentaur, 0x000006F0, 0, 9, "Isaiah", {"CN", "65 nm"}),  // Nano 1000 to 3000
    part(kCentaur, 0x000006F0, 10, 13, "Isaiah", {"CN", "40 nm"}),  // Nano X2, QuadCore
    part(kCentaur, 0x000006F0, 14, 15, "Isaiah II", {"CNR", "28 nm"}),  // Eden X4, Zhaoxin ZX-C
    die(kCentaur, 0x00010690, "ZX-C", {"ZhangJiang", "28 nm"}),
    die(kCentaur, 0x000107B0, "ZX-D", {"WuDaoKou", "28 nm"}),
    die(kCentaur, 0x000307B0, "ZX-E", {"LuJiaZui", "16 nm"}),
    die(kCentaur, 0x00040670, "CHA", {"CNS", "16 nm"}),
    die(kCentaur, 0x000507B0, "KH-40000", {"YongFeng", "16 nm"}),  // no die name published
    die(kCentaur, 0x000607B0, "KX-7000", {"Century Avenue", "16 nm"}),  // no die name published; process as reported by TechPowerUp
    // The models Linux's Zhaoxin drivers name (0x7B, 0x8B); no die names or
    // processes published: the KH-50000's core is Zhaoxin's word, the
    // KX-8000's and both processes are unsure.
    die(kCentaur, 0x000707B0, "KH-50000", {"Century Avenue", "16 nm"}),
    die(kCentaur, 0x000807B0, "KX-8000", {"Century Avenue", "16 nm"}),

    // Rise: the mP6 and its dies (Wikipedia, mP6).
    die(kRise, 0x00000500, "Kirin", {"mP6", "250 nm"}),
    die(kRise, 0x00000520, "Lynx", {"mP6", "180 nm"}),
    die(kRise, 0x00000580, "mP6 II", {"mP6", "250 nm"}),  // no die name published (the Debian cpuid tool for the process)

    // Transmeta (Wikipedia, Transmeta Crusoe and Efficeon; Efficeon's code
    // name from the press of 2003). The Crusoe TM5500/5800 from stepping 3.
    part(kTransmeta, 0x00000540, 0, 2, "Crusoe", {"Crusoe", "180 nm"}),
    part(kTransmeta, 0x00000540, 3, 15, "Crusoe", {"Crusoe", "130 nm"}),
    die(kTransmeta, 0x00000F20, "Astro", {"Efficeon", "130 nm"}),
    die(kTransmeta, 0x00000F30, "Astro", {"Efficeon", "90 nm"}),

    // Hygon: the Dhyana generations keep the licensed Zen core; Hygon has
    // published no name for the C86-4G die or core (the press reports a
    // Zen-derived core).
    die(kHygon, 0x00900F00, "Dhyana", {"Zen", "14 nm"}),
    die(kHygon, 0x00900F10, "Dhyana", {"Zen", "14 nm"}),  // C86 3200, the second generation
    die(kHygon, 0x00900F20, "Dhyana", {"Zen", "14 nm"}),  // C86 3300, the third generation
    // Models 4h to 8h: the C86-4G variants that LLVM names c86-4g-m4 to m8
    // and Linux's drivers support (model 5h from its drivers alone); the
    // core and the process of each are unsure.
    die(kHygon, 0x00900F40, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00900F50, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00900F60, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00900F70, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00900F80, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00910F00, "C86-4G", {"Zen", "7 nm"}),
    die(kHygon, 0x00910F80, "C86", {"Zen", "7 nm"}),  // model 18h, known from Linux's drivers alone: the product, core and process are unsure

    // DM&P Vortex86: the processes as DM&P's product pages give them.
    die(kDmp, 0x00000520, "Vortex86DX", {"Vortex86", "90 nm"}),
    die(kDmp, 0x00000580, "Vortex86MX", {"Vortex86", "90 nm"}),
    die(kDmp, 0x00000600, "Vortex86EX", {"Vortex86", "90 nm"}),  // also the EX2
    die(kDmp, 0x00000610, "Vortex86DX3", {"Vortex86", "65 nm"}),

    // NSC Geode (Wikipedia, Geode).
    die(kNsc, 0x00000540, "Geode GX1", {"5x86", "180 nm"}),
    die(kNsc, 0x00000550, "Geode GX2", {"5x86", "150 nm"}),

    // SiS 55x: the Rise mP6 core on a system chip (Wikipedia, mP6).
    die(kSis, 0x00000500, "SiS 550", {"mP6", "180 nm"}),

    // RDC: the Vortex86 core of its SoC shares the Vortex86MX signature.
    die(kRdc, 0x00000580, "IAD 100", {"Vortex86", "90 nm"}),

    // UMC (Wikipedia, UMC Green CPU).
    die(kUmc, 0x00000410, "U5D", {"U5", "600 nm"}),
    die(kUmc, 0x00000420, "U5S", {"U5", "600 nm"}),

    // NexGen (Wikipedia, NexGen): made by IBM at 500 nm, the P120 at 440 nm.
    part(kNexGen, 0x00000500, 0, 5, "Nx586", {"Nx586", "500 nm"}),
    part(kNexGen, 0x00000500, 6, 15, "Nx586", {"Nx586", "440 nm"}),
};

// The dies sold again under new numbers, where the name string holds the
// words (see name_holds_words). Each names a die of the table, at its
// steppings, with its cores.
constexpr NameWordDie kNameWordRows[] = {
    {"7x35/7x36", die(kAmd, 0x00A40F40, "Rembrandt-R", {"Zen 3+", "6 nm"})},  // Ryzen 7035
    {"8x40/8x45/2x0/2x5", die(kAmd, 0x00A70F50, "Hawk Point", {"Zen 4", "4 nm"})},  // Ryzen 8040, 230 to 270
    {"AI 4x0/4x5", die(kAmd, 0x00B20F40, "Gorgon Point", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"})},  // Ryzen AI 400
    {"AI 4x0/4x5", die(kAmd, 0x00B60F00, "Gorgon Point", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"})},
    {"AI 4x0/4x5", die(kAmd, 0x00B60F80, "Gorgon Point", {"Zen 5", "4 nm"}, {"Zen 5c", "4 nm"})},
};
// clang-format on

// Every name-word row is a complete row with words, and names a die of the
// table: one whose own row has the same vendor, family and model and the
// same kinds of core.
constexpr bool word_rows_name_table_dies() {
  for (const NameWordDie& word_row : kNameWordRows) {
    if (!row_is_complete(word_row.die)) {
      return false;
    }
    bool found = false;
    for (const Microarchitecture& row : kRows) {
      const Microarchitecture& d = word_row.die;
      if (row.vendor == d.vendor && row.family_model == d.family_model &&
          row.last_model() == d.last_model()) {
        found = true;
        for (size_t k = 0; k < kCoreKinds; ++k) {
          found = found && (row.kinds[k].name == nullptr) == (d.kinds[k].name == nullptr);
        }
      }
    }
    if (!found || word_row.words == nullptr || word_row.words[0] == '\0') {
      return false;
    }
  }
  return true;
}

static_assert(word_rows_name_table_dies(), "every name-word row names a die of the table");

static_assert(rows_are_ordered_and_apart(kRows),
              "rows run by vendor, family and model, and stepping, and no two overlap");
static_assert(rows_are_complete(kRows),
              "each row has a valid key, a code name, a performance core and its processes");

}  // namespace

std::span<const Microarchitecture> microarchitectures() {
  return kRows;
}

std::span<const NameWordDie> name_word_dies() {
  return kNameWordRows;
}

}  // namespace tavrik
