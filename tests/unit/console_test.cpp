#include "core/console.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tavrik
