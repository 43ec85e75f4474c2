// The five report forms and the pieces they share.
#pragma once

#include "core/run_context.h"

namespace tavrik {

void report_standard(RunContext& ctx);   // normal, or verbose with /V
void report_short(RunContext& ctx);      // /S
void report_frequency(RunContext& ctx);  // /F
void report_xml(RunContext& ctx);        // /X
void debug_dump(RunContext& ctx);        // /D

// The XML declaration, the document's start and its head (ident, version,
// copyright), which start-up writes before the CPUID test.
void write_xml_prologue(RunContext& ctx, const char* release_version, const char* maker_notice);

}  // namespace tavrik
