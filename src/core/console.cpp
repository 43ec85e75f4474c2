#include "core/console.h"

#include <cstring>
#include <string>

#include "platform/text_bytes.h"

namespace tavrik {

std::string LfLineEnds::convert(const char* data, size_t length) {
  std::string piece;
  if (length == 0) {
    return piece;  // a CR that waits goes on waiting
  }
  piece.reserve(length + 1);
  if (cr_waiting_) {
    cr_waiting_ = false;
    if (data[0] != '\n') {
      piece += '\r';  // a CR alone stays
    }
  }
  for (size_t i = 0; i < length; ++i) {
    if (data[i] == '\r') {
      if (i + 1 == length) {
        cr_waiting_ = true;
        break;
      }
      if (data[i + 1] == '\n') {
        continue;  // the CR of a CR LF
      }
    }
    piece += data[i];
  }
  return piece;
}

std::string LfLineEnds::finish() {
  const bool waiting = cr_waiting_;
  cr_waiting_ = false;
  return waiting ? "\r" : "";
}

ConsoleOutput::ConsoleOutput(Platform& platform, Stream stream)
    : platform_(platform),
      stream_(stream),
      lf_line_ends_(platform.os_family() == OsFamily::linux_build) {}

ConsoleOutput::~ConsoleOutput() {
  if (!finished_) {
    const std::string rest = converter_.finish();
    forward(rest.data(), rest.size());
  }
}

void ConsoleOutput::forward(const char* data, size_t length) {
  if (length == 0) {
    return;
  }
  if (stream_ == Stream::standard_error) {
    platform_.write_stderr(data, length);
  } else if (status_.result == WriteResult::written) {
    status_ = platform_.write_stdout(data, length);
  }
}

void ConsoleOutput::write(const char* data, size_t length) {
  if (!lf_line_ends_) {
    forward(data, length);
    return;
  }
  const std::string piece = converter_.convert(data, length);
  forward(piece.data(), piece.size());
}

WriteStatus ConsoleOutput::finish() {
  finished_ = true;
  const std::string rest = converter_.finish();
  forward(rest.data(), rest.size());
  if (stream_ == Stream::standard_output && status_.result == WriteResult::written) {
    status_ = platform_.flush_stdout();
  }
  return status_;
}

void write_shown_bytes(Output& out, const char* data, size_t length) {
  const std::string text = shown_text(data, length);
  write_bytes(out, text.data(), text.size());
}

void append_text_byte_utf8(std::string& out, unsigned char byte) {
  append_utf8(out, byte);
}

void write_text(Output& out, const char* text) {
  write_bytes(out, text, std::strlen(text));
}

void write_bytes(Output& out, const char* data, size_t length) {
  if (length != 0) {
    out.write(data, length);
  }
}

void write_decimal(Output& out, uint64_t value) {
  // Twenty digits and a NUL: the largest 64-bit value has twenty digits.
  char scratch[21];
  char* end = scratch + sizeof scratch - 1;
  char* digit = end;
  *end = '\0';
  do {
    *--digit = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  write_text(out, digit);
}

void write_hex_digit(Output& out, uint32_t value) {
  const char text[2] = {hex_char(value), '\0'};
  write_text(out, text);
}

void write_hex_word(Output& out, uint16_t value) {
  const char text[5] = {hex_char(value >> 12u), hex_char(value >> 8u), hex_char(value >> 4u),
                        hex_char(value), '\0'};
  write_text(out, text);
}

void write_hex_dword(Output& out, uint32_t value) {
  write_hex_word(out, static_cast<uint16_t>(value >> 16));
  write_hex_word(out, static_cast<uint16_t>(value & 0xFFFF));
}

}  // namespace tavrik
