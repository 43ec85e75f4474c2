// The dump file's encodings: plain bytes, UTF-16 (little- or big-endian)
// with its byte-order mark, UTF-8 with one; the same text in each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"

namespace tavrik {
namespace {

using namespace std::string_literals;

enum class Encoding { utf16le, utf16be, utf8_marked };

// The text's UTF-16 code units as bytes, after their byte-order mark.
std::string utf16(const std::u16string& units, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

// An ASCII text (every dump of the corpus is one) saved in the encoding.
std::string saved_as(const std::string& ascii, Encoding encoding) {
  if (encoding == Encoding::utf8_marked) {
    return "\xEF\xBB\xBF" + ascii;
  }
  const std::u16string units(ascii.begin(), ascii.end());
  return utf16(units, encoding == Encoding::utf16be);
}

const char* name_of(Encoding encoding) {
  switch (encoding) {
    case Encoding::utf16le:
      return "UTF-16LE";
    case Encoding::utf16be:
      return "UTF-16BE";
    case Encoding::utf8_marked:
      return "UTF-8 with BOM";
  }
  return "";
}

// Every dump of the corpus, converted here, replays to the same bytes as the
// dump itself in two forms that walk every leaf the reports read.
TEST(DumpEncodings, EveryRealDumpReplaysTheSameInEachEncoding) {
  const auto files = test::all_dump_files();
  ASSERT_GT(files.size(), 50u);
  for (const std::string& file : files) {
    const std::string plain = test::read_file(test::dumps_dir() / file);
    const CpuidDump dump = test::load_dump(file);
    const MachineFacts facts = default_facts(dump);
    const std::string verbose = test::run_program_on(dump, facts, "/V /C");
    const std::string xml = test::run_program_on(dump, facts, "/X /C");
    for (const Encoding encoding : {Encoding::utf16le, Encoding::utf16be, Encoding::utf8_marked}) {
      CpuidDump copy;
      DumpError error;
      ASSERT_TRUE(parse_cpuid_dump(saved_as(plain, encoding), copy, error))
          << file << " as " << name_of(encoding) << ":" << error.line << ": " << error.message;
      const MachineFacts copy_facts = default_facts(copy);
      EXPECT_EQ(test::run_program_on(copy, copy_facts, "/V /C"), verbose)
          << file << " as " << name_of(encoding);
      EXPECT_EQ(test::run_program_on(copy, copy_facts, "/X /C"), xml)
          << file << " as " << name_of(encoding);
    }
  }
}

const std::string kLeaf0 =
    "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n";

// A character beyond ASCII may stand in a comment, in each encoding; the
// leaves read the same.
TEST(DumpEncodings, CommentsMayHoldAnyCharacter) {
  const std::u16string text = u"# caf\u00E9 \u20AC \U0001F600\r\nCPU 0:\r\n"s +
                              std::u16string(kLeaf0.begin(), kLeaf0.end());
  const std::string utf8 = "# caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nCPU 0:\r\n" + kLeaf0;
  for (const std::string& bytes :
       {utf16(text, false), utf16(text, true), utf8, "\xEF\xBB\xBF" + utf8}) {
    CpuidDump dump;
    DumpError error;
    ASSERT_TRUE(parse_cpuid_dump(bytes, dump, error)) << error.line << ": " << error.message;
    EXPECT_EQ(SimulatedPlatform(dump, MachineFacts{}).cpuid(0, 0).ebx, 0x756E6547u);
  }
}

// What each encoding refuses, with the line it names (0: the whole file).
TEST(DumpEncodings, Refusals) {
  const std::u16string ok = u"CPU 0:\n"s + std::u16string(kLeaf0.begin(), kLeaf0.end());
  const struct {
    const char* what;
    std::string bytes;
    size_t line;
    const char* message;
  } cases[] = {
      {"UTF-16 of an odd length", utf16(ok, false) + "x", 3, "ends in half a character"},
      {"UTF-16BE of an odd length", utf16(u"CPU 0:\n\n"s, true) + "\x00"s, 3,
       "ends in half a character"},
      {"a NUL character in UTF-16", utf16(u"CPU 0:\n  \0\n"s, false), 2, "NUL character"},
      {"a NUL character in UTF-16BE", utf16(u"# \0"s + ok, true), 1, "NUL character"},
      {"an unpaired surrogate", utf16(u"# \xD83D\n"s + ok, false), 1, "unpaired surrogate"},
      {"a low surrogate alone", utf16(u"# \xDE00\n"s + ok, false), 1, "unpaired surrogate"},
      {"a high surrogate at the end", utf16(ok + u"#\xD83D"s, false), 3, "unpaired surrogate"},
      {"beyond ASCII outside a comment", utf16(u"CPU 0:\n \u00A0"s + ok, false), 2,
       "beyond ASCII outside a comment"},
      {"beyond ASCII after a register line",
       "CPU 0:\n" + kLeaf0.substr(0, kLeaf0.size() - 1) + " \xC3\xA9\n", 2,
       "beyond ASCII outside a comment"},
      {"the UTF-16 mark alone", "\xFF\xFE", 0, "no \"CPU N:\" block"},
      {"the UTF-16BE mark alone", "\xFE\xFF", 0, "no \"CPU N:\" block"},
      {"the UTF-8 mark alone", "\xEF\xBB\xBF", 0, "no \"CPU N:\" block"},
      {"two UTF-8 marks",
       "\xEF\xBB\xBF\xEF\xBB\xBF"
       "CPU 0:\n" +
           kLeaf0,
       1, "beyond ASCII"},
      {"a NUL byte in a plain dump", "CPU 0:\n" + kLeaf0 + "#\0\n"s, 3, "NUL byte"},
      {"UTF-16 without its mark", "C\0P\0U\0 \0000\0:\0\n\0"s, 1, "NUL byte"},
      {"a NUL byte after the UTF-8 mark",
       "\xEF\xBB\xBF"
       "CPU 0:\n\0"s,
       2, "NUL byte"},
  };
  for (const auto& c : cases) {
    CpuidDump dump;
    DumpError error;
    EXPECT_FALSE(parse_cpuid_dump(c.bytes, dump, error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what << ": " << error.message;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
  }
}

}  // namespace
}  // namespace tavrik
