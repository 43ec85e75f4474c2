// The name-text search of the refinement rules.
#include <cstddef>

#include "model/model.h"

namespace tavrik {

bool brand_contains(const ProcessorState& state, const char* key) {
  const std::array<char, kNameBytes>& name = state.cpu_name;
  // The name text ends at its first NUL, or after all 48 bytes.
  size_t length = 0;
  while (length < name.size() && name[length] != '\0') {
    ++length;
  }
  size_t key_length = 0;
  while (key[key_length] != '\0') {
    ++key_length;
  }
  if (length == 0 || key_length == 0 || key_length > length) {
    return false;
  }
  for (size_t position = 0; position + key_length <= length; ++position) {
    size_t i = 0;
    while (i < key_length && name[position + i] == key[i]) {
      ++i;
    }
    if (i == key_length) {
      return true;
    }
  }
  return false;
}

}  // namespace tavrik
