// The model-table lookups, under the rules of each vendor's row.
#include <vector>

#include "model/name_words.h"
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

bool long_rule_matches(LookupRules rules, uint32_t row_key, uint32_t model_key) {
  if (row_key == kFallbackKey) {
    return true;
  }
  if (row_key == model_key) {
    return true;
  }
  if (rules == LookupRules::intel && model_key >= kIntelExactFrom) {
    return false;
  }
  const bool amd = rules == LookupRules::amd || rules == LookupRules::amd_zen;
  if (amd && (model_key & 0xFFFF) >= kAmdExactFrom) {
    return false;
  }
  if (rules == LookupRules::amd && (model_key & 0xFFF0) == kAmdK6_2) {
    return row_key == (model_key & ~0x7u);
  }
  if (rules == LookupRules::amd && (model_key & 0xFFF0) == kAmdK6Plus) {
    return row_key == (model_key & ~0x3u);
  }
  return stepping_wildcard(row_key, model_key);
}

bool short_rule_matches(LookupRules rules, uint32_t row_key, uint32_t model_key) {
  if (row_key == kFallbackKey) {
    return true;
  }
  if (row_key == model_key) {
    return true;
  }
  if (rules == LookupRules::amd && (model_key & 0xFFF0) == kAmdK6Plus) {
    return row_key == (model_key & ~0x3u);
  }
  return stepping_wildcard(row_key, model_key);
}

// The registry row and form of a base table, or nullptr. Tables are
// constant data, so a table is known by where its rows are.
const VendorModelTables* registry_row_of(ModelTable base, NameForm& form) {
  for (const VendorModelTables& tables : vendor_model_tables()) {
    for (const NameForm f : {NameForm::long_form, NameForm::short_form}) {
      const TableSource& source = tables.base(f);
      if (source.rows != nullptr && source.rows().data() == base.data()) {
        form = f;
        return &tables;
      }
    }
  }
  return nullptr;
}

// The added table behind a base table, or an empty one.
ModelTable added_table_of(ModelTable base) {
  NameForm form = NameForm::long_form;
  const VendorModelTables* row = registry_row_of(base, form);
  return row == nullptr ? ModelTable{} : row->added(form).table();
}

// The name-word table before a base table, or an empty one.
ModelTable words_table_of(ModelTable base) {
  NameForm form = NameForm::long_form;
  const VendorModelTables* row = registry_row_of(base, form);
  return row == nullptr ? ModelTable{} : row->words(form).table();
}

// The model key of the processor: the dual-processor bit is not part of it.
uint32_t model_key_of(const ProcessorState& state) {
  return state.cpuid_sign & ~kDualProcessorBit;
}

// The first row of `table` that matches under the rule, or nullptr. The
// any-stepping rows are left out: they answer only where no row matches.
const ModelEntry* first_match(const ProcessorState& state, ModelTable table, NameForm form) {
  const uint32_t model_key = model_key_of(state);
  const LookupRules rules = vendor_rules(state.vendor).lookup;
  for (const ModelEntry& row : table) {
    if (row.any_stepping) {
      continue;
    }
    const bool match = form == NameForm::long_form ? long_rule_matches(rules, row.key, model_key)
                                                   : short_rule_matches(rules, row.key, model_key);
    if (match) {
      return &row;
    }
  }
  return nullptr;
}

// The any-stepping row of `table` for the class, family and model of the
// key, or nullptr. Its key has stepping 0, and no two share a key.
const ModelEntry* any_stepping_match(const ProcessorState& state, ModelTable table) {
  const uint32_t die = model_key_of(state) & ~0xFu;
  for (const ModelEntry& row : table) {
    if (row.any_stepping && row.key == die) {
      return &row;
    }
  }
  return nullptr;
}

}  // namespace

ModelTable model_table_for(VendorId vendor, NameForm form) {
  return vendor_model_tables()[static_cast<size_t>(vendor_row(vendor).id)].base(form).table();
}

ModelTable added_model_table_for(VendorId vendor, NameForm form) {
  return vendor_model_tables()[static_cast<size_t>(vendor_row(vendor).id)].added(form).table();
}

ModelTable name_word_table_for(VendorId vendor, NameForm form) {
  return vendor_model_tables()[static_cast<size_t>(vendor_row(vendor).id)].words(form).table();
}

const char* lookup_model_text(const ProcessorState& state, ModelTable table, NameForm form) {
  // A die sold under new names: the name string tells the refresh.
  const uint32_t die = model_key_of(state) & ~0xFu;
  for (const ModelEntry& row : words_table_of(table)) {
    if (row.key == die && name_holds_words(name_string(state), row.words)) {
      return row.text;
    }
  }
  const ModelEntry* row = first_match(state, table, form);
  if (row == nullptr) {
    // Unreachable for the tables of this program: each ends in its fallback
    // row. An empty table (vendor not recognised) has no text.
    return table.empty() ? "" : table.back().text;
  }
  if (row->key == kFallbackKey) {
    // The base table does not know the processor: its added table may, by a
    // row of the key or else by the any-stepping row of its die; where that
    // has neither, the fallback text stands.
    const ModelTable added = added_table_of(table);
    const ModelEntry* added_row = first_match(state, added, form);
    if (added_row == nullptr) {
      added_row = any_stepping_match(state, added);
    }
    if (added_row != nullptr) {
      return added_row->text;
    }
  }
  return row->text;
}

const char* model_text(const ProcessorState& state, NameForm form) {
  return lookup_model_text(state, model_table_for(state.vendor, form), form);
}

std::span<const NamedTable> all_model_tables() {
  static const std::vector<NamedTable> tables = [] {
    std::vector<NamedTable> all;
    auto add = [&all](const TableSource& source) {
      if (source.rows == nullptr) {
        return;
      }
      for (const NamedTable& listed : all) {
        if (listed.table.data() == source.rows().data()) {
          return;  // one table serving both forms is listed once
        }
      }
      all.push_back({source.name, source.rows()});
    };
    for (const VendorModelTables& tables : vendor_model_tables()) {
      add(tables.long_table);
      add(tables.short_table);
    }
    for (const VendorModelTables& tables : vendor_model_tables()) {
      add(tables.long_added);
      add(tables.short_added);
    }
    for (const VendorModelTables& tables : vendor_model_tables()) {
      add(tables.long_words);
      add(tables.short_words);
    }
    return all;
  }();
  return tables;
}

}  // namespace tavrik
