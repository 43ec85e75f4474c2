// The model tables and the checks every table passes when it is compiled.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "model/model.h"

namespace tavrik {

// Each table ends in its fallback row; see the table sources for the rows.
ModelTable intel_long_table();
ModelTable intel_short_table();
ModelTable amd_long_table();
ModelTable amd_short_table();
ModelTable cyrix_long_table();
ModelTable cyrix_short_table();
ModelTable centaur_long_table();
ModelTable centaur_short_table();
ModelTable rise_table();
ModelTable transmeta_table();
ModelTable hygon_long_table();
ModelTable hygon_short_table();
ModelTable vortex86_table();
ModelTable nsc_table();
ModelTable sis_table();
ModelTable rdc_table();
ModelTable umc_table();
ModelTable nexgen_table();
ModelTable emulator_table();

// The added tables of the processors that the ten tables above do not name.
// They have no fallback row: the lookup consults one only where its vendor's
// table gives its fallback row, and then the fallback text stands if the
// added table has no match either. Only they hold any-stepping rows.
ModelTable intel_long_recent_table();
ModelTable intel_short_recent_table();
ModelTable amd_long_recent_table();
ModelTable amd_short_recent_table();
ModelTable centaur_long_recent_table();
ModelTable centaur_short_recent_table();
ModelTable rise_recent_table();  // one table for both forms, as Rise's own

// The name-word tables: rows tried before a vendor's tables, for dies sold
// under new names that only the name string tells apart.
ModelTable amd_long_words_table();
ModelTable amd_short_words_table();

// One table of a vendor's registry row: the name that listings give it and
// its rows; a null `rows` stands for no table.
struct TableSource {
  const char* name = nullptr;
  ModelTable (*rows)() = nullptr;
  ModelTable table() const { return rows == nullptr ? ModelTable{} : rows(); }
};

// A vendor's model tables: the long and the short table (one table may
// serve both forms), the added tables of recent processors behind them, and
// the name-word tables before them.
struct VendorModelTables {
  VendorId vendor;
  TableSource long_table;
  TableSource short_table;
  TableSource long_added;
  TableSource short_added;
  TableSource long_words = {};
  TableSource short_words = {};

  const TableSource& base(NameForm form) const {
    return form == NameForm::long_form ? long_table : short_table;
  }
  const TableSource& added(NameForm form) const {
    return form == NameForm::long_form ? long_added : short_added;
  }
  const TableSource& words(NameForm form) const {
    return form == NameForm::long_form ? long_words : short_words;
  }
};

// One row per VendorId, in its order; the unrecognised vendor has no table.
const std::array<VendorModelTables, kVendorCount>& vendor_model_tables();

inline constexpr size_t kLongestModelText = 52;

// The lookup stops at the fallback row and at nothing else, so every table
// must hold exactly one and end with it.
template <size_t N>
constexpr bool fallback_row_is_last_and_only(const std::array<ModelEntry, N>& rows) {
  size_t fallbacks = 0;
  for (const ModelEntry& row : rows) {
    fallbacks += row.key == kFallbackKey ? 1 : 0;
  }
  return N > 0 && fallbacks == 1 && rows[N - 1].key == kFallbackKey;
}

// An added table ends nowhere in particular: it has no fallback row, which
// would hide the fallback text of its vendor's table.
template <size_t N>
constexpr bool has_no_fallback_row(const std::array<ModelEntry, N>& rows) {
  for (const ModelEntry& row : rows) {
    if (row.key == kFallbackKey) {
      return false;
    }
  }
  return true;
}

// A key written twice would make its second row unreachable; an exact row
// and an any-stepping row may share a key, two any-stepping rows may not. The
// keys and marks are sorted in a copy, so the check stays cheap for the
// compiler's evaluator.
template <size_t N>
constexpr bool keys_are_distinct(const std::array<ModelEntry, N>& rows) {
  std::array<uint64_t, N> keys{};
  for (size_t i = 0; i < N; ++i) {
    keys[i] = (uint64_t{rows[i].key} << 1) | (rows[i].any_stepping ? 1u : 0u);
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

// An any-stepping row names a die of its table: its key has stepping 0, and
// a row of the table without the mark has the same class, family and model.
template <size_t N>
constexpr bool any_stepping_rows_name_a_die(const std::array<ModelEntry, N>& rows) {
  for (const ModelEntry& row : rows) {
    if (!row.any_stepping) {
      continue;
    }
    if ((row.key & 0xF) != 0) {
      return false;
    }
    bool named = false;
    for (const ModelEntry& other : rows) {
      named = named || (!other.any_stepping && (other.key & ~0xFu) == row.key);
    }
    if (!named) {
      return false;
    }
  }
  return true;
}

// A name-word row names a die at any stepping: its key has stepping 0, it is
// marked any-stepping, and it has words; no other row has words.
template <size_t N>
constexpr bool word_rows_name_dies(const std::array<ModelEntry, N>& rows) {
  for (const ModelEntry& row : rows) {
    if ((row.key & 0xF) != 0 || !row.any_stepping || row.words == nullptr || row.words[0] == '\0') {
      return false;
    }
  }
  return true;
}

// Texts are printable ASCII of 1 to 52 characters. A row left out of a table
// that is declared with its full count has no text and fails here too.
template <size_t N>
constexpr bool texts_are_printable_and_fit(const std::array<ModelEntry, N>& rows) {
  for (const ModelEntry& row : rows) {
    if (row.text == nullptr) {
      return false;
    }
    size_t length = 0;
    for (; row.text[length] != '\0'; ++length) {
      if (row.text[length] < 0x20 || row.text[length] > 0x7E) {
        return false;
      }
    }
    if (length < 1 || length > kLongestModelText) {
      return false;
    }
  }
  return true;
}

}  // namespace tavrik
