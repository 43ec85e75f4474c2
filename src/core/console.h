// Console output primitives. Every byte tavrik32 prints goes through these;
// each hands its bytes to the platform at once (no buffering), and none adds
// a line end: callers write CR LF themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/run_context.h"

namespace tavrik {

inline constexpr const char* kCrLf = "\r\n";

// The bytes of a NUL-terminated text, up to (not including) the NUL.
void write_text(RunContext& ctx, const char* text);
// Exactly `length` bytes (for fixed-width fields such as the vendor text).
void write_bytes(RunContext& ctx, const char* data, size_t length);
// Unsigned decimal, no leading zeros; 0 gives "0".
void write_decimal(RunContext& ctx, uint64_t value);
// One upper-case hexadecimal digit of the low 4 bits.
void write_hex_digit(RunContext& ctx, uint32_t value);
// Exactly four upper-case hexadecimal digits.
void write_hex_word(RunContext& ctx, uint16_t value);
// Exactly eight upper-case hexadecimal digits (two words).
void write_hex_dword(RunContext& ctx, uint32_t value);

}  // namespace tavrik
