// The XML document between the prologue (written at start-up) and its end.
#include <initializer_list>

#include "core/console.h"
#include "detect/clock.h"
#include "detect/detect.h"
#include "model/model.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

constexpr uint32_t kTscBit = 1u << 4;

bool bit(uint32_t value, unsigned n) {
  return ((value >> n) & 1u) != 0;
}

// The name string is the one text that the processor supplies: the three
// characters that XML reserves in content are written as references, and a
// byte outside printable ASCII (invalid in the declared encoding) as "?".
void write_escaped_name(RunContext& ctx, const NameText& name) {
  size_t run_start = 0;
  for (size_t i = 0; i < name.length; ++i) {
    const auto byte = static_cast<unsigned char>(name.text[i]);
    const char* replacement = nullptr;
    if (byte == '&') {
      replacement = "&amp;";
    } else if (byte == '<') {
      replacement = "&lt;";
    } else if (byte == '>') {
      replacement = "&gt;";
    } else if (byte < 0x20 || byte > 0x7E) {
      replacement = "?";
    }
    if (replacement != nullptr) {
      write_bytes(ctx, name.text + run_start, i - run_start);
      write_text(ctx, replacement);
      run_start = i + 1;
    }
  }
  write_bytes(ctx, name.text + run_start, name.length - run_start);
}

struct FlagElement {
  const char* name;
  bool set;
};

void write_flag_line(RunContext& ctx, std::initializer_list<FlagElement> flags) {
  write_text(ctx, "  ");
  for (const FlagElement& flag : flags) {
    write_text(ctx, "<");
    write_text(ctx, flag.name);
    write_text(ctx, ">");
    write_one_zero(ctx, flag.set);
    write_text(ctx, "</");
    write_text(ctx, flag.name);
    write_text(ctx, ">");
  }
  write_text(ctx, kCrLf);
}

// The virtualization flag of the vendors that have one.
bool vt_flag(const ProcessorState& s) {
  switch (s.vendor) {
    case kVendorIntel:
    case kVendorCentaur:
      return bit(s.leaf1_ecx, 5);
    case kVendorAmd:
      return bit(s.ext1_ecx, 2);
    default:
      return false;
  }
}

}  // namespace

void report_xml(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  refine_product_class(ctx);

  write_text(ctx, "  <cpu_vendor>");
  if (s.vendor != kVendorUnknown) {
    write_text(ctx, vendor_display_name(s, NameForm::long_form));
  }
  write_text(ctx, "</cpu_vendor>\r\n");

  write_text(ctx, "  <cpu_model>");
  write_text(ctx, s.vendor == kVendorUnknown ? "Unknown" : model_text(s, NameForm::long_form));
  write_text(ctx, "</cpu_model>\r\n");

  // The line starts before the measurement; in XML mode a failure is silent.
  write_text(ctx, "  <cpu_speed>");
  uint32_t mhz = 0;
  if ((s.leaf1_edx & kTscBit) != 0 && !ctx.options.has(kCpuidOnly)) {
    measure_clock_speed(ctx);
    if (s.speed_mhz != 0) {
      mhz = whole_mhz(s);
    }
  }
  write_decimal(ctx, mhz);
  write_text(ctx, "</cpu_speed><speed_unit>MHz</speed_unit>\r\n");

  write_text(ctx, "  <cpu_name>");
  write_escaped_name(ctx, processor_name_text(s));
  write_text(ctx, "</cpu_name>\r\n");

  write_text(ctx, "  <cpuid_sign>0x");
  signature_text(ctx);
  write_text(ctx, "</cpuid_sign>\r\n");

  write_text(ctx, "  <physical_cpus>");
  write_decimal(ctx, s.physical_cpus);
  write_text(ctx, "</physical_cpus>\r\n");
  write_text(ctx, "  <cores>");
  write_decimal(ctx, s.cores);
  write_text(ctx, "</cores>\r\n");
  write_text(ctx, "  <threads>");
  write_decimal(ctx, s.threads);
  write_text(ctx, "</threads>\r\n");

  // Every flag on its own, for every processor.
  write_flag_line(ctx, {{"htt", bit(s.htt, 0)},
                        {"xd", bit(s.ext1_edx, 20)},
                        {"_64bit", bit(s.ext1_edx, 29)},
                        {"vt", vt_flag(s)}});
  write_flag_line(ctx, {{"mmx", bit(s.leaf1_edx, 23)},
                        {"_3dnow", bit(s.ext1_edx, 31)},
                        {"sse", bit(s.leaf1_edx, 25)},
                        {"sse2", bit(s.leaf1_edx, 26)},
                        {"sse3", bit(s.leaf1_ecx, 0)}});
  write_flag_line(ctx, {{"ssse3", bit(s.leaf1_ecx, 9)},
                        {"sse41", bit(s.leaf1_ecx, 19)},
                        {"sse42", bit(s.leaf1_ecx, 20)},
                        {"sse4a", bit(s.ext1_ecx, 6)}});
  write_flag_line(ctx, {{"aes", bit(s.leaf1_ecx, 25)},
                        {"avx", bit(s.leaf1_ecx, 28)},
                        {"avx2", bit(s.leaf7_ebx, 5)},
                        {"f16c", bit(s.leaf1_ecx, 29)},
                        {"fma3", bit(s.leaf1_ecx, 12)}});
  write_flag_line(
      ctx,
      {{"fma4", bit(s.ext1_ecx, 16)}, {"xop", bit(s.ext1_ecx, 11)}, {"sha", bit(s.leaf7_ebx, 29)}});

  write_text(ctx, "  <l1>");
  write_l1_text(ctx);
  write_text(ctx, "</l1>\r\n");
  write_text(ctx, "  <l2>");
  write_l2_text(ctx);
  write_text(ctx, "</l2>\r\n");
  write_text(ctx, "  <l3>");
  write_l3_text(ctx);
  write_text(ctx, "</l3>\r\n");
  write_text(ctx, "</tavrik32>\r\n");
}

}  // namespace tavrik
