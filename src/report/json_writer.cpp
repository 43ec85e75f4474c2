#include "report/json_writer.h"

#include <cstdio>
#include <cstring>

#include "core/console.h"

namespace tavrik {

void JsonWriter::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!levels_.empty()) {
    out_ += levels_.back().first ? "" : ", ";
    levels_.back().first = false;
  }
}

void JsonWriter::begin_object() {
  before_value();
  out_ += levels_.empty() ? "{\r\n" : "{";
  levels_.push_back({});
}

void JsonWriter::end_object() {
  levels_.pop_back();
  out_ += levels_.empty() ? "\r\n}\r\n" : "}";
}

void JsonWriter::begin_array() {
  before_value();
  out_ += '[';
  levels_.push_back({});
}

void JsonWriter::end_array() {
  levels_.pop_back();
  out_ += ']';
}

void JsonWriter::key(const char* name) {
  Level& level = levels_.back();
  if (levels_.size() == 1) {
    // A top-level member: a line of its own.
    out_ += level.first ? "  " : ",\r\n  ";
  } else {
    out_ += level.first ? "" : ", ";
  }
  level.first = false;
  out_ += '"';
  out_ += name;
  out_ += "\": ";
  after_key_ = true;
}

void JsonWriter::string(const char* text, size_t length) {
  before_value();
  out_ += '"';
  for (size_t i = 0; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '"' || byte == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(byte);
    } else if (byte < 0x20 || byte == 0x7F) {
      char escape[7];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(byte));
      out_ += escape;
    } else {
      append_text_byte_utf8(out_, byte);
    }
  }
  out_ += '"';
}

void JsonWriter::string(const char* text) {
  string(text, std::strlen(text));
}

void JsonWriter::string_or_null(const char* text) {
  if (text == nullptr) {
    null();
  } else {
    string(text);
  }
}

void JsonWriter::number(uint64_t value) {
  number_text(std::to_string(value));
}

void JsonWriter::number_text(const std::string& text) {
  before_value();
  out_ += text;
}

void JsonWriter::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonWriter::null() {
  before_value();
  out_ += "null";
}

}  // namespace tavrik
