// The Linux layer: the online processors (the kernel's list where it is
// well formed and holds the processors the process may run on, else glibc's
// count where it is believable, else the affinity set), and the clock the
// kernel states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/linux_platform.h"

namespace tavrik {
namespace {

std::vector<uint32_t> first_four() {
  return {0, 1, 2, 3};
}
std::vector<uint32_t> two_and_five() {
  return {2, 5};
}
std::vector<uint32_t> none() {
  return {};
}

std::vector<uint32_t> range(uint32_t count) {
  std::vector<uint32_t> numbers(count);
  for (uint32_t i = 0; i < count; ++i) {
    numbers[i] = i;
  }
  return numbers;
}

TEST(LinuxLayer, OnlineListCountOrAffinity) {
  const struct {
    const char* what;
    const char* list;  // nullptr: the file cannot be read
    long count;        // sysconf(_SC_NPROCESSORS_ONLN)
    long configured;   // sysconf(_SC_NPROCESSORS_CONF)
    std::vector<uint32_t> (*allowed)();
    std::vector<uint32_t> online;
  } cases[] = {
      {"the kernel's list", "0-7\n", 8, 8, first_four, range(8)},
      {"a list with gaps", "0-3,8,10-11\n", 7, 12, first_four, {0, 1, 2, 3, 8, 10, 11}},
      {"no list: the count", nullptr, 6, 8, first_four, range(6)},
      {"a negative number: the count", "-1\n", 6, 8, first_four, range(6)},
      {"an empty list", "", 6, 8, first_four, range(6)},
      {"garbage", "garbage\n", 6, 8, first_four, range(6)},
      {"a reversed range", "5-3\n", 6, 8, first_four, range(6)},
      {"more than a kernel has", "0-65535\n", 6, 8, first_four, range(6)},
      {"a list without the processors the process runs on", "0-1\n", 6, 8, first_four, range(6)},
      {"the list of a process on 2 and 5", "0-7\n", 8, 8, two_and_five, range(8)},
      {"a list without 5", "0-3\n", 8, 8, two_and_five, range(8)},
      {"no configured count", "x", 6, -1, first_four, range(6)},
      // glibc reads the same list: a malformed one may give it anything,
      // which is no count below the affinity set or above the processors
      // configured.
      {"a count below the affinity set", "-1\n", 1, 8, first_four, first_four()},
      {"a count of 0", "", 0, 8, two_and_five, two_and_five()},
      {"a count above the configured ones", "5-3\n", 32, 15, first_four, first_four()},
      {"a count of more than a kernel has", "0-65535\n", 65536, -1, first_four, first_four()},
      {"no count", nullptr, -1, 8, two_and_five, two_and_five()},
      {"nothing at all: the processor the program is on", "x", -1, -1, none, {0}},
  };
  for (const auto& c : cases) {
    const std::string text = c.list == nullptr ? "" : c.list;
    EXPECT_EQ(
        online_processors(c.list == nullptr ? nullptr : &text, c.count, c.configured, c.allowed),
        c.online)
        << c.what;
  }
}

// The rate the kernel states for the time-stamp counter, else processor 0's
// "cpu MHz" with its decimals, as this machine's files hold them.
TEST(LinuxLayer, StatedClockOfThisMachine) {
  StatedClock expected;
  std::ifstream tsc("/sys/devices/system/cpu/cpu0/tsc_freq_khz");
  uint64_t khz = 0;
  if (tsc >> khz && khz != 0) {
    expected = {StatedRate::tsc_rate, khz};
  } else {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && !line.empty()) {
      double mhz = 0;
      if (line.rfind("cpu MHz", 0) == 0 &&
          std::sscanf(line.c_str() + line.find(':') + 1, "%lf", &mhz) == 1) {
        expected = {StatedRate::cpu_mhz, static_cast<uint64_t>(std::floor(mhz * 1000 + 0.5))};
        break;
      }
    }
  }
  char name[] = "tavrik32";
  char* argv[] = {name, nullptr};
  LinuxPlatform platform(1, argv);
  const StatedClock stated = platform.stated_clock();
  EXPECT_EQ(stated.from, expected.from);
  EXPECT_EQ(stated.khz, expected.khz);
}

}  // namespace
}  // namespace tavrik
