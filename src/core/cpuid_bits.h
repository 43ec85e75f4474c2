// The CPUID feature bits that the program reads, each named once: the
// register of the record that holds it and its bit number.
#pragma once

#include <cstdint>

#include "core/processor_state.h"
#include "platform/text_bytes.h"

namespace tavrik {

// The feature registers that the CPUID snapshot keeps in the record.
enum class FeatureRegister : uint8_t {
  leaf1_edx,
  leaf1_ecx,
  ext1_edx,  // leaf 0x80000001
  ext1_ecx,
  leaf7_ebx,  // leaf 7, subleaf 0
};

struct FeatureBit {
  FeatureRegister reg;
  uint8_t bit;
};

constexpr uint32_t feature_register(const ProcessorState& s, FeatureRegister reg) {
  switch (reg) {
    case FeatureRegister::leaf1_edx:
      return s.leaf1_edx;
    case FeatureRegister::leaf1_ecx:
      return s.leaf1_ecx;
    case FeatureRegister::ext1_edx:
      return s.ext1_edx;
    case FeatureRegister::ext1_ecx:
      return s.ext1_ecx;
    case FeatureRegister::leaf7_ebx:
      return s.leaf7_ebx;
  }
  return 0;
}

constexpr uint32_t feature_mask(FeatureBit feature) {
  return 1u << feature.bit;
}

constexpr bool has_feature(const ProcessorState& s, FeatureBit feature) {
  return (feature_register(s, feature.reg) & feature_mask(feature)) != 0;
}

namespace cpuid {

// Leaf 1 EDX.
inline constexpr FeatureBit kFpu{FeatureRegister::leaf1_edx, 0};
inline constexpr FeatureBit kVme{FeatureRegister::leaf1_edx, 1};
inline constexpr FeatureBit kTsc{FeatureRegister::leaf1_edx, 4};
inline constexpr FeatureBit kSerialNumber{FeatureRegister::leaf1_edx, 18};
inline constexpr FeatureBit kMmx{FeatureRegister::leaf1_edx, 23};
inline constexpr FeatureBit kSse{FeatureRegister::leaf1_edx, 25};
inline constexpr FeatureBit kSse2{FeatureRegister::leaf1_edx, 26};
inline constexpr FeatureBit kHtt{FeatureRegister::leaf1_edx, 28};

// Leaf 1 ECX.
inline constexpr FeatureBit kSse3{FeatureRegister::leaf1_ecx, 0};
inline constexpr FeatureBit kVmx{FeatureRegister::leaf1_ecx, 5};
inline constexpr FeatureBit kEist{FeatureRegister::leaf1_ecx, 7};
inline constexpr FeatureBit kSsse3{FeatureRegister::leaf1_ecx, 9};
inline constexpr FeatureBit kFma3{FeatureRegister::leaf1_ecx, 12};
inline constexpr FeatureBit kSse41{FeatureRegister::leaf1_ecx, 19};
inline constexpr FeatureBit kSse42{FeatureRegister::leaf1_ecx, 20};
inline constexpr FeatureBit kAes{FeatureRegister::leaf1_ecx, 25};
inline constexpr FeatureBit kAvx{FeatureRegister::leaf1_ecx, 28};
inline constexpr FeatureBit kF16c{FeatureRegister::leaf1_ecx, 29};
inline constexpr FeatureBit kHypervisor{FeatureRegister::leaf1_ecx, 31};  // leaf 0x40000000 on

// Leaf 0x80000001 EDX.
inline constexpr FeatureBit kMpCapable{FeatureRegister::ext1_edx, 19};
inline constexpr FeatureBit kExecuteDisable{FeatureRegister::ext1_edx, 20};
inline constexpr FeatureBit kLongMode{FeatureRegister::ext1_edx, 29};
inline constexpr FeatureBit k3dNow{FeatureRegister::ext1_edx, 31};

// Leaf 0x80000001 ECX.
inline constexpr FeatureBit kSvm{FeatureRegister::ext1_ecx, 2};
inline constexpr FeatureBit kSse4a{FeatureRegister::ext1_ecx, 6};
inline constexpr FeatureBit kTopologyExtensions{FeatureRegister::ext1_ecx, 22};  // leaf 0x8000001D
inline constexpr FeatureBit kXop{FeatureRegister::ext1_ecx, 11};
inline constexpr FeatureBit kFma4{FeatureRegister::ext1_ecx, 16};

// Leaf 7 EBX.
inline constexpr FeatureBit kAvx2{FeatureRegister::leaf7_ebx, 5};
inline constexpr FeatureBit kSha{FeatureRegister::leaf7_ebx, 29};

// Leaf 0x80000007 EDX (not kept in the record; read where it is needed):
// frequency-ID control, voltage-ID control and hardware P-state control.
inline constexpr uint32_t kPowerFidControl = 1u << 1;
inline constexpr uint32_t kPowerVidControl = 1u << 2;
inline constexpr uint32_t kPowerHardwarePstate = 1u << 7;

}  // namespace cpuid

}  // namespace tavrik
