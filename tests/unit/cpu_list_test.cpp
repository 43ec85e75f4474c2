// The Linux processor-list syntax, both ways.
#include "platform/cpu_list.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(CpuList, ParsesStrictly) {
  const struct {
    const char* text;
    bool ok;
    std::vector<uint32_t> numbers;
  } cases[] = {
      {"0-3,8,10-11", true, {0, 1, 2, 3, 8, 10, 11}},
      {"5\n", true, {5}},
      {"3,1,1-2", true, {1, 2, 3}},
      {"", false, {}},
      {"\n", false, {}},
      {"-1", false, {}},
      {"5-3", false, {}},
      {"1,,2", false, {}},
      {"1, 2", false, {}},
      {"0-", false, {}},
      {"garbage", false, {}},
      {"0-65535", true, {}},  // checked by size below
      {"1234567890", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> numbers;
    EXPECT_EQ(parse_cpu_list(c.text, numbers), c.ok) << c.text;
    if (c.ok && !c.numbers.empty()) {
      EXPECT_EQ(numbers, c.numbers) << c.text;
    }
  }
  std::vector<uint32_t> numbers;
  EXPECT_TRUE(parse_cpu_list("0-65535", numbers));
  EXPECT_EQ(numbers.size(), 65536u);
  EXPECT_FALSE(parse_cpu_list("0-65535", numbers, 4096));
}

TEST(CpuList, FormatsAsLinuxDoes) {
  EXPECT_EQ(format_cpu_list({0, 1, 2, 3, 8, 10, 11}), "0-3,8,10-11");
  EXPECT_EQ(format_cpu_list({12, 13, 14, 15, 16, 17, 18, 19}), "12-19");
  EXPECT_EQ(format_cpu_list({}), "");
  EXPECT_EQ(format_cpu_list({7}), "7");
}

}  // namespace
}  // namespace tavrik
