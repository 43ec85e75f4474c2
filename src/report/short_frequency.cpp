// The one-line forms: vendor, short model name and speed (/S), or the speed
// alone (/F). Neither ends its output with a line end.
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

// The speed in whole MHz, or nothing more when the measurement gave no value
// (its failure line, if any, is then the end of the output).
bool write_measured_mhz(const Facts& f, Output& out) {
  write_clock_failure(out, f.speed.outcome);
  if (f.speed.mhz == 0) {
    return false;
  }
  write_decimal(out, f.speed.whole_mhz());
  return true;
}

}  // namespace

void report_short(const Facts& f, Output& out) {
  // A failed measurement inside refinement leaves its line first.
  write_clock_failure(out, f.refinement_clock.outcome);
  write_vendor_and_model(out, f, NameForm::short_form);
  if (f.options.has(kCpuidOnly)) {
    return;
  }
  write_text(out, " ");
  if (!f.has_tsc) {
    write_text(out, "No TSC");
    return;
  }
  if (write_measured_mhz(f, out)) {
    write_text(out, "MHz");
  }
}

void report_frequency(const Facts& f, Output& out) {
  // No refinement, no model, and /C does not stop the measurement here.
  if (!f.has_tsc) {
    write_text(out, "No TSC");
    return;
  }
  write_measured_mhz(f, out);
}

}  // namespace tavrik
