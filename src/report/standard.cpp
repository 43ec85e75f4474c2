// The standard report, normal and verbose.
#include "core/console.h"
#include "detect/clock.h"
#include "detect/detect.h"
#include "model/model.h"
#include "report/report.h"
#include "report/report_pieces.h"

namespace tavrik {

namespace {

constexpr const char* kSignatureLegend =
    "                       |||||+- Stepping or sub-model no.\r\n"
    "                       ||||+- Model: Indicates CPU Model and 486 L1 cache mode\r\n"
    "                       |||+- Family: 4=486, Am5x86, Cx5x86\r\n"
    "                       |||           5=Pentium, Cx6x86, K5/K6, C6, mP6\r\n"
    "                       |||           6=PentiumPro/II/III, CxMII/III, Athlon, C3\r\n"
    "                       |||           F=Pentium4, Athlon64\r\n"
    "                       ||+- Type: 0=Standard, 1=Overdrive, 2=2nd Dual Pentium\r\n"
    "                       |+- Ext. Model: Extends the Base Model to an 8-bit value\r\n"
    "                       +- Ext. Family: Extends the Base Family value\r\n";

constexpr uint32_t kTscBit = 1u << 4;

bool bit(uint32_t value, unsigned n) {
  return ((value >> n) & 1u) != 0;
}

void write_speed_line(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  write_text(ctx, " Internal CPU speed  : ");
  if ((s.leaf1_edx & kTscBit) == 0) {
    write_text(ctx, " Unable to measure; No TSC\r\n");
    return;
  }
  // Measured afresh, even when refinement measured before.
  const bool wrote_line = measure_clock_speed(ctx);
  if (s.speed_mhz == 0) {
    // A failure line ends the line; a silent "no value" leaves it to us.
    if (!wrote_line) {
      write_text(ctx, kCrLf);
    }
    return;
  }
  write_decimal(ctx, s.speed_mhz);
  if (!ctx.options.has(kRegistrySpeed)) {
    write_text(ctx, ".");
    write_decimal(ctx, s.speed_tenths);
  }
  write_text(ctx, " MHz\r\n");
}

void write_feature_lines(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  const uint32_t sign = s.cpuid_sign & 0x0FFF0FFF;
  const uint32_t sign_no_stepping = s.cpuid_sign & 0x0FFF0FF0;
  const bool intel = s.vendor == kVendorIntel;
  const bool amd = s.vendor == kVendorAmd;

  write_text(ctx, " CPU Features        : Floating-Point Unit on chip  : ");
  write_yes_no(ctx, bit(s.leaf1_edx, 0));
  if (sign < 0x6D8) {
    write_text(ctx, "                       Virtual Mode Extensions      : ");
    write_yes_no(ctx, bit(s.leaf1_edx, 1));
  }
  write_text(ctx, "                       Time Stamp Counter           : ");
  write_yes_no(ctx, bit(s.leaf1_edx, 4));
  // The serial number of the Pentium III generation, not on a Celeron or
  // other class 8 and above.
  if (intel && !bit(s.cpuid_sign, 31) && sign_no_stepping >= 0x670 && sign_no_stepping < 0x6E0 &&
      sign_no_stepping != 0x690 && sign_no_stepping != 0x6D0) {
    write_text(ctx, "                       CPU Serial Number Enabled    : ");
    write_yes_no(ctx, bit(s.leaf1_edx, 18));
  }
  if (intel) {
    write_text(ctx, "                       Enhanced SpeedStep Technology: ");
    write_yes_no(ctx, bit(s.leaf1_ecx, 7));
  }
  if (amd && s.max_ext_leaf >= 0x80000007) {
    const CpuidRegs power = ctx.platform.cpuid(0x80000007, 0);
    write_text(ctx, "                       Cool'n'Quiet support         : ");
    write_yes_no(ctx, (power.edx & 0x86) != 0);
  }
  if (sign >= 0x6D8) {
    write_text(ctx, "                       Hyper-Threading Technology   : ");
    write_yes_no(ctx, bit(s.htt, 0));
    write_text(ctx, "                       Execute Disable protection   : ");
    write_yes_no(ctx, bit(s.ext1_edx, 20));
    write_text(ctx, "                       64-bit support               : ");
    write_yes_no(ctx, bit(s.ext1_edx, 29));
    if (intel || amd || s.vendor == kVendorCentaur) {
      write_text(ctx, "                       Virtualization Technology    : ");
      write_yes_no(ctx, amd ? bit(s.ext1_ecx, 2) : bit(s.leaf1_ecx, 5));
    }
  }
}

void write_extension_line(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, " Instr set extensions: ");
  if ((s.leaf1_edx & 0x6800000) == 0) {
    write_text(ctx, "None\r\n");
    return;
  }
  if (bit(s.leaf1_edx, 23)) {
    write_text(ctx, "MMX");
  }
  if (bit(s.ext1_edx, 31)) {
    write_text(ctx, ", 3DNow!");
  }
  if (bit(s.leaf1_edx, 25)) {
    write_text(ctx, ", SSE");
    if (bit(s.leaf1_edx, 26)) {
      write_text(ctx, ", SSE2");
      if (bit(s.leaf1_ecx, 0)) {
        write_text(ctx, ", SSE3");
      }
      if (bit(s.leaf1_ecx, 9)) {
        write_text(ctx, ", SSSE3");
      }
      if (bit(s.leaf1_ecx, 19)) {
        write_text(ctx, ", SSE4.1");
      }
      if (bit(s.leaf1_ecx, 20)) {
        write_text(ctx, ", SSE4.2");
      }
      if (s.vendor == kVendorAmd && bit(s.ext1_ecx, 6)) {
        write_text(ctx, ", SSE4A");
      }
    }
  }
  // The second line only when one of AES, AVX and F16C is there.
  if ((s.leaf1_ecx & 0x32000000) != 0) {
    write_text(ctx, ",\r\n                      ");
    if (bit(s.leaf1_ecx, 25)) {
      write_text(ctx, " AES");
    }
    if (bit(s.leaf1_ecx, 28)) {
      write_text(ctx, ", AVX");
    }
    if (bit(s.leaf7_ebx, 5)) {
      write_text(ctx, ", AVX2");
    }
    if (bit(s.leaf1_ecx, 29)) {
      write_text(ctx, ", F16C");
    }
    if (bit(s.leaf1_ecx, 12)) {
      write_text(ctx, ", FMA3");
    }
    if (bit(s.ext1_ecx, 16)) {
      write_text(ctx, ", FMA4");
    }
    if (bit(s.ext1_ecx, 11)) {
      write_text(ctx, ", XOP");
    }
    if (bit(s.leaf7_ebx, 29)) {
      write_text(ctx, ", SHA");
    }
  }
  write_text(ctx, kCrLf);
}

void write_cache_lines(RunContext& ctx) {
  const ProcessorState& s = ctx.state;
  write_text(ctx, " Size of L1 cache    : ");
  write_l1_text(ctx);
  write_text(ctx, kCrLf);
  write_text(ctx, " Integrated L2 cache : ");
  write_l2_text(ctx);
  write_text(ctx, kCrLf);
  if (s.l2_kb == kCacheNone || s.l2_kb == kCacheUnknown) {
    return;  // no L3 line without a known L2
  }
  if ((s.cpuid_sign & 0x0FFF0FFF) >= 0x6E0) {
    write_text(ctx, " Integrated L3 cache : ");
    write_l3_text(ctx);
    write_text(ctx, kCrLf);
  }
}

}  // namespace

