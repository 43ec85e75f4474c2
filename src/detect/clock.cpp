// Clock measurement (not yet built: no value).
#include "detect/clock.h"

namespace tavrik {

bool measure_clock_speed(RunContext& ctx) {
  ctx.state.speed_mhz = 0;
  return false;
}

}  // namespace tavrik
