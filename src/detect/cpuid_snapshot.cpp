// The CPUID snapshot: the general leaves that later steps interpret.
#include <cstring>

#include "detect/detect.h"
#include "platform/text_bytes.h"

namespace tavrik {

void read_cpuid_snapshot(RunContext& ctx) {
  ProcessorState& s = ctx.state;
  Platform& p = ctx.platform;

  const CpuidRegs leaf0 = p.cpuid(0, 0);
  s.max_std_leaf = leaf0.eax;
  s.vendor_string = vendor_text(leaf0);

  // Leaf 1 is read whatever leaf 0 reported. ECX, EBX and the brand index
  // are kept only from family 6 model 7 on: older processors return
  // undefined values there.
  const CpuidRegs leaf1 = p.cpuid(1, 0);
  s.cpuid_sign = leaf1.eax;
  s.leaf1().edx = leaf1.edx;
  if (masked_signature(leaf1.eax) >= 0x670) {
    s.leaf1().ecx = leaf1.ecx;
    s.leaf1().ebx = leaf1.ebx;
    s.brand_index = static_cast<uint8_t>(leaf1.ebx & 0xFF);
  }

  const CpuidRegs ext0 = p.cpuid(0x80000000, 0);
  if (ext0.eax < 0x80000001) {
    return;
  }
  s.max_ext_leaf = ext0.eax;

  s.ext1() = p.cpuid(0x80000001, 0);

  if (s.max_ext_leaf < 0x80000004) {
    return;
  }
  for (uint32_t i = 0; i < 3; ++i) {
    const CpuidRegs name = p.cpuid(0x80000002 + i, 0);
    char* out = &s.cpu_name[16 * i];
    put_register(out, name.eax);
    put_register(out + 4, name.ebx);
    put_register(out + 8, name.ecx);
    put_register(out + 12, name.edx);
  }

  if (s.max_std_leaf >= 7) {
    s.leaf7() = p.cpuid(7, 0);
  }

  // Read on every processor that gets here, whatever its vendor.
  const CpuidRegs centaur = p.cpuid(0xC0000000, 0);
  if (centaur.eax >= 0xC0000000) {
    s.max_centaur_leaf = centaur.eax;
  }
}

}  // namespace tavrik
