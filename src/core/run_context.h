// The context of one run: the record it fills, the options it was started
// with and the platform it runs on. Every detection step and report takes it
// by reference, so that a test can run many fresh machines in one process.
#pragma once

#include "core/options.h"
#include "core/processor_state.h"
#include "platform/platform.h"

namespace tavrik {

struct RunContext {
  ProcessorState& state;
  OptionFlags options;
  Platform& platform;
};

}  // namespace tavrik
