// Model identification: the model tables, their lookups, the name-text search
// and the product-class refinement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/run_context.h"
#include "detect/clock.h"

namespace tavrik {

// One row of a model table: a model key and its text. The key 0xFFFFFFFF
// marks the fallback row that ends every table. An any-stepping row (stepping
// 0 in its key) belongs to an added table: it names its die, the class,
// family and model of its key, for the steppings that no other row names. A
// name-word row belongs to a name-word table: an any-stepping row that
// answers only where the name string holds its words (see
// name_holds_words), such as a refresh sold under new numbers on the die.
struct ModelEntry {
  uint32_t key;
  const char* text;
  bool any_stepping = false;
  const char* words = nullptr;
};

// The mark of an any-stepping row, its third field.
inline constexpr bool kAnyStepping = true;

using ModelTable = std::span<const ModelEntry>;

inline constexpr uint32_t kFallbackKey = 0xFFFFFFFF;

// The vendor's table of a form; empty for a vendor that is not recognised.
ModelTable model_table_for(VendorId vendor, NameForm form);

// The added table of recent processors behind the vendor's table of a form,
// consulted where that table gives its fallback row; empty where there is
// none.
ModelTable added_model_table_for(VendorId vendor, NameForm form);

// The name-word table beside the vendor's table of a form; empty where
// there is none.
ModelTable name_word_table_for(VendorId vendor, NameForm form);

// The text of the first row of `table` matching the model key under the
// form's rule and the vendor's lookup rules. A row of the table's name-word
// table for the key's class, family and model whose words the name string
// holds comes first. Where that row is the fallback, the table's added
// table is searched the same way, its any-stepping rows left out; where no
// row matches there either, its any-stepping row of the key's class, family
// and model, if any, answers.
const char* lookup_model_text(const ProcessorState& state, ModelTable table, NameForm form);

// The model text of the vendor's table of the form. Only for a recognised
// vendor.
const char* model_text(const ProcessorState& state, NameForm form);

// Whether cpu_name holds `key` (case significant) before its first NUL and
// within its 48 bytes.
bool brand_contains(const ProcessorState& state, const char* key);

// The processor's name text: the name string from its first non-space
// character, or for an older Intel processor without name string the legacy
// name of its brand index. `present` is false when there is none at all (the
// standard report then writes no name line); a present text may be empty.
struct NameText {
  bool present = false;
  const char* text = "";
  size_t length = 0;  // the text need not end in a NUL
};
NameText processor_name_text(const ProcessorState& state);

// The legacy brand-index name; empty for a value without a name.
const char* legacy_brand_name(uint8_t brand_index);

// Works out the product class (bits 28-31 of cpuid_sign) for Intel and AMD.
// The Intel rules measure the clock for two signatures; the outcome of that
// measurement is returned, so that the report can write its failure line.
ClockOutcome refine_product_class(RunContext& ctx);

// A named table, for the maintainer's listing of every table.
struct NamedTable {
  const char* name;
  ModelTable table;
};

// Every table once: each vendor's base tables in the order of VendorId, then
// the added tables in the same order, then the name-word tables.
std::span<const NamedTable> all_model_tables();

}  // namespace tavrik
