// The processor-core records of GetLogicalProcessorInformationEx, for the
// backends that make them themselves (Linux and the simulated machine).
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace tavrik {

// Writes `cores` RelationProcessorCore records as 64-bit Windows lays them
// out: GroupCount 1, and Flags 1 when `smt` (more than one logical processor
// per core). False, with `length` set to the size needed (at most
// 0xFFFFFFFF), when the buffer of `length` bytes is too small.
inline bool write_core_records(uint64_t cores, bool smt, uint8_t* buffer, uint32_t& length) {
  const uint64_t needed = uint64_t{kCoreRecordSize} * cores;
  if (needed > length) {
    length = static_cast<uint32_t>(needed > 0xFFFFFFFFu ? 0xFFFFFFFFu : needed);
    return false;
  }
  std::memset(buffer, 0, static_cast<size_t>(needed));
  for (uint64_t i = 0; i < cores; ++i) {
    uint8_t* record = buffer + uint64_t{kCoreRecordSize} * i;
    record[0] = 0;  // RelationProcessorCore
    record[4] = static_cast<uint8_t>(kCoreRecordSize);
    record[8] = smt ? 1 : 0;  // Flags: more than one logical processor
    record[30] = 1;           // GroupCount
  }
  length = static_cast<uint32_t>(needed);
  return true;
}

}  // namespace tavrik
