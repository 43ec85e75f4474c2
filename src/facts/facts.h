// The facts record: one description of the machine that every report form
// writes. Gathering it runs detection and the steps the form needs after it
// (refinement, the clock, the extended facts, the debug dump's levels), in
// the form's own order, and settles every value a form prints; the forms
// then only write it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/processor_state.h"
#include "core/run_context.h"
#include "detect/clock.h"
#include "detect/collectors.h"
#include "detect/extended_facts.h"
#include "facts/report_features.h"
#include "facts/requirements.h"
#include "model/microarchitecture.h"

namespace tavrik {

// The form a run writes, first match of the options wins: /A, /J, /P, /X,
// /F, /S, /D, /E, else the standard report (normal, or verbose with /V).
enum class ReportForm : uint8_t {
  all_dump,
  requirements,  // --require: the checks of the list's items
  standard,
  extended,
  short_line,
  frequency,
  xml,
  json,
  metrics,
  debug,
};

// The form of the command line's options.
ReportForm report_form(OptionFlags options);

// One clock measurement: what happened and the value it gave.
struct ClockFacts {
  bool measured = false;  // the measurement ran
  ClockOutcome outcome;
  uint16_t mhz = 0;  // 0: no value
  uint16_t tenths = 0;
  // The value in whole MHz, rounded by the tenths digit (halves up), in 32
  // bits so that 65535.5 MHz gives 65536.
  uint32_t whole_mhz() const { return uint32_t{mhz} + (tenths >= 5 ? 1u : 0u); }
};

// The decoded signature: the family with the extended family above base
// 0xF, the model with the extended model in families 6 and 0xF.
struct SignatureFacts {
  std::string digits;  // six upper-case hexadecimal digits: bits 20-23, 16-19, 0-15
  uint32_t type = 0;
  uint32_t family = 0;
  uint32_t model = 0;
  uint32_t stepping = 0;
  uint32_t product_class = 0;  // bits 28-31, as refinement left them
};

// A kind of core as the forms name it: "uniform" on a machine of one kind.
struct KindFacts {
  CoreKind kind = CoreKind::performance;
  const char* label = "";
  uint32_t cores = 0;
  uint32_t threads = 0;
  // Its logical processors as the operating system numbers them, where the
  // survey named them all: in Linux's list syntax ("0-11"), on Windows
  // group-relative with "G:" before the numbers of group G above 0; and its
  // group-0 affinity mask in hexadecimal (for start /affinity). Empty where
  // not known.
  std::string cpus;
  std::string mask;
};

// A core design the machine has, as the microarchitecture lines print it.
struct DesignFacts {
  CoreKind kind = CoreKind::performance;
  const char* label = "";  // "uniform" for a machine of one design
  CoreDesign design;
};

// One row of the report features: its flag, and whether the verbose
// report's feature line and the instruction-set extensions show it.
struct FeatureFacts {
  bool set = false;
  bool line = false;
  bool extension = false;
};

struct Facts {
  ReportForm form = ReportForm::standard;
  OptionFlags options;
  // The processor has CPUID; without it nothing below was gathered.
  bool has_cpuid = false;

  // The steps that ran after detection, in the form's order.
  struct Steps {
    bool refinement = false;
    bool speed = false;       // the speed line's measurement
    bool power_leaf = false;  // leaf 0x80000007 for the Cool'n'Quiet line
    bool extended = false;    // the extended facts
    bool debug = false;       // the debug dump's levels
  } ran;

  // The all-processor dump (/A), which runs no detection: every processor's
  // leaves and the system's answers, and where its clock comes from.
  AllProcessorDump all_dump;

  // Refinement's measurement (two Intel signatures need one): its failure
  // line stands before the first report line, except in XML, JSON and /P.
  ClockFacts refinement_clock;
  // The time-stamp counter is present (leaf 1 EDX bit 4).
  bool has_tsc = false;
  // The speed line's measurement, made afresh within the run's budget.
  ClockFacts speed;
  // The speed as the standard report and JSON write it: MHz with its tenth,
  // or whole MHz under /R; empty without a value.
  std::string speed_text;
  uint64_t speed_hertz = 0;  // 0 without a value

  // --- identification ---
  bool recognised = false;                            // a row names the vendor
  std::string vendor_long;                            // written before the long model text
  std::string vendor_short;                           // ... before the short one
  std::string vendor_name;                            // the long name without its trailing blank
  std::array<char, kVendorBytes> vendor_string = {};  // leaf 0's text
  std::string model_long;
  std::string model_short;
  bool name_present = false;  // a name text, which may be empty
  std::string name;
  SignatureFacts signature;

