// What the extended, JSON and metrics reports add to the facts of the other
// forms: every CPUID feature flag, XCR0 and the x86-64 level, AVX10, the
// hypervisor and the microcode revision. A report reads them once, after
// detection, on the processor the thread is bound to; the decoders below
// interpret what was read.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "core/feature_flags.h"
#include "core/run_context.h"

namespace tavrik {

// Fills the record's `extended` facts, and reads the record's feature leaves
// again on the processor the thread is bound to.
void read_extended_facts(RunContext& ctx);

// The microcode revision in what the operating system states, by the
// vendor's half of the update-signature register where it states that;
// false where it states nothing usable.
bool microcode_revision_of(const MicrocodeAnswer& answer, VendorId vendor, uint32_t& revision);

// The x86-64 microarchitecture levels, as glibc tells them (get_isa_level):
// each includes the ones below it.
enum class X86Level : uint8_t { none, baseline, v2, v3, v4 };

// The flags each level adds to the one below it (the baseline's: long mode
// and the ones x86-64 always has), in glibc's order.
std::span<const FeatureFlag> level_flags(X86Level level);

// The flags of `level` and the levels below it that the processor lacks.
std::vector<const char*> missing_level_flags(const ProcessorState& state, X86Level level);

// The level the CPUID bits alone give: no long mode, no level.
X86Level processor_level(const ProcessorState& state);
// The level whose register state the operating system has enabled too: v3
// needs OSXSAVE with the SSE and AVX states, v4 the AVX-512 state as well.
X86Level usable_level(const ProcessorState& state);

// "x86-64", "x86-64-v2", "x86-64-v3", "x86-64-v4"; nullptr for none.
const char* level_name(X86Level level);

// A group of XCR0 bits that one instruction-set extension needs enabled.
struct StateGroup {
  const char* name;       // as the extended report writes it
  const char* json_name;  // as the JSON report writes it
  uint64_t bits;          // enabled when all of them are set
};

// The groups in the order the reports list them.
std::span<const StateGroup> state_groups();

bool state_enabled(const ExtendedFacts& facts, const StateGroup& group);

// Whether XCR0 enables every bit of `bits` (false without XCR0).
bool state_bits_enabled(const ExtendedFacts& facts, uint64_t bits);

// The vector and matrix extensions as the summary groups them, a constant
// grouping of the feature-flag table: a group's members are listed where
// the processor has them and XCR0 enables the group's state.
struct VectorMember {
  FeatureFlag flag;
  const char* name;  // as the summary lists it within its group ("VNNI")
};
struct VectorGroup {
  const char* name;  // "AVX-512"; a group of one unlisted member is its name
  uint64_t state;    // the XCR0 bits its members need
  std::span<const VectorMember> members;
  bool listed;  // the members stand in parentheses after the name
  bool avx10;   // written with AVX10's version and widest vector ("AVX10.1/512")
};
std::span<const VectorGroup> vector_groups();

// The extensions a scheduler picks hosts by, from SSE4.2 to AMX and APX:
// the metrics' fixed list.
std::span<const FeatureFlag> isa_extensions();

// Whether a flag's instructions are usable, as glibc counts a feature
// usable: the processor has the flag, and XCR0 enables the state they need
// (the SSE and AVX state for the VEX-encoded extensions, AVX and its kin;
// the AVX-512 state too for AVX-512 and AVX10; the tile state for AMX; the
// APX state for APX; none for every other flag).
bool flag_usable(const ProcessorState& state, const FeatureFlag& flag);

// AVX10, where leaf 7 subleaf 1 EDX bit 19 says the processor has it: the
// version of leaf 0x24 EBX bits 0-7 and the vector lengths of bits 16-18.
struct Avx10 {
  bool present = false;
  uint32_t version = 0;
  std::array<uint32_t, 3> vector_bits = {};  // 128, 256, 512: those it has
  uint32_t vector_lengths = 0;
};
Avx10 avx10_of(const ProcessorState& state);

}  // namespace tavrik
