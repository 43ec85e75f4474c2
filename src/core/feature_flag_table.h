// The feature-flag table: one row per CPUID feature bit of the leaves below,
// named as the Linux kernel names it. The one place a feature bit is
// written: the program's own tests of a bit name its row (feature_flags.h).
//
//
// Names follow arch/x86/include/asm/cpufeatures.h of Linux 6.19, the newest
// release whose header could be read: the whole header of Linux 6.12.122
// (the 6.12 long-term series), read from Debian's
// linux-headers-6.12.122+deb12-common (its Makefile: VERSION 6, PATCHLEVEL
// 12, SUBLEVEL 122) and checked against the 6.12.y copy in the
// AOSC-Tracking/linux repository, and the header's changes merged since, up
// to 6.19-rc1, as the linux-kernel archives carry them (the tools/ copy of
// the header synced for 6.19-rc1, and the merged patches of 6.15 and 6.16).
// Rows the kernel has named since 6.12 say the release in a comment; where
// the kernel's name differs from the one this table gave before,
// kFlagAliases keeps the old name. The
// header's rule: a bit is shown in /proc/cpuinfo only when its comment begins
// with a quoted string, and the string is the name shown. A row's name is, in
// this order of preference:
// - cpuinfo: the name /proc/cpuinfo shows (pni, lahf_lm, sse4_1, sha_ni, ...);
// - kernel_macro: for a bit the kernel defines but does not show, its
//   X86_FEATURE_ name in lower case (osxsave, amd_stibp, spec_ctrl, ...);
// - vendor_manual: for a bit the kernel does not define, the maker's mnemonic
//   in lower case, '-' written '_': Intel's SDM Vol. 2A CPUID table, where
//   that gives none the field names of the SDM's CPUID chapter (Vol. 1,
//   ch. 21), and for the newest bits Intel's ISA extensions, APX and FRED
//   references; AMD's APM Vol. 3 appendix E (rev. 3.35 to 3.37), and for
//   STC and StreamPerfMon the older AMD manuals that defined them.
// Bits the kernel sets in its scattered or synthetic words (3, 7, 11, 21)
// from one of these leaves take the kernel's name (see scattered.c and amd.c
// in arch/x86/kernel/cpu): hw_pstate, cpb, proc_feedback, fast_cppc and
// mba (0x80000007 EDX, 0x80000008 EBX), rrsba_ctrl and bhi_ctrl (7.2 EDX),
// acc_power and rapl (0x80000007 EDX bits 12 and 14). From 0x80000007 EDX
// bit 8 (invariant TSC) the kernel sets both constant_tsc and nonstop_tsc;
// the row takes nonstop_tsc, the one that comes from this bit alone.
//
// A name stands once in the table. Where two bits would share one, both
// take the maker's prefix, as the kernel's AMD_/INTEL_ macros do:
// amd_prefetchi and intel_prefetchi; AMD's FSRS, FSRC and TM become
// amd_fsrs, amd_fsrc and amd_tm beside the kernel's fsrs, fsrc and tm.
//
// Order: the kernel's feature words (0, 1, 4, 5, 6, 9, 10, 12 to 20), then the
// registers the kernel has no word for; within a register bits go up.
// 0x80000001 EDX leaves out AMD's copies of leaf-1 EDX bits (0-9, 12-17, 23,
// 24). Reserved bits get no row, nor multi-bit fields (7.0 ECX 17-21). Bits a
// maker once defined and withdrew keep their row where the manual named them
// (PCOMMIT, STC, StreamPerfMon); 6 EAX bit 24 and 0x8000000A EDX bit 9, which
// old manuals described without a name and today's mark reserved, have none.
// Left out until their mnemonic is read in the maker's manual: 7.1 EDX bit
// 22, 0x80000007 EBX bit 4, 0x8000000A EDX bit 8, 0x8000001F EAX bits 20, 22,
// 26 and 31, 0x80000021 EAX bits 4, 12, 22 and 23.
#pragma once

#include "core/feature_flag_types.h"

