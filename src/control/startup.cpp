#include "control/startup.h"

#include <cstring>

#include "core/console.h"
#include "core/options.h"
#include "detect/detect.h"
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

constexpr const char* kRefusal =
    " ERROR: This CPU is not supported by TAVRIK32. Use TAVRIK instead.\r\n\a";

// CR LF, then the title line (the maker notice ends in column 79, at least
// one space after the version text) and the rule line.
void write_banner(RunContext& ctx) {
  const BuildTexts texts = build_texts();
  write_text(ctx, kCrLf);
  write_text(ctx, " ");
  write_text(ctx, kTitle);
  write_text(ctx, " ");
  write_text(ctx, texts.version);
  const size_t used = 1 + std::strlen(kTitle) + 1 + std::strlen(texts.version);
  const size_t maker = std::strlen(texts.maker_notice);
  size_t gap = 1;
  if (used + maker < kBannerWidth) {
    gap = kBannerWidth - used - maker;
  }
  for (size_t i = 0; i < gap; ++i) {
    write_text(ctx, " ");
  }
  write_text(ctx, texts.maker_notice);
  write_text(ctx, kCrLf);
  char rule[kBannerWidth + 1];
  rule[0] = ' ';
  std::memset(rule + 1, '-', kBannerWidth - 1);
  rule[kBannerWidth] = '\0';
  write_text(ctx, rule);
  write_text(ctx, kCrLf);
}

}  // namespace

void run_program(Platform& platform) {
  ProcessorState state;
  const OptionScan scan = scan_options(platform.option_text());
  RunContext ctx{state, scan.flags, platform};

  if (scan.help) {
    write_banner(ctx);
    write_text(ctx, kHelpText);
    return;
  }
  // --version: one line, the program's name and its whole release version.
  if (scan.version) {
    write_text(ctx, "tavrik32 ");
    write_text(ctx, build_texts().release_version);
    write_text(ctx, kCrLf);
    return;
  }

  const OptionFlags& options = ctx.options;
  // The all-processor dump comes first and stands alone; then JSON and the
  // metrics, then XML, then the one-line forms.

  if (options.has(kAllDump)) {
    write_all_processor_dump(ctx, build_texts().release_version);
    return;
  }
  // The documents for scripts and collectors: no banner, nothing before them.
  if (options.has(kJson) || options.has(kPrometheus)) {
    if (platform.cpuid_supported()) {
      detect_processor(ctx);
    }
    if (options.has(kJson)) {
      report_json(ctx, build_texts().release_version);
    } else {
      report_prometheus(ctx, build_texts().release_version);
    }
    return;
  }
  const bool one_line = options.has(kShortDisplay) || options.has(kFrequencyOnly);
  if (options.has(kXml)) {
    const BuildTexts texts = build_texts();
    write_xml_prologue(ctx, texts.release_version, texts.maker_notice);
  } else if (!one_line) {
    write_banner(ctx);
  }

  if (!platform.cpuid_supported()) {
    if (options.has(kXml)) {
      write_text(ctx, "  <cpuid_sign>0</cpuid_sign>\r\n</tavrik32>\r\n");
    } else if (one_line) {
      write_text(ctx, "No CPUID");
    } else {
      write_text(ctx, kRefusal);
    }
    return;
  }

  detect_processor(ctx);

  if (options.has(kXml)) {
    report_xml(ctx);
  } else if (options.has(kFrequencyOnly)) {
    report_frequency(ctx);
  } else if (options.has(kShortDisplay)) {
    report_short(ctx);
  } else if (options.has(kDebugMode)) {
    debug_dump(ctx);
  } else if (options.has(kExtended)) {
    report_extended(ctx);
  } else {
    report_standard(ctx);
  }
}

}  // namespace tavrik
