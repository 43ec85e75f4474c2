// The one-line forms: vendor, short model name and speed (/S), or the speed
// alone (/F). Neither ends its output with a line end.
#include "core/console.h"
#include "detect/clock.h"
#include "model/model.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// The speed in whole MHz, or nothing more when the measurement gave no value
// (its failure line, if any, is then the end of the output).
bool write_measured_mhz(RunContext& ctx) {
  write_clock_failure(ctx, measure_clock_speed(ctx));
  if (ctx.state.speed_mhz == 0) {
    return false;
  }
  write_decimal(ctx, whole_mhz(ctx.state));
  return true;
}

}  // namespace

void report_short(RunContext& ctx) {
  // A failed measurement inside refinement leaves its line first.
  write_clock_failure(ctx, refine_product_class(ctx));
  write_vendor_and_model(ctx, NameForm::short_form);
  if (ctx.options.has(kCpuidOnly)) {
    return;
  }
  write_text(ctx, " ");
  if (!has_flag(ctx.state, flag::kTsc)) {
    write_text(ctx, "No TSC");
    return;
  }
  if (write_measured_mhz(ctx)) {
    write_text(ctx, "MHz");
  }
}

void report_frequency(RunContext& ctx) {
  // No refinement, no model, and /C does not stop the measurement here.
  if (!has_flag(ctx.state, flag::kTsc)) {
    write_text(ctx, "No TSC");
    return;
  }
  write_measured_mhz(ctx);
}

}  // namespace tavrik
