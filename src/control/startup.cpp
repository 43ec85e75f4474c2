#include "control/startup.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/options.h"
#include "facts/facts.h"
#include "report/report.h"

namespace tavrik {

namespace {

constexpr const char* kTitle = "CPU Identification utility";
constexpr size_t kBannerWidth = 79;

constexpr const char* kHelpText =
    " This utility determines the type of CPU in a PC, running Win95 or later.\r\n"
    " It supplies info on Vendor, Model, CPU Name, internal speed, CPU features,\r\n"
    " instruction set extensions, internal cache sizes, and number of CPU's.\r\n"
    " Syntax: TAVRIK32 <options>\r\n"
    "         Valid options are:\r\n"
    "         no option: Normal mode for CPU Identification\r\n"
    "          /C      : CPUID mode. Safe detection mode, info from CPUID only\r\n"
    "          /D      : Debug mode, dumps relevant CPUID levels in Hex\r\n"
    "          /F      : Display of CPU Frequency value only\r\n"
    "          /R      : Display of CPU Frequency value from the Registry\r\n"
    "          /S      : Short display, CPU Type and Speed only\r\n"
    "          /V      : Verbose mode, displays more CPU details\r\n"
    "          /X      : XML mode, displays the CPU details in XML format\r\n"
    "          /A      : All-CPU dump, raw CPUID levels of every CPU for replay\r\n"
    "          /J      : JSON mode, displays the CPU details in JSON format\r\n"
    "          /E      : Extended mode, verbose plus ISA level and CPUID flags\r\n"
    "          /P      : Prometheus mode, metrics for a textfile collector\r\n"
    "          /? or /H: Displays this help text.\r\n"
    " Example: TAVRIK32 /S /C - Short display of CPU type only, no MHz.\r\n";

// The block that --help writes after the help text: the long options, two
// to a line, then the whole-argument options that end the run.
void write_long_option_help(Output& out) {
  write_text(out, "         Long options, whole arguments:\r\n");
  const std::span<const LongOption> options = long_options();
  for (size_t i = 0; i < options.size(); ++i) {
    std::string entry = options[i].name;
    entry.resize(16, ' ');
    entry += std::string(": /") + option_letter(options[i].bit);
    if (i % 2 == 0) {
      write_text(out, "          ");
      entry.resize(i + 1 < options.size() ? 26 : entry.size(), ' ');
    }
    write_text(out, entry.c_str());
    if (i % 2 == 1 || i + 1 == options.size()) {
      write_text(out, kCrLf);
    }
  }
  write_text(out,
             "          --help          : Displays this help text and the long options.\r\n"
             "          --version       : Displays the program's name and version.\r\n"
             "          --require=ITEM[,ITEM...]\r\n");
  // The text of --require, its words wrapped within 79 columns after the
  // colon's column; the profiles come from their table.
  std::string text =
      "Checks each ITEM, a line each. Exit code 0 when every one is met, 1 when one "
      "is not, 2 for an unknown ITEM. ITEM: x86-64, x86-64-v2, x86-64-v3, x86-64-v4, a flag "
      "as /E lists it (avx2, sse4_2), or a profile:";
  const std::span<const Profile> rows = profiles();
  for (size_t i = 0; i < rows.size(); ++i) {
    text += std::string(" ") + rows[i].name + (i + 1 < rows.size() ? "," : ".");
  }
  std::string line = std::string(26, ' ') + ":";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    end = end == std::string::npos ? text.size() : end;
    const std::string word = text.substr(start, end - start);
    if (line.size() + 1 + word.size() > 79) {
      write_text(out, (line + kCrLf).c_str());
      line = std::string(27, ' ');
    }
    line += " " + word;
    start = end + 1;
  }
  write_text(out, (line + kCrLf).c_str());
}

constexpr const char* kRefusal =
    " ERROR: This CPU is not supported by TAVRIK32. Use TAVRIK instead.\r\n\a";

// CR LF, then the title line (the maker notice ends in column 79, at least
// one space after the version text) and the rule line.
void write_banner(Output& out) {
  const BuildTexts texts = build_texts();
  write_text(out, kCrLf);
  write_text(out, " ");
  write_text(out, kTitle);
  write_text(out, " ");
  write_text(out, texts.version);
  const size_t used = 1 + std::strlen(kTitle) + 1 + std::strlen(texts.version);
  const size_t maker = std::strlen(texts.maker_notice);
  size_t gap = 1;
  if (used + maker < kBannerWidth) {
    gap = kBannerWidth - used - maker;
  }
  for (size_t i = 0; i < gap; ++i) {
    write_text(out, " ");
  }
  write_text(out, texts.maker_notice);
  write_text(out, kCrLf);
  char rule[kBannerWidth + 1];
  rule[0] = ' ';
  std::memset(rule + 1, '-', kBannerWidth - 1);
  rule[kBannerWidth] = '\0';
  write_text(out, rule);
  write_text(out, kCrLf);
}

// Writes the form's report of the facts.
void render(const Facts& facts, Output& out) {
  switch (facts.form) {
    case ReportForm::all_dump:
      write_all_processor_dump(facts, out, build_texts().release_version);
      break;
    case ReportForm::xml:
      report_xml(facts, out);
      break;
    case ReportForm::frequency:
      report_frequency(facts, out);
      break;
    case ReportForm::short_line:
      report_short(facts, out);
      break;
    case ReportForm::debug:
      debug_dump(facts, out);
      break;
    case ReportForm::extended:
      report_extended(facts, out);
      break;
    case ReportForm::standard:
      report_standard(facts, out);
      break;
    case ReportForm::json:
      report_json(facts, out, build_texts().release_version);
      break;
    case ReportForm::metrics:
      report_prometheus(facts, out, build_texts().release_version);
      break;
    case ReportForm::requirements:
      report_requirements(facts, out);
      break;
  }
}

// The exit codes of --require.
constexpr int kEveryItemMet = 0;
constexpr int kAnItemNotMet = 1;
constexpr int kBadRequirementList = 2;

// --require=LIST: each item checked, a line each; an unknown, empty or
// blank item gives one message on standard error and nothing on standard
// output.
int check_requirements(RunContext& ctx, const std::string& list, Output& out) {
  std::vector<RequirementItem> items;
  std::string message;
  if (!parse_requirements(list, items, message)) {
    ConsoleOutput errors(ctx.platform, ConsoleOutput::Stream::standard_error);
    write_text(errors, "tavrik32: ");
    write_text(errors, message.c_str());
    write_text(errors, kCrLf);
    return kBadRequirementList;
  }
  const Facts facts = gather_requirement_facts(ctx, items);
  render(facts, out);
  const bool all_met = std::all_of(facts.requirements.begin(), facts.requirements.end(),
                                   [](const RequirementResult& r) { return r.met; });
  return all_met ? kEveryItemMet : kAnItemNotMet;
}

// The run up to its last byte of output, and its own exit code; a failed
// write ends it early.
int run(Platform& platform, ConsoleOutput& out) {
  ProcessorState state;
  const OptionScan scan = scan_options(platform.option_text());
  RunContext ctx{state, scan.flags, platform};

  if (scan.help) {
    write_banner(out);
    write_text(out, kHelpText);
    if (scan.long_help) {
      write_long_option_help(out);
    }
    return 0;
  }
  // --version: one line, the program's name and its whole release version.
  if (scan.version) {
    write_text(out, "tavrik32 ");
    write_text(out, build_texts().release_version);
    write_text(out, kCrLf);
    return 0;
  }
  if (scan.require) {
    return check_requirements(ctx, scan.require_list, out);
  }

  // The all-processor dump comes first and stands alone; then JSON and the
  // metrics, then XML, then the one-line forms.
  const ReportForm form = report_form(ctx.options);
  // The documents for scripts, collectors and the replay: no banner,
  // nothing before them; they describe a processor without CPUID too.
  if (form == ReportForm::all_dump || form == ReportForm::json || form == ReportForm::metrics) {
    render(gather_facts(ctx, form), out);
    return 0;
  }
  const bool one_line = form == ReportForm::short_line || form == ReportForm::frequency;
  if (form == ReportForm::xml) {
    const BuildTexts texts = build_texts();
    write_xml_prologue(out, texts.release_version, texts.maker_notice);
  } else if (!one_line) {
    write_banner(out);
  }
  if (out.failed()) {
    return 0;
  }

  if (!platform.cpuid_supported()) {
    if (form == ReportForm::xml) {
      write_text(out, "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
    } else if (one_line) {
      write_text(out, "No CPUID");
    } else {
      write_text(out, kRefusal);
    }
    return 0;
  }
  render(gather_facts(ctx, form), out);
  return 0;
}

}  // namespace

int run_program(Platform& platform) {
  ConsoleOutput out(platform);
  const int code = run(platform, out);
  const WriteStatus status = out.finish();
  if (status.result == WriteResult::written) {
    return code;
  }
  // A closed output, or a reader that has gone (head), is told nothing.
  if (status.result == WriteResult::failed) {
    ConsoleOutput errors(platform, ConsoleOutput::Stream::standard_error);
    write_text(errors, "tavrik32: cannot write to standard output: ");
    write_text(errors, platform.error_text(status.error));
    write_text(errors, kCrLf);
  }
  return kExitOutputLost;
}

}  // namespace tavrik
