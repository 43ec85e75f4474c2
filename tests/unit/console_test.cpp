#include "core/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine.h"

namespace tavrik {
namespace {

using test::Machine;

TEST(Console, NumberWriters) {
  Machine m({});
  Output& ctx = m.out;
  write_decimal(ctx, 0);
  write_text(ctx, "|");
  write_decimal(ctx, 4294967295u);
  write_text(ctx, "|");
  write_decimal(ctx, 1000);
  write_text(ctx, "|");
  write_hex_digit(ctx, 0x1A);  // only the low 4 bits count
  write_hex_digit(ctx, 9);
  write_text(ctx, "|");
  write_hex_word(ctx, 0x00AF);
  write_hex_word(ctx, 0);
  write_text(ctx, "|");
  write_hex_dword(ctx, 0x80000004);
  write_hex_dword(ctx, 0x00000670);
  write_text(ctx, "");
  EXPECT_EQ(m.platform.output(), "0|4294967295|1000|A9|00AF0000|8000000400000670");
}

TEST(Console, BytesAreWrittenUnchanged) {
  Machine m({});
  write_text(m.out, "a\r\nb\n\a");
  write_bytes(m.out, "x\0y", 3);
  EXPECT_EQ(m.platform.output(), std::string("a\r\nb\n\ax\0y", 9));
}

// The Linux build's line ends: every CR LF becomes LF, also where a CR ends
// one piece and its LF begins the next; a CR alone stays, at the end too.
TEST(Console, LinuxLineEnds) {
  const struct {
    const char* what;
    std::vector<std::string> pieces;
    std::string written;
  } cases[] = {
      {"line ends in one piece", {"a\r\nb\r\n"}, "a\nb\n"},
      {"CR and LF in two pieces", {"a\r", "\nb"}, "a\nb"},
      {"CR, empty piece, LF", {"a\r", "", "\n"}, "a\n"},
      {"a CR alone stays", {"a\rb", "\r", "c"}, "a\rb\rc"},
      {"CR CR LF", {"\r\r\n"}, "\r\n"},
      {"a CR at the very end", {"a\r"}, "a\r"},
      {"LF alone", {"\n\a"}, "\n\a"},
  };
  for (const auto& c : cases) {
    MachineFacts facts;
    facts.system = OsFamily::linux_build;
    SimulatedPlatform platform({}, facts);
    {
      ConsoleOutput out(platform);
      for (const std::string& piece : c.pieces) {
        out.write(piece.data(), piece.size());
      }
    }
    EXPECT_EQ(platform.output(), c.written) << c.what;
  }
  // Standard error the same way; the Windows program's bytes unchanged.
  MachineFacts linux_facts;
  linux_facts.system = OsFamily::linux_build;
  SimulatedPlatform linux_platform({}, linux_facts);
  SimulatedPlatform windows_platform({}, {});
  {
    ConsoleOutput linux_errors(linux_platform, ConsoleOutput::Stream::standard_error);
    ConsoleOutput windows_errors(windows_platform, ConsoleOutput::Stream::standard_error);
    write_text(linux_errors, "e\r\n");
    write_text(windows_errors, "e\r\n");
  }
  EXPECT_EQ(linux_platform.error_output(), "e\n");
  EXPECT_EQ(linux_platform.output(), "");
  EXPECT_EQ(windows_platform.error_output(), "e\r\n");
}

}  // namespace
}  // namespace tavrik
