// The leaf-2 descriptor tables of the cache steps: each byte with the size
// it names, and the type, ways and line size the maker's manual gives for
// it (Intel SDM Vol. 2A, the CPUID leaf-2 descriptor table; the sectored
// and trace-cache rows from its editions of the Pentium 4 and Pentium M
// years). The steps read the sizes; the per-cache detail reads the rest.
#pragma once

#include "detect/cache_walks.h"

namespace tavrik {

namespace descriptor_rows {

using enum CacheType;

// Level-1 data and instruction caches, and the trace caches (0x70-0x73),
// whose thousands of micro-operations count as KB; a trace cache has no
// line size.
// clang-format off
inline constexpr DescriptorSize kL1Descriptors[] = {
    {0x06, 8, instruction, 4, 32},
    {0x08, 16, instruction, 4, 32},
    {0x09, 32, instruction, 4, 64},
    {0x0A, 8, data, 2, 32},
    {0x0C, 16, data, 4, 32},
    {0x0D, 16, data, 4, 64},
    {0x0E, 24, data, 6, 64},
    {0x2C, 32, data, 8, 64},
    {0x30, 32, instruction, 8, 64},
    {0x60, 16, data, 8, 64},
    {0x66, 8, data, 4, 64},
    {0x67, 16, data, 4, 64},
    {0x68, 32, data, 4, 64},
    {0x70, 12, trace, 8, 0},
    {0x71, 16, trace, 8, 0},
    {0x72, 32, trace, 8, 0},
    {0x73, 64, trace, 8, 0},
};

// Level-2 descriptors outside the nibble rule. 0x49 is handled apart: it
// names the L2 only below family 0xF.
inline constexpr DescriptorSize kL2Descriptors[] = {
    {0x21, 256, unified, 8, 64},
    {0x39, 128, unified, 4, 64},
    {0x3A, 192, unified, 6, 64},
    {0x3B, 128, unified, 2, 64},
    {0x3C, 256, unified, 4, 64},
    {0x3D, 384, unified, 6, 64},
    {0x3E, 512, unified, 4, 64},
    {0x48, 3072, unified, 12, 64},
    {0x4E, 6144, unified, 24, 64},
    {0x78, 1024, unified, 4, 64},
    {0x79, 128, unified, 8, 64},
    {0x7A, 256, unified, 8, 64},
    {0x7B, 512, unified, 8, 64},
    {0x7C, 1024, unified, 8, 64},
    {0x7D, 2048, unified, 8, 64},
    {0x7F, 512, unified, 2, 64},
    {0x86, 512, unified, 4, 64},
    {0x87, 1024, unified, 8, 64},
};

// The bytes that the nibble rule gives Intel processors (in the lowest byte
// of a register); the descriptor-only rule reads them in any byte position.
inline constexpr DescriptorSize kL2NibbleDescriptors[] = {
    {0x41, 128, unified, 4, 32},
    {0x42, 256, unified, 4, 32},
    {0x43, 512, unified, 4, 32},
    {0x44, 1024, unified, 4, 32},
    {0x45, 2048, unified, 4, 32},
    {0x82, 256, unified, 8, 32},
    {0x83, 512, unified, 8, 32},
    {0x84, 1024, unified, 8, 32},
    {0x85, 2048, unified, 8, 32},
};

// Level-3 descriptors; here 0x49 counts for every signature.
inline constexpr DescriptorSize kL3Descriptors[] = {
    {0x22, 512, unified, 4, 64},
    {0x23, 1024, unified, 8, 64},
    {0x25, 2048, unified, 8, 64},
    {0x29, 4096, unified, 8, 64},
    {0x46, 4096, unified, 4, 64},
    {0x47, 8192, unified, 8, 64},
    {0x49, 4096, unified, 16, 64},
    {0x4A, 6144, unified, 12, 64},
    {0x4B, 8192, unified, 16, 64},
    {0x4C, 12288, unified, 12, 64},
    {0x4D, 16384, unified, 16, 64},
    {0xD0, 512, unified, 4, 64},
    {0xD1, 1024, unified, 4, 64},
    {0xD2, 2048, unified, 4, 64},
    {0xD6, 1024, unified, 8, 64},
    {0xD7, 2048, unified, 8, 64},
    {0xD8, 4096, unified, 8, 64},
    {0xDC, 1536, unified, 12, 64},
    {0xDD, 3072, unified, 12, 64},
    {0xDE, 6144, unified, 12, 64},
    {0xE2, 2048, unified, 16, 64},
    {0xE3, 4096, unified, 16, 64},
    {0xE4, 8192, unified, 16, 64},
    {0xEA, 12288, unified, 24, 64},
    {0xEB, 18432, unified, 24, 64},
    {0xEC, 24576, unified, 24, 64},
};
// clang-format on

// 0x49: 4 MB, 16-way, 64-byte lines; an L2 below family 0xF, the L3 of the
// Xeon MP of family 0xF model 6.
inline constexpr uint8_t kDescriptor49 = 0x49;
inline constexpr DescriptorSize kL2Descriptor49{kDescriptor49, 4096, unified, 16, 64};

}  // namespace descriptor_rows

}  // namespace tavrik
