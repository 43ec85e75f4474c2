// The model tables of each maker, one row per VendorId: the tables that the
// lookup chooses, the listing of every table and the tests' table lists all
// come from these rows.
#include "model/tables/model_tables.h"

namespace tavrik {

namespace {

#if TAVRIK32_RECENT_MODELS
constexpr TableSource kIntelLongRecent{"intel-long-recent", intel_long_recent_table};
constexpr TableSource kIntelShortRecent{"intel-short-recent", intel_short_recent_table};
constexpr TableSource kAmdLongRecent{"amd-long-recent", amd_long_recent_table};
constexpr TableSource kAmdShortRecent{"amd-short-recent", amd_short_recent_table};
constexpr TableSource kCentaurLongRecent{"centaur-long-recent", centaur_long_recent_table};
constexpr TableSource kCentaurShortRecent{"centaur-short-recent", centaur_short_recent_table};
constexpr TableSource kRiseRecent{"rise-recent", rise_recent_table};
constexpr TableSource kAmdLongWords{"amd-long-words", amd_long_words_table};
constexpr TableSource kAmdShortWords{"amd-short-words", amd_short_words_table};
#else
// Built without the added tables: the vendors' own tables alone.
constexpr TableSource kIntelLongRecent{};
constexpr TableSource kIntelShortRecent{};
constexpr TableSource kAmdLongRecent{};
constexpr TableSource kAmdShortRecent{};
constexpr TableSource kCentaurLongRecent{};
constexpr TableSource kCentaurShortRecent{};
constexpr TableSource kRiseRecent{};
constexpr TableSource kAmdLongWords{};
constexpr TableSource kAmdShortWords{};
#endif

// A maker with one table for both forms, and one added table behind it, if
// any.
constexpr VendorModelTables one_table(VendorId vendor, TableSource table, TableSource added = {}) {
  return {vendor, table, table, added, added};
}

constexpr std::array<VendorModelTables, kVendorCount> kVendorTables = {{
    {VendorId::unknown, {}, {}, {}, {}},
    {VendorId::intel,
     {"intel-long", intel_long_table},
     {"intel-short", intel_short_table},
     kIntelLongRecent,
     kIntelShortRecent},
    {VendorId::amd,
     {"amd-long", amd_long_table},
     {"amd-short", amd_short_table},
     kAmdLongRecent,
     kAmdShortRecent,
     kAmdLongWords,
     kAmdShortWords},
    {VendorId::cyrix, {"cyrix-long", cyrix_long_table}, {"cyrix-short", cyrix_short_table}, {}, {}},
    {VendorId::centaur,
     {"centaur-long", centaur_long_table},
     {"centaur-short", centaur_short_table},
     kCentaurLongRecent,
     kCentaurShortRecent},
    one_table(VendorId::rise, {"rise", rise_table}, kRiseRecent),
    one_table(VendorId::transmeta, {"transmeta", transmeta_table}),
    {VendorId::hygon, {"hygon-long", hygon_long_table}, {"hygon-short", hygon_short_table}, {}, {}},
    one_table(VendorId::dmp, {"vortex86", vortex86_table}),
    one_table(VendorId::nsc, {"nsc", nsc_table}),
    one_table(VendorId::sis, {"sis", sis_table}),
    one_table(VendorId::rdc, {"rdc", rdc_table}),
    one_table(VendorId::umc, {"umc", umc_table}),
    one_table(VendorId::nexgen, {"nexgen", nexgen_table}),
    one_table(VendorId::emulator, {"emulator", emulator_table}),
}};

// Row i is the row of VendorId i, and every recognised vendor has a long and
// a short table: a maker added to the vendor rows without its tables fails
// here.
constexpr bool every_vendor_has_its_tables() {
  for (size_t i = 0; i < kVendorTables.size(); ++i) {
    const VendorModelTables& row = kVendorTables[i];
    if (static_cast<size_t>(row.vendor) != i) {
      return false;
    }
    // By the table names: a function's address is not a constant to every
    // compiler (the sanitizer builds instrument it).
    const bool has_tables = row.long_table.name != nullptr && row.short_table.name != nullptr;
    if (has_tables != is_recognised(row.vendor)) {
      return false;
    }
  }
  return true;
}

static_assert(
    every_vendor_has_its_tables(),
    "one registry row per VendorId, in order, with the tables of every recognised vendor");

}  // namespace

const std::array<VendorModelTables, kVendorCount>& vendor_model_tables() {
  return kVendorTables;
}

}  // namespace tavrik
