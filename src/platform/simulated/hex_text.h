// Hexadecimal numbers in the texts of the simulated machine: the CPUID dump
// and the replay tool's settings.
#pragma once

#include <cstdint>

namespace tavrik {

// The value of one hexadecimal digit, either case; -1 for any other
// character.
constexpr int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Reads the hexadecimal digits at `p` (no prefix) and leaves `p` after them.
// False when there is none, or more than `max_digits`.
inline bool read_hex_digits(const char*& p, int max_digits, uint64_t& value) {
  value = 0;
  int digits = 0;
  for (int d = hex_digit(*p); d >= 0; d = hex_digit(*++p)) {
    if (++digits > max_digits) {
      return false;
    }
    value = (value << 4) | static_cast<uint64_t>(d);
  }
  return digits > 0;
}

}  // namespace tavrik
