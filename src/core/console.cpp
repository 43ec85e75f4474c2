#include "core/console.h"

#include <cstring>

namespace tavrik {

void write_text(RunContext& ctx, const char* text) {
  const size_t length = std::strlen(text);
  if (length != 0) {
    ctx.platform.write_stdout(text, length);
  }
}

void write_bytes(RunContext& ctx, const char* data, size_t length) {
  if (length != 0) {
    ctx.platform.write_stdout(data, length);
  }
}

void write_decimal(RunContext& ctx, uint64_t value) {
  // Twenty digits and a NUL: the largest 64-bit value has twenty digits.
  char scratch[21];
  char* end = scratch + sizeof scratch - 1;
  char* digit = end;
  *end = '\0';
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  write_text(ctx, digit);
}

static char hex_char(uint32_t value) {
  const uint32_t nibble = value & 0xF;
  return static_cast<char>(nibble < 10 ? 0x30 + nibble : 0x37 + nibble);
}

void write_hex_digit(RunContext& ctx, uint32_t value) {
  const char text[2] = {hex_char(value), '\0'};
  write_text(ctx, text);
}

void write_hex_word(RunContext& ctx, uint16_t value) {
  const char text[5] = {hex_char(value >> 12u), hex_char(value >> 8u), hex_char(value >> 4u),
                        hex_char(value), '\0'};
  write_text(ctx, text);
}

void write_hex_dword(RunContext& ctx, uint32_t value) {
  write_hex_word(ctx, static_cast<uint16_t>(value >> 16));
  write_hex_word(ctx, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace tavrik
