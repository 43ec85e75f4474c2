// The report forms: each writes the facts record, and none asks the
// platform or runs a detection step.
#pragma once

#include <string>

#include "core/console.h"
#include "facts/difference.h"
#include "facts/facts.h"

namespace tavrik {

void report_standard(const Facts& facts, Output& out);   // normal, or verbose with /V
void report_extended(const Facts& facts, Output& out);   // /E: verbose, then the extended facts
void report_short(const Facts& facts, Output& out);      // /S
void report_frequency(const Facts& facts, Output& out);  // /F
void report_xml(const Facts& facts, Output& out);        // /X
void debug_dump(const Facts& facts, Output& out);        // /D
void report_json(const Facts& facts, Output& out, const char* release_version);        // /J
void report_prometheus(const Facts& facts, Output& out, const char* release_version);  // /P
// --require: a line per item, "yes" or "no" and why.
void report_requirements(const Facts& facts, Output& out);

// tavrik32-replay --diff: the two machines' facts and what differs, the
// files named as given.
void report_difference(const Facts& first, const Facts& second, const MachineDifference& d,
                       const std::string& first_name, const std::string& second_name, Output& out);

// /A: the leaves of every processor the process may use, with the system's
// answers as replay settings, in the raw dump format that the replay tool
// reads; the first line names the program by `release_version`. The text is
// built whole and written at once.
void write_all_processor_dump(const Facts& facts, Output& out, const char* release_version);

// The XML declaration, the document's start and its head (ident, version,
// copyright), which start-up writes before the CPUID test.
void write_xml_prologue(Output& out, const char* release_version, const char* maker_notice);

}  // namespace tavrik
