// Byte-level text that every floor shares: hexadecimal digits both ways, the
// bytes of CPUID registers read as text, and the UTF-8 form of a character.
// The forms write processor text through the console primitives
// (core/console.h), which build on these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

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

enum class HexCase : uint8_t { upper, lower };

// The digit of the value's low four bits.
constexpr char hex_char(uint64_t value, HexCase letters = HexCase::upper) {
  return (letters == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef")[value & 0xF];
}

// The value's lowest `digits` hexadecimal digits, without a prefix.
inline void append_hex(std::string& out, uint64_t value, int digits,
                       HexCase letters = HexCase::upper) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
    out += hex_char(value >> shift, letters);
  }
}

inline std::string hex_text(uint64_t value, int digits, HexCase letters = HexCase::upper) {
  std::string text;
  append_hex(text, value, digits, letters);
  return text;
}

// Stores a register's four bytes, lowest first, as the vendor, name and
// hypervisor texts hold them.
inline void put_register(char* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

// Twelve bytes of text from three registers, in the order given.
inline std::array<char, 12> register_text(uint32_t first, uint32_t second, uint32_t third) {
  std::array<char, 12> text = {};
  put_register(&text[0], first);
  put_register(&text[4], second);
  put_register(&text[8], third);
  return text;
}

// The vendor text of leaf 0: EBX, EDX, ECX.
inline std::array<char, 12> vendor_text(const CpuidRegs& leaf0) {
  return register_text(leaf0.ebx, leaf0.edx, leaf0.ecx);
}

// The UTF-8 form of a code point. A byte of processor text from 0x80 on is
// the Latin-1 character of that code.
inline void append_utf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace tavrik