void report_standard(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  // Before the first line: a failed measurement inside refinement writes its
  // line here.
  refine_product_class(ctx);

  write_text(ctx, " CPU Vendor and Model: ");
  write_vendor_and_model(ctx, NameForm::long_form);
  write_text(ctx, kCrLf);

  if (!ctx.options.has(kCpuidOnly)) {
    write_speed_line(ctx);
  }

  write_text(ctx, " System CPU count    : ");
  write_decimal(ctx, s.physical_cpus);
  write_text(ctx, " Physical CPU(s), ");
  write_decimal(ctx, s.cores);
  write_text(ctx, " Core(s) per CPU, ");
  write_decimal(ctx, s.threads);
  write_text(ctx, " Thread(s)\r\n");

  write_text(ctx, " CPU-ID Vendor string: ");
  write_bytes(ctx, s.vendor_string.data(), s.vendor_string.size());
  write_text(ctx, kCrLf);

  const NameText name = processor_name_text(s);
  if (name.present) {
    write_text(ctx, " CPU-ID Name string  : ");
    write_bytes(ctx, name.text, name.length);
    write_text(ctx, kCrLf);
  }

  write_text(ctx, " CPU-ID Signature    : ");
  signature_text(ctx);
  write_text(ctx, kCrLf);

  if (!ctx.options.has(kVerbose)) {
    write_text(ctx, kSignatureLegend);
    return;
  }
  write_feature_lines(ctx);
  write_extension_line(ctx);
  write_cache_lines(ctx);
}

}  // namespace tavrik