namespace tavrik {

namespace flag_rows {

using enum CpuidRegister;
using enum FlagNaming;

// The leaves the rows read, ascending.
inline constexpr FlagLeaf kFlagLeaves[] = {
    {1, 0},          {6, 0},          {7, 0},          {7, 1},          {7, 2},
    {0xD, 1},        {0x14, 0},       {0x19, 0},       {0x80000001, 0}, {0x80000007, 0},
    {0x80000008, 0}, {0x8000000A, 0}, {0x8000001F, 0}, {0x80000021, 0}, {0xC0000001, 0},
};

inline constexpr FlagLeaf kLeaf1{1, 0};
inline constexpr FlagLeaf kLeaf6{6, 0};
inline constexpr FlagLeaf kLeaf7{7, 0};
inline constexpr FlagLeaf kLeaf7s1{7, 1};
inline constexpr FlagLeaf kLeaf7s2{7, 2};
inline constexpr FlagLeaf kLeafD1{0xD, 1};
inline constexpr FlagLeaf kLeaf14{0x14, 0};
inline constexpr FlagLeaf kLeaf19{0x19, 0};
inline constexpr FlagLeaf kExt1{0x80000001, 0};
inline constexpr FlagLeaf kExt7{0x80000007, 0};
inline constexpr FlagLeaf kExt8{0x80000008, 0};
inline constexpr FlagLeaf kExtA{0x8000000A, 0};
inline constexpr FlagLeaf kExt1F{0x8000001F, 0};
inline constexpr FlagLeaf kExt21{0x80000021, 0};
inline constexpr FlagLeaf kCentaur1{0xC0000001, 0};

// clang-format off
inline constexpr FeatureFlag kFeatureFlagTable[] = {
    // Leaf 1 EDX (word 0).
    {kLeaf1, edx, 0, "fpu", cpuinfo},
    {kLeaf1, edx, 1, "vme", cpuinfo},
    {kLeaf1, edx, 2, "de", cpuinfo},
    {kLeaf1, edx, 3, "pse", cpuinfo},
    {kLeaf1, edx, 4, "tsc", cpuinfo},
    {kLeaf1, edx, 5, "msr", cpuinfo},
    {kLeaf1, edx, 6, "pae", cpuinfo},
    {kLeaf1, edx, 7, "mce", cpuinfo},
    {kLeaf1, edx, 8, "cx8", cpuinfo},
    {kLeaf1, edx, 9, "apic", cpuinfo},
    {kLeaf1, edx, 11, "sep", cpuinfo},
    {kLeaf1, edx, 12, "mtrr", cpuinfo},
    {kLeaf1, edx, 13, "pge", cpuinfo},
    {kLeaf1, edx, 14, "mca", cpuinfo},
    {kLeaf1, edx, 15, "cmov", cpuinfo},
    {kLeaf1, edx, 16, "pat", cpuinfo},
    {kLeaf1, edx, 17, "pse36", cpuinfo},
    {kLeaf1, edx, 18, "pn", cpuinfo},
    {kLeaf1, edx, 19, "clflush", cpuinfo},
    {kLeaf1, edx, 21, "dts", cpuinfo},
    {kLeaf1, edx, 22, "acpi", cpuinfo},
    {kLeaf1, edx, 23, "mmx", cpuinfo},
    {kLeaf1, edx, 24, "fxsr", cpuinfo},
    {kLeaf1, edx, 25, "sse", cpuinfo},
    {kLeaf1, edx, 26, "sse2", cpuinfo},
    {kLeaf1, edx, 27, "ss", cpuinfo},
    {kLeaf1, edx, 28, "ht", cpuinfo},
    {kLeaf1, edx, 29, "tm", cpuinfo},
    {kLeaf1, edx, 30, "ia64", cpuinfo},
    {kLeaf1, edx, 31, "pbe", cpuinfo},
    // 0x80000001 EDX (word 1), without the copies of leaf 1 EDX.
    {kExt1, edx, 11, "syscall", cpuinfo},
    {kExt1, edx, 19, "mp", cpuinfo},
    {kExt1, edx, 20, "nx", cpuinfo},
    {kExt1, edx, 22, "mmxext", cpuinfo},
    {kExt1, edx, 25, "fxsr_opt", cpuinfo},
    {kExt1, edx, 26, "pdpe1gb", cpuinfo},
    {kExt1, edx, 27, "rdtscp", cpuinfo},
    {kExt1, edx, 29, "lm", cpuinfo},
    {kExt1, edx, 30, "3dnowext", cpuinfo},
    {kExt1, edx, 31, "3dnow", cpuinfo},
    // Leaf 1 ECX (word 4).
    {kLeaf1, ecx, 0, "pni", cpuinfo},
    {kLeaf1, ecx, 1, "pclmulqdq", cpuinfo},
    {kLeaf1, ecx, 2, "dtes64", cpuinfo},
    {kLeaf1, ecx, 3, "monitor", cpuinfo},
    {kLeaf1, ecx, 4, "ds_cpl", cpuinfo},
    {kLeaf1, ecx, 5, "vmx", cpuinfo},
    {kLeaf1, ecx, 6, "smx", cpuinfo},
    {kLeaf1, ecx, 7, "est", cpuinfo},
    {kLeaf1, ecx, 8, "tm2", cpuinfo},
    {kLeaf1, ecx, 9, "ssse3", cpuinfo},
    {kLeaf1, ecx, 10, "cid", cpuinfo},
    {kLeaf1, ecx, 11, "sdbg", cpuinfo},
    {kLeaf1, ecx, 12, "fma", cpuinfo},
    {kLeaf1, ecx, 13, "cx16", cpuinfo},
    {kLeaf1, ecx, 14, "xtpr", cpuinfo},
    {kLeaf1, ecx, 15, "pdcm", cpuinfo},
    {kLeaf1, ecx, 17, "pcid", cpuinfo},
    {kLeaf1, ecx, 18, "dca", cpuinfo},
    {kLeaf1, ecx, 19, "sse4_1", cpuinfo},
    {kLeaf1, ecx, 20, "sse4_2", cpuinfo},
    {kLeaf1, ecx, 21, "x2apic", cpuinfo},
    {kLeaf1, ecx, 22, "movbe", cpuinfo},
    {kLeaf1, ecx, 23, "popcnt", cpuinfo},
    {kLeaf1, ecx, 24, "tsc_deadline_timer", cpuinfo},
    {kLeaf1, ecx, 25, "aes", cpuinfo},
    {kLeaf1, ecx, 26, "xsave", cpuinfo},
    {kLeaf1, ecx, 27, "osxsave", kernel_macro},
    {kLeaf1, ecx, 28, "avx", cpuinfo},
    {kLeaf1, ecx, 29, "f16c", cpuinfo},
    {kLeaf1, ecx, 30, "rdrand", cpuinfo},
    {kLeaf1, ecx, 31, "hypervisor", cpuinfo},
    // 0xC0000001 EDX (word 5): PadLock, where Linux reads the leaf (see
    // extended_facts.cpp).
    {kCentaur1, edx, 2, "rng", cpuinfo},
    {kCentaur1, edx, 3, "rng_en", cpuinfo},
    {kCentaur1, edx, 6, "ace", cpuinfo},
    {kCentaur1, edx, 7, "ace_en", cpuinfo},
    {kCentaur1, edx, 8, "ace2", cpuinfo},
    {kCentaur1, edx, 9, "ace2_en", cpuinfo},
    {kCentaur1, edx, 10, "phe", cpuinfo},
    {kCentaur1, edx, 11, "phe_en", cpuinfo},
    {kCentaur1, edx, 12, "pmm", cpuinfo},
    {kCentaur1, edx, 13, "pmm_en", cpuinfo},
    // 0x80000001 ECX (word 6).
    {kExt1, ecx, 0, "lahf_lm", cpuinfo},
    {kExt1, ecx, 1, "cmp_legacy", cpuinfo},
    {kExt1, ecx, 2, "svm", cpuinfo},
    {kExt1, ecx, 3, "extapic", cpuinfo},
    {kExt1, ecx, 4, "cr8_legacy", cpuinfo},
    {kExt1, ecx, 5, "abm", cpuinfo},
    {kExt1, ecx, 6, "sse4a", cpuinfo},
    {kExt1, ecx, 7, "misalignsse", cpuinfo},
    {kExt1, ecx, 8, "3dnowprefetch", cpuinfo},
    {kExt1, ecx, 9, "osvw", cpuinfo},
    {kExt1, ecx, 10, "ibs", cpuinfo},
    {kExt1, ecx, 11, "xop", cpuinfo},
    {kExt1, ecx, 12, "skinit", cpuinfo},
    {kExt1, ecx, 13, "wdt", cpuinfo},
    {kExt1, ecx, 15, "lwp", cpuinfo},
    {kExt1, ecx, 16, "fma4", cpuinfo},
    {kExt1, ecx, 17, "tce", cpuinfo},
    {kExt1, ecx, 19, "nodeid_msr", cpuinfo},
    {kExt1, ecx, 21, "tbm", cpuinfo},
    {kExt1, ecx, 22, "topoext", cpuinfo},
    {kExt1, ecx, 23, "perfctr_core", cpuinfo},
    {kExt1, ecx, 24, "perfctr_nb", cpuinfo},
    {kExt1, ecx, 25, "streamperfmon", vendor_manual},         // older AMD manuals
    {kExt1, ecx, 26, "bpext", cpuinfo},
    {kExt1, ecx, 27, "ptsc", cpuinfo},
    {kExt1, ecx, 28, "perfctr_llc", cpuinfo},
    {kExt1, ecx, 29, "mwaitx", cpuinfo},
    {kExt1, ecx, 30, "addrmaskext", vendor_manual},
    // 7.0 EBX (word 9).
    {kLeaf7, ebx, 0, "fsgsbase", cpuinfo},
    {kLeaf7, ebx, 1, "tsc_adjust", cpuinfo},
    {kLeaf7, ebx, 2, "sgx", cpuinfo},
    {kLeaf7, ebx, 3, "bmi1", cpuinfo},
    {kLeaf7, ebx, 4, "hle", cpuinfo},
    {kLeaf7, ebx, 5, "avx2", cpuinfo},
    {kLeaf7, ebx, 6, "fdp_excptn_only", kernel_macro},
    {kLeaf7, ebx, 7, "smep", cpuinfo},
    {kLeaf7, ebx, 8, "bmi2", cpuinfo},
    {kLeaf7, ebx, 9, "erms", cpuinfo},
    {kLeaf7, ebx, 10, "invpcid", cpuinfo},
    {kLeaf7, ebx, 11, "rtm", cpuinfo},
    {kLeaf7, ebx, 12, "cqm", cpuinfo},
    {kLeaf7, ebx, 13, "zero_fcs_fds", kernel_macro},
    {kLeaf7, ebx, 14, "mpx", cpuinfo},
    {kLeaf7, ebx, 15, "rdt_a", cpuinfo},
    {kLeaf7, ebx, 16, "avx512f", cpuinfo},
    {kLeaf7, ebx, 17, "avx512dq", cpuinfo},
    {kLeaf7, ebx, 18, "rdseed", cpuinfo},
    {kLeaf7, ebx, 19, "adx", cpuinfo},
    {kLeaf7, ebx, 20, "smap", cpuinfo},
    {kLeaf7, ebx, 21, "avx512ifma", cpuinfo},
    {kLeaf7, ebx, 22, "pcommit", vendor_manual},              // withdrawn by Intel
    {kLeaf7, ebx, 23, "clflushopt", cpuinfo},
    {kLeaf7, ebx, 24, "clwb", cpuinfo},
    {kLeaf7, ebx, 25, "intel_pt", cpuinfo},
    {kLeaf7, ebx, 26, "avx512pf", cpuinfo},
    {kLeaf7, ebx, 27, "avx512er", cpuinfo},
    {kLeaf7, ebx, 28, "avx512cd", cpuinfo},
    {kLeaf7, ebx, 29, "sha_ni", cpuinfo},
    {kLeaf7, ebx, 30, "avx512bw", cpuinfo},
    {kLeaf7, ebx, 31, "avx512vl", cpuinfo},
    // 0xD.1 EAX (word 10).
    {kLeafD1, eax, 0, "xsaveopt", cpuinfo},
    {kLeafD1, eax, 1, "xsavec", cpuinfo},
    {kLeafD1, eax, 2, "xgetbv1", cpuinfo},
    {kLeafD1, eax, 3, "xsaves", cpuinfo},
    {kLeafD1, eax, 4, "xfd", kernel_macro},
    // 7.1 EAX (word 12).
    {kLeaf7s1, eax, 0, "sha512", kernel_macro},
    {kLeaf7s1, eax, 1, "sm3", kernel_macro},
    {kLeaf7s1, eax, 2, "sm4", kernel_macro},
    {kLeaf7s1, eax, 3, "rao_int", vendor_manual},
    {kLeaf7s1, eax, 4, "avx_vnni", cpuinfo},
    {kLeaf7s1, eax, 5, "avx512_bf16", cpuinfo},
    {kLeaf7s1, eax, 6, "lass", cpuinfo},                      // 6.19
    {kLeaf7s1, eax, 7, "cmpccxadd", kernel_macro},
    {kLeaf7s1, eax, 8, "arch_perfmon_ext", kernel_macro},
    {kLeaf7s1, eax, 10, "fzrm", kernel_macro},
    {kLeaf7s1, eax, 11, "fsrs", kernel_macro},
    {kLeaf7s1, eax, 12, "fsrc", kernel_macro},
    {kLeaf7s1, eax, 17, "fred", cpuinfo},
    {kLeaf7s1, eax, 18, "lkgs", kernel_macro},
    {kLeaf7s1, eax, 19, "wrmsrns", kernel_macro},
    {kLeaf7s1, eax, 20, "nmi_src", vendor_manual},
    {kLeaf7s1, eax, 21, "amx_fp16", kernel_macro},
    {kLeaf7s1, eax, 22, "hreset", vendor_manual},
    {kLeaf7s1, eax, 23, "avx_ifma", kernel_macro},
    {kLeaf7s1, eax, 26, "lam", cpuinfo},
    {kLeaf7s1, eax, 27, "msrlist", vendor_manual},
    {kLeaf7s1, eax, 30, "invd_disable_post_bios_done", vendor_manual},
    {kLeaf7s1, eax, 31, "movrs", vendor_manual},
    // 0x80000008 EBX (word 13).
    {kExt8, ebx, 0, "clzero", cpuinfo},
    {kExt8, ebx, 1, "irperf", cpuinfo},
    {kExt8, ebx, 2, "xsaveerptr", cpuinfo},
    {kExt8, ebx, 3, "invlpgb", kernel_macro},                // 6.15
    {kExt8, ebx, 4, "rdpru", cpuinfo},
    {kExt8, ebx, 6, "mba", cpuinfo},                          // word 7
    {kExt8, ebx, 8, "mcommit", vendor_manual},
    {kExt8, ebx, 9, "wbnoinvd", cpuinfo},
    {kExt8, ebx, 12, "amd_ibpb", kernel_macro},
    {kExt8, ebx, 13, "int_wbinvd", vendor_manual},
    {kExt8, ebx, 14, "amd_ibrs", kernel_macro},
    {kExt8, ebx, 15, "amd_stibp", kernel_macro},
    {kExt8, ebx, 16, "ibrsalwayson", vendor_manual},
    {kExt8, ebx, 17, "amd_stibp_always_on", kernel_macro},
    {kExt8, ebx, 18, "ibrspreferred", vendor_manual},
    {kExt8, ebx, 19, "amd_ibrs_same_mode", kernel_macro},    // 6.16; was ibrssamemode
    {kExt8, ebx, 20, "efer_lmsle_mbz", kernel_macro},        // 6.19; was eferlmsleunsupported
    {kExt8, ebx, 21, "invlpgbnestedpages", vendor_manual},
    {kExt8, ebx, 23, "amd_ppin", cpuinfo},
    {kExt8, ebx, 24, "amd_ssbd", kernel_macro},
    {kExt8, ebx, 25, "virt_ssbd", cpuinfo},
    {kExt8, ebx, 26, "amd_ssb_no", kernel_macro},
    {kExt8, ebx, 27, "cppc", cpuinfo},
    {kExt8, ebx, 28, "amd_psfd", kernel_macro},
    {kExt8, ebx, 29, "btc_no", kernel_macro},
    {kExt8, ebx, 30, "amd_ibpb_ret", kernel_macro},
    {kExt8, ebx, 31, "brs", cpuinfo},
    // 6 EAX (word 14).
    {kLeaf6, eax, 0, "dtherm", cpuinfo},
    {kLeaf6, eax, 1, "ida", cpuinfo},
    {kLeaf6, eax, 2, "arat", cpuinfo},
    {kLeaf6, eax, 4, "pln", cpuinfo},
    {kLeaf6, eax, 5, "ecmd", vendor_manual},
    {kLeaf6, eax, 6, "pts", cpuinfo},
    {kLeaf6, eax, 7, "hwp", cpuinfo},
    {kLeaf6, eax, 8, "hwp_notify", cpuinfo},
    {kLeaf6, eax, 9, "hwp_act_window", cpuinfo},
    {kLeaf6, eax, 10, "hwp_epp", cpuinfo},
    {kLeaf6, eax, 11, "hwp_pkg_req", cpuinfo},
    {kLeaf6, eax, 13, "hdc", vendor_manual},
    {kLeaf6, eax, 14, "turbo_boost_max", vendor_manual},
    {kLeaf6, eax, 15, "hwp_highest_perf_change", kernel_macro},
    {kLeaf6, eax, 16, "hwp_peci_override", vendor_manual},
    {kLeaf6, eax, 17, "flexible_hwp", vendor_manual},
    {kLeaf6, eax, 18, "hwp_request_fast_access", vendor_manual},
    {kLeaf6, eax, 19, "hfi", cpuinfo},
    {kLeaf6, eax, 20, "hwp_request_ignore_idle", vendor_manual},
    {kLeaf6, eax, 22, "hwp_ctl", vendor_manual},
    {kLeaf6, eax, 23, "thread_director", vendor_manual},
    // 0x8000000A EDX (word 15).
    {kExtA, edx, 0, "npt", cpuinfo},
    {kExtA, edx, 1, "lbrv", cpuinfo},
    {kExtA, edx, 2, "svm_lock", cpuinfo},
    {kExtA, edx, 3, "nrip_save", cpuinfo},
    {kExtA, edx, 4, "tsc_scale", cpuinfo},
    {kExtA, edx, 5, "vmcb_clean", cpuinfo},
    {kExtA, edx, 6, "flushbyasid", cpuinfo},
    {kExtA, edx, 7, "decodeassists", cpuinfo},
    {kExtA, edx, 10, "pausefilter", cpuinfo},
    {kExtA, edx, 12, "pfthreshold", cpuinfo},
    {kExtA, edx, 13, "avic", cpuinfo},
    {kExtA, edx, 15, "v_vmsave_vmload", cpuinfo},
    {kExtA, edx, 16, "vgif", cpuinfo},
    {kExtA, edx, 17, "gmet", vendor_manual},
    {kExtA, edx, 18, "x2avic", cpuinfo},
    {kExtA, edx, 19, "ssscheck", vendor_manual},
    {kExtA, edx, 20, "v_spec_ctrl", cpuinfo},
    {kExtA, edx, 21, "rogpt", vendor_manual},
    {kExtA, edx, 23, "host_mce_override", vendor_manual},
    {kExtA, edx, 24, "tlbictl", vendor_manual},
    {kExtA, edx, 25, "vnmi", cpuinfo},
    {kExtA, edx, 26, "ibsvirt", vendor_manual},
    {kExtA, edx, 27, "extlvtavicaccesschg", vendor_manual},
    {kExtA, edx, 28, "svme_addr_chk", kernel_macro},
    {kExtA, edx, 29, "buslockthreshold", vendor_manual},
    {kExtA, edx, 30, "idlehltintercept", vendor_manual},
    // 7.0 ECX (word 16).
    {kLeaf7, ecx, 0, "prefetchwt1", vendor_manual},
    {kLeaf7, ecx, 1, "avx512vbmi", cpuinfo},
    {kLeaf7, ecx, 2, "umip", cpuinfo},
    {kLeaf7, ecx, 3, "pku", cpuinfo},
    {kLeaf7, ecx, 4, "ospke", cpuinfo},
    {kLeaf7, ecx, 5, "waitpkg", cpuinfo},
    {kLeaf7, ecx, 6, "avx512_vbmi2", cpuinfo},
    {kLeaf7, ecx, 7, "shstk", kernel_macro},
    {kLeaf7, ecx, 8, "gfni", cpuinfo},
    {kLeaf7, ecx, 9, "vaes", cpuinfo},
    {kLeaf7, ecx, 10, "vpclmulqdq", cpuinfo},
    {kLeaf7, ecx, 11, "avx512_vnni", cpuinfo},
    {kLeaf7, ecx, 12, "avx512_bitalg", cpuinfo},
    {kLeaf7, ecx, 13, "tme", cpuinfo},
    {kLeaf7, ecx, 14, "avx512_vpopcntdq", cpuinfo},
    {kLeaf7, ecx, 16, "la57", cpuinfo},
    {kLeaf7, ecx, 22, "rdpid", cpuinfo},
    {kLeaf7, ecx, 23, "kl", vendor_manual},
    {kLeaf7, ecx, 24, "bus_lock_detect", cpuinfo},
    {kLeaf7, ecx, 25, "cldemote", cpuinfo},
    {kLeaf7, ecx, 27, "movdiri", cpuinfo},
    {kLeaf7, ecx, 28, "movdir64b", cpuinfo},
    {kLeaf7, ecx, 29, "enqcmd", cpuinfo},
    {kLeaf7, ecx, 30, "sgx_lc", cpuinfo},
    {kLeaf7, ecx, 31, "pks", vendor_manual},
    // 0x80000007 EBX (word 17).
    {kExt7, ebx, 0, "overflow_recov", cpuinfo},
    {kExt7, ebx, 1, "succor", cpuinfo},
    {kExt7, ebx, 2, "hwa", vendor_manual},
    {kExt7, ebx, 3, "smca", cpuinfo},
    // 7.0 EDX (word 18).
    {kLeaf7, edx, 1, "sgx_keys", vendor_manual},
    {kLeaf7, edx, 2, "avx512_4vnniw", cpuinfo},
    {kLeaf7, edx, 3, "avx512_4fmaps", cpuinfo},
    {kLeaf7, edx, 4, "fsrm", cpuinfo},
    {kLeaf7, edx, 5, "uintr", vendor_manual},
    {kLeaf7, edx, 8, "avx512_vp2intersect", cpuinfo},
    {kLeaf7, edx, 9, "srbds_ctrl", kernel_macro},
    {kLeaf7, edx, 10, "md_clear", cpuinfo},
    {kLeaf7, edx, 11, "rtm_always_abort", kernel_macro},
    {kLeaf7, edx, 13, "tsx_force_abort", kernel_macro},
    {kLeaf7, edx, 14, "serialize", cpuinfo},
    {kLeaf7, edx, 15, "hybrid_cpu", kernel_macro},
    {kLeaf7, edx, 16, "tsxldtrk", cpuinfo},
    {kLeaf7, edx, 18, "pconfig", cpuinfo},
    {kLeaf7, edx, 19, "arch_lbr", cpuinfo},
    {kLeaf7, edx, 20, "ibt", cpuinfo},
    {kLeaf7, edx, 22, "amx_bf16", cpuinfo},
    {kLeaf7, edx, 23, "avx512_fp16", cpuinfo},
    {kLeaf7, edx, 24, "amx_tile", cpuinfo},
    {kLeaf7, edx, 25, "amx_int8", cpuinfo},
    {kLeaf7, edx, 26, "spec_ctrl", kernel_macro},
    {kLeaf7, edx, 27, "intel_stibp", kernel_macro},
    {kLeaf7, edx, 28, "flush_l1d", cpuinfo},
    {kLeaf7, edx, 29, "arch_capabilities", cpuinfo},
    {kLeaf7, edx, 30, "core_capabilities", kernel_macro},
    {kLeaf7, edx, 31, "spec_ctrl_ssbd", kernel_macro},
    // 0x8000001F EAX (word 19).
    {kExt1F, eax, 0, "sme", cpuinfo},
    {kExt1F, eax, 1, "sev", cpuinfo},
    {kExt1F, eax, 2, "vm_page_flush", kernel_macro},
    {kExt1F, eax, 3, "sev_es", cpuinfo},
    {kExt1F, eax, 4, "sev_snp", cpuinfo},
    {kExt1F, eax, 5, "vmpl", vendor_manual},
    {kExt1F, eax, 6, "rmpquery", vendor_manual},
    {kExt1F, eax, 7, "vmplsss", vendor_manual},
    {kExt1F, eax, 8, "securetsc", vendor_manual},
    {kExt1F, eax, 9, "v_tsc_aux", kernel_macro},
    {kExt1F, eax, 10, "sme_coherent", kernel_macro},
    {kExt1F, eax, 11, "64bithost", vendor_manual},
    {kExt1F, eax, 12, "restrictedinjection", vendor_manual},
    {kExt1F, eax, 13, "alternateinjection", vendor_manual},
    {kExt1F, eax, 14, "debug_swap", cpuinfo},
    {kExt1F, eax, 15, "preventhostibs", vendor_manual},
    {kExt1F, eax, 16, "vte", vendor_manual},
    {kExt1F, eax, 17, "vmgexitparameter", vendor_manual},
    {kExt1F, eax, 18, "virtualtommsr", vendor_manual},
    {kExt1F, eax, 19, "ibsvirtguestctl", vendor_manual},
    {kExt1F, eax, 21, "rmpread", vendor_manual},
    {kExt1F, eax, 23, "segmentedrmp", vendor_manual},
    {kExt1F, eax, 24, "vmsaregprot", vendor_manual},
    {kExt1F, eax, 25, "smtprotection", vendor_manual},
    {kExt1F, eax, 27, "allowedsevfeatures", vendor_manual},
    {kExt1F, eax, 28, "svsm", cpuinfo},
    {kExt1F, eax, 29, "nestedvirtsnpmsr", vendor_manual},
    {kExt1F, eax, 30, "hv_inuse_wr_allowed", kernel_macro},
    // 0x80000021 EAX (word 20).
    {kExt21, eax, 0, "no_nested_data_bp", kernel_macro},
    {kExt21, eax, 1, "wrmsr_xx_base_ns", kernel_macro},
    {kExt21, eax, 2, "lfence_rdtsc", kernel_macro},
    {kExt21, eax, 3, "smmpgcfglock", vendor_manual},
    {kExt21, eax, 5, "verw_clear", kernel_macro},
    {kExt21, eax, 6, "null_sel_clr_base", kernel_macro},
    {kExt21, eax, 7, "upperaddressignore", vendor_manual},
    {kExt21, eax, 8, "autoibrs", kernel_macro},
    {kExt21, eax, 9, "no_smm_ctl_msr", kernel_macro},
    {kExt21, eax, 10, "amd_fsrs", vendor_manual},             // AMD's FSRS; fsrs is 7.1 EAX bit 11
    {kExt21, eax, 11, "amd_fsrc", vendor_manual},             // AMD's FSRC; fsrc is 7.1 EAX bit 12
    {kExt21, eax, 13, "prefetchctlmsr", vendor_manual},
    {kExt21, eax, 14, "l2tlbsizex32", vendor_manual},
    {kExt21, eax, 15, "amd_ermsb", vendor_manual},
    {kExt21, eax, 16, "opcode0f017reclaim", vendor_manual},
    {kExt21, eax, 17, "cpuiduserdis", vendor_manual},
    {kExt21, eax, 18, "epsf", vendor_manual},
    {kExt21, eax, 19, "fast_rep_scasb", vendor_manual},
    {kExt21, eax, 20, "amd_prefetchi", vendor_manual},        // AMD's PREFETCHI
    {kExt21, eax, 21, "fp512_downgrade", vendor_manual},
    {kExt21, eax, 24, "eraps", vendor_manual},
    {kExt21, eax, 27, "sbpb", kernel_macro},
    {kExt21, eax, 28, "ibpb_brtype", kernel_macro},
    {kExt21, eax, 29, "srso_no", kernel_macro},
    {kExt21, eax, 30, "srso_user_kernel_no", kernel_macro},
    {kExt21, eax, 31, "srso_bp_spec_reduce", kernel_macro},
    // 7.1 EDX.
    {kLeaf7s1, edx, 4, "avx_vnni_int8", vendor_manual},
    {kLeaf7s1, edx, 5, "avx_ne_convert", vendor_manual},
    {kLeaf7s1, edx, 8, "amx_complex", vendor_manual},
    {kLeaf7s1, edx, 10, "avx_vnni_int16", vendor_manual},
    {kLeaf7s1, edx, 13, "utmr", vendor_manual},
    {kLeaf7s1, edx, 14, "intel_prefetchi", vendor_manual},    // Intel's PREFETCHI
    {kLeaf7s1, edx, 15, "user_msr", vendor_manual},
    {kLeaf7s1, edx, 17, "uiret_uif", vendor_manual},
    {kLeaf7s1, edx, 18, "cet_sss", vendor_manual},
    {kLeaf7s1, edx, 19, "avx10", vendor_manual},
    {kLeaf7s1, edx, 21, "apx_f", vendor_manual},
    {kLeaf7s1, edx, 23, "mwait", vendor_manual},
    {kLeaf7s1, edx, 24, "slsm", vendor_manual},
    // 7.2 EDX.
    {kLeaf7s2, edx, 0, "psfd", vendor_manual},
    {kLeaf7s2, edx, 1, "ipred_ctrl", vendor_manual},
    {kLeaf7s2, edx, 2, "rrsba_ctrl", kernel_macro},           // word 11
    {kLeaf7s2, edx, 3, "ddpd_u", vendor_manual},
    {kLeaf7s2, edx, 4, "bhi_ctrl", kernel_macro},             // word 21
    {kLeaf7s2, edx, 5, "mcdt_no", vendor_manual},
    {kLeaf7s2, edx, 6, "uc_lock_disable", vendor_manual},
    {kLeaf7s2, edx, 7, "monitor_mitg_no", vendor_manual},
    // 0x14.0 EBX.
    {kLeaf14, ebx, 0, "cr3_filter", vendor_manual},
    {kLeaf14, ebx, 1, "cyc_acc", vendor_manual},
    {kLeaf14, ebx, 2, "ip_filter", vendor_manual},
    {kLeaf14, ebx, 3, "mtc", vendor_manual},
    {kLeaf14, ebx, 4, "ptwrite", vendor_manual},
    {kLeaf14, ebx, 5, "pwr_evt_trace", vendor_manual},
    {kLeaf14, ebx, 6, "pmi_preserve", vendor_manual},
    {kLeaf14, ebx, 7, "event_trace", vendor_manual},
    {kLeaf14, ebx, 8, "tnt_dis", vendor_manual},
    {kLeaf14, ebx, 9, "pttt", vendor_manual},
    // 0x19 EBX.
    {kLeaf19, ebx, 0, "aeskle", vendor_manual},
    {kLeaf19, ebx, 2, "aes_wide", vendor_manual},
    {kLeaf19, ebx, 4, "iwkeybackup", vendor_manual},
    // 0x80000007 EDX.
    {kExt7, edx, 0, "ts", vendor_manual},
    {kExt7, edx, 1, "fid", vendor_manual},
    {kExt7, edx, 2, "vid", vendor_manual},
    {kExt7, edx, 3, "ttp", vendor_manual},
    {kExt7, edx, 4, "amd_tm", vendor_manual},                 // AMD's TM; tm is leaf 1 EDX bit 29
    {kExt7, edx, 5, "stc", vendor_manual},                    // older AMD manuals
    {kExt7, edx, 6, "100mhzsteps", vendor_manual},
    {kExt7, edx, 7, "hw_pstate", cpuinfo},                    // word 7
    {kExt7, edx, 8, "nonstop_tsc", cpuinfo},                  // word 3, see above
    {kExt7, edx, 9, "cpb", cpuinfo},                          // word 7
    {kExt7, edx, 10, "efffreqro", vendor_manual},
    {kExt7, edx, 11, "proc_feedback", cpuinfo},               // word 7
    {kExt7, edx, 12, "acc_power", cpuinfo},                   // word 3
    {kExt7, edx, 13, "connectedstandby", vendor_manual},
    {kExt7, edx, 14, "rapl", cpuinfo},                        // word 3
    {kExt7, edx, 15, "fast_cppc", kernel_macro},              // word 21
};
// clang-format on

// The names rows had before they took the kernel's (old name, row's name),
// which a name search still accepts.
struct FlagAlias {
  const char* old_name;
  const char* name;
};
inline constexpr FlagAlias kFlagAliases[] = {
    {"ibrssamemode", "amd_ibrs_same_mode"},
    {"eferlmsleunsupported", "efer_lmsle_mbz"},
};

}  // namespace flag_rows

}  // namespace tavrik
