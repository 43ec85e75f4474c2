// The model-table lookups and the choice of table by vendor.
#include <array>

#include "model/tables/model_tables.h"

namespace tavrik {

namespace {

// Bit 13 marks the second processor of a dual system; such a processor
// shares the rows of the standard one.
constexpr uint32_t kDualProcessorBit = 0x00002000;

// The signatures from which an Intel key finds its own row only.
constexpr uint32_t kIntelExactFrom = 0x650;
// From family 0Fh on, an AMD key finds its own row only.
constexpr uint32_t kAmdExactFrom = 0x0F00;

// AMD family 5 model 8 (K6-2) answers by the top bit of the stepping,
// family 5 model 0xD (K6-2+ and K6-III+) by its top two bits.
constexpr uint32_t kAmdK6_2 = 0x0580;
constexpr uint32_t kAmdK6Plus = 0x05D0;

bool stepping_wildcard(uint32_t row_key, uint32_t model_key) {
  return (row_key & 0xF) == 0 && row_key == (model_key & ~0xFu);
}

bool long_rule_matches(VendorId vendor, uint32_t row_key, uint32_t model_key) {
  if (row_key == kFallbackKey) {
    return true;
  }
  if (row_key == model_key) {
    return true;
  }
  if (vendor == VendorId::intel && model_key >= kIntelExactFrom) {
    return false;
  }
  if (vendor == VendorId::amd && (model_key & 0xFFFF) >= kAmdExactFrom) {
    return false;
  }
  if (vendor == VendorId::amd && (model_key & 0xFFF0) == kAmdK6_2) {
    return row_key == (model_key & ~0x7u);
  }
  if (vendor == VendorId::amd && (model_key & 0xFFF0) == kAmdK6Plus) {
    return row_key == (model_key & ~0x3u);
  }
  return stepping_wildcard(row_key, model_key);
}

bool short_rule_matches(VendorId vendor, uint32_t row_key, uint32_t model_key) {
  if (row_key == kFallbackKey) {
    return true;
  }
  if (row_key == model_key) {
    return true;
  }
  if (vendor == VendorId::amd && (model_key & 0xFFF0) == kAmdK6Plus) {
    return row_key == (model_key & ~0x3u);
  }
  return stepping_wildcard(row_key, model_key);
}

struct VendorTables {
  VendorId vendor;
  ModelTable (*long_table)();
  ModelTable (*short_table)();
};

// The tables of each recognised vendor; a vendor that is not recognised has
// none.
constexpr std::array<VendorTables, 6> kVendorTables = {{
    {VendorId::intel, intel_long_table, intel_short_table},
    {VendorId::amd, amd_long_table, amd_short_table},
    {VendorId::cyrix, cyrix_long_table, cyrix_short_table},
    {VendorId::centaur, centaur_long_table, centaur_short_table},
    {VendorId::rise, rise_table, rise_table},
    {VendorId::transmeta, transmeta_table, transmeta_table},
}};

// The added table of the recent processors that each base table falls back
// to, under the same rule.
struct AddedTable {
  ModelTable (*base)();
  const char* name;
  ModelTable (*added)();
};

#if TAVRIK32_RECENT_MODELS
constexpr std::array<AddedTable, 6> kAddedTables = {{
    {intel_long_table, "intel-long-recent", intel_long_recent_table},
    {intel_short_table, "intel-short-recent", intel_short_recent_table},
    {amd_long_table, "amd-long-recent", amd_long_recent_table},
    {amd_short_table, "amd-short-recent", amd_short_recent_table},
    {centaur_long_table, "centaur-long-recent", centaur_long_recent_table},
    {centaur_short_table, "centaur-short-recent", centaur_short_recent_table},
}};
#else
constexpr std::array<AddedTable, 0> kAddedTables = {};
#endif

// The added table of a base table, or an empty one. Tables are constant data,
// so a table is known by where its rows are.
ModelTable added_table_of(ModelTable base) {
  for (const AddedTable& added : kAddedTables) {
    if (added.base().data() == base.data()) {
      return added.added();
    }
  }
  return {};
}

// The first row of `table` that matches under the rule, or nullptr.
const ModelEntry* first_match(const ProcessorState& state, ModelTable table, NameForm form) {
  const uint32_t model_key = state.cpuid_sign & ~kDualProcessorBit;
  for (const ModelEntry& row : table) {
    const bool match = form == NameForm::long_form
                           ? long_rule_matches(state.vendor, row.key, model_key)
                           : short_rule_matches(state.vendor, row.key, model_key);
    if (match) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

ModelTable model_table_for(VendorId vendor, NameForm form) {
  for (const VendorTables& tables : kVendorTables) {
    if (tables.vendor == vendor) {
      return form == NameForm::long_form ? tables.long_table() : tables.short_table();
    }
  }
  return {};
}

const char* lookup_model_text(const ProcessorState& state, ModelTable table, NameForm form) {
  const ModelEntry* row = first_match(state, table, form);
  if (row == nullptr) {
    // Unreachable for the tables of this program: each ends in its fallback
    // row. An empty table (vendor not recognised) has no text.
    return table.empty() ? "" : table.back().text;
  }
  if (row->key == kFallbackKey) {
    // The base table does not know the processor: its added table may, and
    // where that has no row either the fallback text stands.
    if (const ModelEntry* added = first_match(state, added_table_of(table), form)) {
      return added->text;
    }
  }
  return row->text;
}

std::span<const NamedTable> all_model_tables() {
  // The ten tables first, then the added ones.
  static const std::array<NamedTable, 10 + kAddedTables.size()> tables = [] {
    std::array<NamedTable, 10 + kAddedTables.size()> all = {{
        {"intel-long", intel_long_table()},
        {"intel-short", intel_short_table()},
        {"amd-long", amd_long_table()},
        {"amd-short", amd_short_table()},
        {"cyrix-long", cyrix_long_table()},
        {"cyrix-short", cyrix_short_table()},
        {"centaur-long", centaur_long_table()},
        {"centaur-short", centaur_short_table()},
        {"rise", rise_table()},
        {"transmeta", transmeta_table()},
    }};
    for (size_t i = 0; i < kAddedTables.size(); ++i) {
      all[10 + i] = {kAddedTables[i].name, kAddedTables[i].added()};
    }
    return all;
  }();
  return tables;
}

}  // namespace tavrik
