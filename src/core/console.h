// Console output primitives. Every byte tavrik32 prints goes through these
// into an output sink; the console's sink hands each piece to the platform
// at once (no buffering), and none adds a line end: callers write CR LF
// themselves, which the console's sink writes as the host system writes a
// line end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace tavrik {

inline constexpr const char* kCrLf = "\r\n";

// Where a run's output goes.
class Output {
 public:
  virtual ~Output() = default;
  virtual void write(const char* data, size_t length) = 0;
};

// Linux's line ends for a stream written in pieces: every CR LF becomes LF,
// also where a CR ends one piece and its LF begins the next (such a CR waits
// for the next piece, or for the end of the stream).
class LfLineEnds {
 public:
  // The piece as it is to be written.
  std::string convert(const char* data, size_t length);
  // What still waits at the end of the stream: a CR, or nothing.
  std::string finish();

 private:
  bool cr_waiting_ = false;
};

// Standard output or standard error, through the platform, with the host
// system's line ends: on Windows the bytes as they are; on Linux every CR
// LF becomes LF. The first write to standard output that fails ends the
// output: nothing after it is written.
class ConsoleOutput final : public Output {
 public:
  enum class Stream : uint8_t { standard_output, standard_error };
  explicit ConsoleOutput(Platform& platform, Stream stream = Stream::standard_output);
  // Writes a CR that still waits, where finish() did not.
  ~ConsoleOutput() override;
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  void write(const char* data, size_t length) override;
  // Whether a write has failed (or found the output closed) so far.
  bool failed() const { return status_.result != WriteResult::written; }
  // Writes a CR that still waits and what the platform still keeps, and
  // says what became of the whole output (standard error: always written).
  WriteStatus finish();

 private:
  void forward(const char* data, size_t length);

  Platform& platform_;
  Stream stream_;
  bool lf_line_ends_;
  LfLineEnds converter_;
  WriteStatus status_;
  bool finished_ = false;
};

// A text in memory, written with LF line ends: the replay tool's own
// reports.
class LfTextOutput final : public Output {
 public:
  void write(const char* data, size_t length) override {
    text_ += converter_.convert(data, length);
  }
  // The whole text, a waiting CR included.
  std::string text() { return text_ + converter_.finish(); }

 private:
  std::string text_;
  LfLineEnds converter_;
};

// A byte that would drive a terminal rather than show: a control character
// (below 0x20) or DEL (0x7F). A byte from 0x80 on is a character of the
// console's code page.
constexpr bool is_control_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The bytes with each control byte as "?": a text from the processor or a
// dump (a name string, a setting's word) as a terminal may be given it.
inline std::string shown_text(const char* data, size_t length) {
  std::string text(data, length);
  for (char& c : text) {
    c = is_control_byte(c) ? '?' : c;
  }
  return text;
}

inline std::string shown_text(const std::string& text) {
  return shown_text(text.data(), text.size());
}

// The bytes of processor text (the vendor, name and hypervisor strings, the
// service-pack text), each control byte as "?", so that a crafted dump can
// neither drive the terminal nor forge a line. No line end.
void write_shown_bytes(Output& out, const char* data, size_t length);

// A byte of processor text as the documents (JSON, the metrics) write it:
// from 0x80 on it is the Latin-1 character of that code, in UTF-8.
void append_text_byte_utf8(std::string& out, unsigned char byte);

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
