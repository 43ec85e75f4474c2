// Model identification: the model tables, their lookups, the name-text search
// and the product-class refinement.
#pragma once

#include <cstdint>
#include <span>

#include "core/run_context.h"
#include "detect/clock.h"

namespace tavrik {

// One row of a model table: a model key and its text. The key 0xFFFFFFFF
// marks the fallback row that ends every table.
struct ModelEntry {
  uint32_t key;
  const char* text;
};

using ModelTable = std::span<const ModelEntry>;

inline constexpr uint32_t kFallbackKey = 0xFFFFFFFF;

// The long or the short form of a model name: the long form (its table and
// the long lookup rule) serves the standard and XML reports, the short form
// the short report.
enum class NameForm { long_form, short_form };

// The vendor's table of a form; empty for a vendor that is not recognised.
ModelTable model_table_for(VendorId vendor, NameForm form);

// The text of the first row matching the model key under the form's rule.
const char* lookup_model_text(const ProcessorState& state, ModelTable table, NameForm form);

// Whether cpu_name holds `key` (case significant) before its first NUL and
// within its 48 bytes.
bool brand_contains(const ProcessorState& state, const char* key);

// Works out the product class (bits 28-31 of cpuid_sign) for Intel and AMD.
// The Intel rules measure the clock for two signatures; the outcome of that
// measurement is returned, so that the report can write its failure line.
ClockOutcome refine_product_class(RunContext& ctx);

// A named table, for the maintainer's listing of every table.
struct NamedTable {
  const char* name;
  ModelTable table;
};
std::span<const NamedTable> all_model_tables();

}  // namespace tavrik
