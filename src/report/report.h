// The five report forms and the pieces they share.
#pragma once

#include "core/run_context.h"

namespace tavrik {

void report_standard(RunContext& ctx);   // normal, or verbose with /V
void report_short(RunContext& ctx);      // /S
void report_frequency(RunContext& ctx);  // /F
void report_xml(RunContext& ctx);        // /X
void debug_dump(RunContext& ctx);        // /D

}  // namespace tavrik
