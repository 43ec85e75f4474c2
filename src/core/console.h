// Console output primitives. Every byte tavrik32 prints goes through these
// into an output sink; the console's sink hands each piece to the platform
// at once (no buffering), and none adds a line end: callers write CR LF
// themselves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace tavrik {

inline constexpr const char* kCrLf = "\r\n";

// Where a run's output goes.
class Output {
 public:
  virtual ~Output() = default;
  virtual void write(const char* data, size_t length) = 0;
};

// Standard output, through the platform. The first write that fails ends
// the output: nothing after it is written.
class ConsoleOutput final : public Output {
 public:
  explicit ConsoleOutput(Platform& platform) : platform_(platform) {}
  void write(const char* data, size_t length) override {
    if (status_.result == WriteResult::written) {
      status_ = platform_.write_stdout(data, length);
    }
  }
  // Whether a write has failed (or found the output closed) so far.
  bool failed() const { return status_.result != WriteResult::written; }
  // Writes what the platform still keeps, and says what became of the
  // whole output.
  WriteStatus finish() {
    if (status_.result == WriteResult::written) {
      status_ = platform_.flush_stdout();
    }
    return status_;
  }

 private:
  Platform& platform_;
  WriteStatus status_;
};

// The bytes of a NUL-terminated text, up to (not including) the NUL.
void write_text(Output& out, const char* text);
// Exactly `length` bytes (for fixed-width fields such as the vendor text).
void write_bytes(Output& out, const char* data, size_t length);
// Unsigned decimal, no leading zeros; 0 gives "0".
void write_decimal(Output& out, uint64_t value);
// One upper-case hexadecimal digit of the low 4 bits.
void write_hex_digit(Output& out, uint32_t value);
// Exactly four upper-case hexadecimal digits.
void write_hex_word(Output& out, uint16_t value);
// Exactly eight upper-case hexadecimal digits (two words).
void write_hex_dword(Output& out, uint32_t value);

}  // namespace tavrik
