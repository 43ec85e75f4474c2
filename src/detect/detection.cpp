// The detection steps in their fixed order, and the second pass that makes
// a machine whose cores differ report the same whatever processor the
// operating system started the program on.
#include "detect/detect.h"

namespace tavrik {

namespace {

void run_detection_steps(RunContext& ctx) {
  probe_os(ctx);
  read_cpuid_snapshot(ctx);
  identify_vendor(ctx);
  detect_l1_cache(ctx);
  detect_l2_cache(ctx);
  detect_l3_cache(ctx);
  count_processors(ctx);
  settle_cache_lines(ctx);
  describe_caches(ctx);
}

}  // namespace

void detect_processor(RunContext& ctx) {
  run_detection_steps(ctx);
  if (!ctx.state.survey.mixed) {
    return;
  }
  // The snapshot and the cache steps read the processor the run started on,
  // which on such a machine may be any kind of core. Detect again from the
  // first processor, as a run started there would: the survey then ends
  // where it always ends, so every later CPUID of the run reads the same
  // processor as well. Where the thread cannot be bound, the first pass
  // stands.
  if (!ctx.platform.bind_thread_to_processor(ctx.state.survey.first_processor)) {
    return;
  }
  ctx.state = ProcessorState{};
  run_detection_steps(ctx);
}

}  // namespace tavrik
