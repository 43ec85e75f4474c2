// The report forms and the pieces they share.
#pragma once

#include "core/run_context.h"

namespace tavrik {

void report_standard(RunContext& ctx);   // normal, or verbose with /V
void report_extended(RunContext& ctx);   // /E: verbose, then the extended facts
void report_short(RunContext& ctx);      // /S
void report_frequency(RunContext& ctx);  // /F
void report_xml(RunContext& ctx);        // /X
void debug_dump(RunContext& ctx);        // /D
void report_json(RunContext& ctx, const char* release_version);        // /J
void report_prometheus(RunContext& ctx, const char* release_version);  // /P
// /A: the leaves of every processor the process may use, with the system's
// answers as replay settings, in the raw dump format that the replay tool
// reads; the first line names the program by `release_version`. Runs on its
// own: no banner, no detection before it. The text is built whole and
// written at once.
void write_all_processor_dump(RunContext& ctx, const char* release_version);

// The XML declaration, the document's start and its head (ident, version,
// copyright), which start-up writes before the CPUID test.
void write_xml_prologue(RunContext& ctx, const char* release_version, const char* maker_notice);

}  // namespace tavrik
