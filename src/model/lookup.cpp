// Model tables and lookups (not yet built).
#include "model/model.h"

namespace tavrik {

ModelTable model_table_for(uint8_t, LookupRule) {
  return {};
}

const char* lookup_model_text(const ProcessorState&, ModelTable, LookupRule) {
  return "-Unknown model-";
}

bool brand_contains(const ProcessorState&, const char*) {
  return false;
}

void refine_product_class(RunContext&) {}

std::span<const NamedTable> all_model_tables() {
  return {};
}

}  // namespace tavrik
