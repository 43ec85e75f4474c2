// Processor numbers in the list syntax of Linux ("0-3,8,10-11"): the
// syntax of sysfs (online, shared_cpu_list, the hybrid kinds' cpus), of
// taskset -c and of the replay tool's settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrik {

// Parses a list: items separated by commas, each a number or a range
// "first-last" with first <= last, numbers decimal without sign; one line
// end at the end is allowed. False for anything else (an empty text, a
// blank, a reversed range, a number of more than 9 digits, an item past
// `limit`); on success `numbers` holds every processor once, ascending.
bool parse_cpu_list(const std::string& text, std::vector<uint32_t>& numbers,
                    uint32_t limit = 1u << 20);

// The list of ascending numbers in that syntax, each run of two or more as
// a range, as Linux writes it: {0, 1, 2, 3, 8, 10, 11} gives "0-3,8,10-11".
std::string format_cpu_list(const std::vector<uint32_t>& numbers);

}  // namespace tavrik