  // --- counts and the survey ---
  uint32_t packages = 1;
  uint32_t cores = 1;
  uint32_t threads = 1;
  uint32_t surveyed = 0;          // the processors the survey visited (read CPUID on)
  uint32_t surveyed_from_os = 0;  // the processors it named from the OS's records
  bool survey_complete = false;
  std::vector<KindFacts> core_kinds;  // none after an incomplete survey

  // --- caches ---
  CacheLine l1;
  CacheLine l2;
  CacheLine l3;
  bool l3_shown = false;  // the verbose report writes an L3 line
  // Every cache by level, type, kind and size (the extended forms).
  std::vector<CacheDetail> cache_detail;

  // --- the report features ---
  std::array<FeatureFacts, kReportFeatureCount> features = {};
  bool extensions_any = false;          // MMX, SSE or SSE2: the line is not "None"
  bool extensions_second_line = false;  // AES, AVX or F16C open a second line

  // --- the microarchitecture ---
  const Microarchitecture* microarchitecture = nullptr;  // nullptr: the table lacks it
  std::vector<DesignFacts> designs;

  // --- the extended facts ---
  std::string microcode;  // "0x" and eight digits; empty where the OS states none
  bool has_hypervisor = false;
  std::string hypervisor;  // the signature, trailing NULs removed
  Virtualization virtualization;
  Frequencies frequencies;  // leaf 0x16's per core kind, else the OS's
  X86Level level = X86Level::none;
  X86Level processor_level = X86Level::none;
  bool has_xcr0 = false;
  std::string xcr0;  // "0x" and sixteen digits
  std::vector<const StateGroup*> os_state;
  Avx10 avx10;
  std::vector<const char*> flags;  // the set flags, in the table's order
  // The vector and matrix extensions whose state XCR0 enables: each group
  // with its members the processor has; whether the processor has more,
  // whose state is off; the member flags listed, in the groups' order.
  struct VectorGroupFacts {
    const VectorGroup* group = nullptr;
    std::vector<const char*> members;
  };
  std::vector<VectorGroupFacts> vector_groups;
  bool vector_state_off = false;
  std::vector<const char*> vector_flags;
  // The metrics' fixed list: each extension, and whether it is usable (the
  // processor has it and XCR0 enables what it needs).
  std::vector<std::pair<const char*, bool>> isa_extensions;

  // Every profile of the table, checked where the extended facts were read.
  std::vector<RequirementResult> profiles;

  // --- --require: each item of the list, checked ---
  std::vector<RequirementResult> requirements;

  // --- the debug dump ---
  struct Debug {
    DebugDump dump;
    bool kernel_version = false;  // the Linux build names the kernel's release
    bool wow64 = false;
    bool group_line = false;  // Windows 7 and later under WOW64
    uint16_t group_count = 1;
    std::vector<uint8_t> apic_ids;  // the survey's, in visiting order
  } debug;
};

// Runs detection (where the processor has CPUID: start-up tests it for
// every form but JSON and /P, which test it here) and then the form's
// steps, and settles the facts the form writes. The all-processor dump
// runs its collector alone.
Facts gather_facts(RunContext& ctx, ReportForm form);

// The form's steps on a record that detection has filled, and the facts.
Facts gather_form_facts(RunContext& ctx, ReportForm form);

// --require: detection and the extended facts where the processor has
// CPUID, then each item checked; without CPUID no item is met.
Facts gather_requirement_facts(RunContext& ctx, const std::vector<RequirementItem>& items);

// The core designs the machine has: those of the kinds a complete survey
// counted (a machine of one kind: its kind's design, else the performance
// one), or every kind of the row after an incomplete survey.
std::vector<DesignFacts> printed_designs(const std::vector<KindFacts>& kinds,
                                         const Microarchitecture& row);

// A kind of core as the forms name it: "performance", "efficient",
// "low-power efficient".
const char* core_kind_name(CoreKind kind);

// The kind of a cache or a frequency as the forms name it: its kind's
// name, or "uniform" where it has none (a machine of one kind, a cache that
// cores of several kinds share).
const char* kind_label(const std::optional<CoreKind>& kind);

// The role under a hypervisor as JSON and /P name it: "guest", "root", or
// nullptr where it is not known.
const char* virtual_role_name(VirtualRole role);

// A confidential guest as JSON and /P name it: "tdx", "vbs", "snp", or
// nullptr for none; and as the extended report names it ("TDX guest").
const char* confidential_name(ConfidentialGuest guest);
const char* confidential_text(ConfidentialGuest guest);

// "data", "instruction", "unified", "trace".
const char* cache_type_name(CacheType type);

}  // namespace tavrik
