// A small JSON writer in the layout of the JSON report: the top-level
// object's members one per line, indented by two blanks, and everything
// inside a member on its line, items separated by ", "; CR LF line ends.
// Strings are processor bytes: quote and backslash escaped, control
// characters and DEL as \u00xx, bytes from 0x80 as the Latin-1 characters
// they stand for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

class JsonWriter {
 public:
  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  // A member's name; its value follows.
  void key(const char* name);

  void string(const char* bytes, size_t length);
  void string(const std::string& text) { string(text.data(), text.size()); }
  void string(const char* text);
  void number(uint64_t value);
  // A number already in JSON's form ("3000.0").
  void number_text(const std::string& text);
  void boolean(bool value);
  void null();

  // A string, or null for nullptr.
  void string_or_null(const char* text);

  const std::string& text() const { return out_; }

 private:
  void before_value();

  struct Level {
    bool first = true;
  };
  std::string out_;
  std::vector<Level> levels_;
  bool after_key_ = false;
};

}  // namespace tavrik
