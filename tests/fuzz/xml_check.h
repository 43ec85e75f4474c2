// A strict well-formedness check for the XML documents tavrik32 writes:
// a declaration, one root element, elements without attributes, text of
// printable ASCII with only the three predefined entities it uses.
#pragma once

#include <string>
#include <vector>

namespace tavrik::fuzz {

inline bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Returns an empty string when the document is well formed, else the fault.
inline std::string xml_fault(const std::string& doc) {
  const std::string decl = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  if (doc.compare(0, decl.size(), decl) != 0) {
    return "no XML declaration";
  }
  std::vector<std::string> open;
  bool root_seen = false;
  for (size_t i = decl.size(); i < doc.size();) {
    const char c = doc[i];
    if (c == '<') {
      const size_t end = doc.find('>', i);
      if (end == std::string::npos) {
        return "unterminated tag";
      }
      const bool closing = doc[i + 1] == '/';
      const std::string name = doc.substr(i + (closing ? 2 : 1), end - i - (closing ? 2 : 1));
      if (name.empty()) {
        return "empty tag name";
      }
      for (char n : name) {
        if (!is_name_char(n)) {
          return "bad tag name <" + name + ">";
        }
      }
      if (closing) {
        if (open.empty() || open.back() != name) {
          return "mismatched </" + name + ">";
        }
        open.pop_back();
      } else {
        if (open.empty() && root_seen) {
          return "second root element";
        }
        root_seen = true;
        open.push_back(name);
      }
      i = end + 1;
    } else if (c == '&') {
      bool ok = false;
      for (const char* entity : {"&amp;", "&lt;", "&gt;"}) {
        if (doc.compare(i, std::string(entity).size(), entity) == 0) {
          i += std::string(entity).size();
          ok = true;
          break;
        }
      }
      if (!ok) {
        return "bare &";
      }
    } else if (c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E && c != '>')) {
      if (open.empty() && c != '\r' && c != '\n' && c != ' ') {
        return "text outside the root";
      }
      ++i;
    } else {
      return "byte outside printable ASCII";
    }
  }
  if (!root_seen || !open.empty()) {
    return "unclosed element";
  }
  return "";
}

}  // namespace tavrik::fuzz
