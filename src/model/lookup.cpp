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
  const uint32_t model_key = state.cpuid_sign & ~kDualProcessorBit;
  for (const ModelEntry& row : table) {
    const bool match = form == NameForm::long_form
                           ? long_rule_matches(state.vendor, row.key, model_key)
                           : short_rule_matches(state.vendor, row.key, model_key);
    if (match) {
      return row.text;
    }
  }
  // Unreachable for the tables of this program: each ends in its fallback
  // row. An empty table (vendor not recognised) has no text.
  return table.empty() ? "" : table.back().text;
}

std::span<const NamedTable> all_model_tables() {
  static const std::array<NamedTable, 10> tables = {{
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
  return tables;
}

}  // namespace tavrik
