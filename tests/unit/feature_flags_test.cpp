// The feature-flag table against two decoders that do not share its code:
// the Debian cpuid tool's decoding of real dumps, and the flags Linux shows in
// /proc/cpuinfo for this machine's processor.
#include "core/feature_flags.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "detect/detect.h"
#include "detect/extended_facts.h"
#include "machine.h"
#include "platform/linux/linux_platform.h"
#include "platform/x86_instructions.h"

namespace tavrik::test {
namespace {

// One "text = true|false" line that `cpuid -f` prints in a section for one
// bit of the table's leaves, and the table's name for that bit. Sections are
// named by their trailing "(...)": "1/edx", "7" (every leaf-7 subleaf),
// "0xd/0" (it holds the 0xD.1 EAX lines), and so on; where cpuid words a
// bit differently by vendor, each wording has its line. `flag` is null for a
// line of these sections that has no row: AMD's copies of leaf-1 EDX bits,
// bits the makers' current manuals mark reserved, and other registers.
struct CpuidLine {
  const char* section;
  const char* text;
  const char* flag;
};

// clang-format off
constexpr CpuidLine kCpuidLines[] = {
    {"1/edx", "x87 FPU on chip", "fpu"},
    {"1/edx", "VME: virtual-8086 mode enhancement", "vme"},
    {"1/edx", "DE: debugging extensions", "de"},
    {"1/edx", "PSE: page size extensions", "pse"},
    {"1/edx", "TSC: time stamp counter", "tsc"},
    {"1/edx", "RDMSR and WRMSR support", "msr"},
    {"1/edx", "PAE: physical address extensions", "pae"},
    {"1/edx", "MCE: machine check exception", "mce"},
    {"1/edx", "CMPXCHG8B inst.", "cx8"},
    {"1/edx", "APIC on chip", "apic"},
    {"1/edx", "SYSENTER and SYSEXIT", "sep"},
    {"1/edx", "MTRR: memory type range registers", "mtrr"},
    {"1/edx", "PTE global bit", "pge"},
    {"1/edx", "MCA: machine check architecture", "mca"},
    {"1/edx", "CMOV: conditional move/compare instr", "cmov"},
    {"1/edx", "PAT: page attribute table", "pat"},
    {"1/edx", "PSE-36: page size extension", "pse36"},
    {"1/edx", "PSN: processor serial number", "pn"},
    {"1/edx", "CLFLUSH instruction", "clflush"},
    {"1/edx", "DS: debug store", "dts"},
    {"1/edx", "ACPI: thermal monitor and clock ctrl", "acpi"},
    {"1/edx", "MMX Technology", "mmx"},
    {"1/edx", "FXSAVE/FXRSTOR", "fxsr"},
    {"1/edx", "SSE extensions", "sse"},
    {"1/edx", "SSE2 extensions", "sse2"},
    {"1/edx", "SS: self snoop", "ss"},
    {"1/edx", "hyper-threading / multi-core supported", "ht"},
    {"1/edx", "TM: therm. monitor", "tm"},
    {"1/edx", "IA64", "ia64"},
    {"1/edx", "PBE: pending break event", "pbe"},
    {"1/ecx", "PNI/SSE3: Prescott New Instructions", "pni"},
    {"1/ecx", "PCLMULDQ instruction", "pclmulqdq"},
    {"1/ecx", "DTES64: 64-bit debug store", "dtes64"},
    {"1/ecx", "MONITOR/MWAIT", "monitor"},
    {"1/ecx", "CPL-qualified debug store", "ds_cpl"},
    {"1/ecx", "VMX: virtual machine extensions", "vmx"},
    {"1/ecx", "SMX: safer mode extensions", "smx"},
    {"1/ecx", "Enhanced Intel SpeedStep Technology", "est"},
    {"1/ecx", "TM2: thermal monitor 2", "tm2"},
    {"1/ecx", "SSSE3 extensions", "ssse3"},
    {"1/ecx", "context ID: adaptive or shared L1 data", "cid"},
    {"1/ecx", "SDBG: IA32_DEBUG_INTERFACE", "sdbg"},
    {"1/ecx", "FMA instruction", "fma"},
    {"1/ecx", "CMPXCHG16B instruction", "cx16"},
    {"1/ecx", "xTPR disable", "xtpr"},
    {"1/ecx", "PDCM: perfmon and debug", "pdcm"},
    {"1/ecx", "PCID: process context identifiers", "pcid"},
    {"1/ecx", "DCA: direct cache access", "dca"},
    {"1/ecx", "SSE4.1 extensions", "sse4_1"},
    {"1/ecx", "SSE4.2 extensions", "sse4_2"},
    {"1/ecx", "x2APIC: extended xAPIC support", "x2apic"},
    {"1/ecx", "MOVBE instruction", "movbe"},
    {"1/ecx", "POPCNT instruction", "popcnt"},
    {"1/ecx", "time stamp counter deadline", "tsc_deadline_timer"},
    {"1/ecx", "AES instruction", "aes"},
    {"1/ecx", "XSAVE/XSTOR states", "xsave"},
    {"1/ecx", "OS-enabled XSAVE/XSTOR", "osxsave"},
    {"1/ecx", "AVX: advanced vector extensions", "avx"},
    {"1/ecx", "F16C half-precision convert instruction", "f16c"},
    {"1/ecx", "RDRAND instruction", "rdrand"},
    {"1/ecx", "hypervisor guest status", "hypervisor"},
    {"6", "digital thermometer", "dtherm"},
    {"6", "Intel Turbo Boost Technology", "ida"},
    {"6", "ARAT always running APIC timer", "arat"},
    {"6", "PLN power limit notification", "pln"},
    {"6", "ECMD extended clock modulation duty", "ecmd"},
    {"6", "PTM package thermal management", "pts"},
    {"6", "HWP base registers", "hwp"},
    {"6", "HWP notification", "hwp_notify"},
    {"6", "HWP activity window", "hwp_act_window"},
    {"6", "HWP energy performance preference", "hwp_epp"},
    {"6", "HWP package level request", "hwp_pkg_req"},
    {"6", "HDC base registers", "hdc"},
    {"6", "Intel Turbo Boost Max Technology 3.0", "turbo_boost_max"},
    {"6", "HWP capabilities", "hwp_highest_perf_change"},
    {"6", "HWP PECI override", "hwp_peci_override"},
    {"6", "flexible HWP", "flexible_hwp"},
    {"6", "IA32_HWP_REQUEST MSR fast access mode", "hwp_request_fast_access"},
    {"6", "HW_FEEDBACK MSRs supported", "hfi"},
    {"6", "ignoring idle logical processor HWP req", "hwp_request_ignore_idle"},
    {"6", "Thread Director", "thread_director"},
    {"7", "RAO-INT atomic instructions", "rao_int"},
    {"7", "AVX-VNNI: AVX VNNI neural network instrs", "avx_vnni"},
    {"7", "AVX512_BF16: bfloat16 instructions", "avx512_bf16"},
    {"7", "LASS: linear address space separation", "lass"},
    {"7", "CMPccXADD instructions", "cmpccxadd"},
    {"7", "ArchPerfmonExt is valid", "arch_perfmon_ext"},
    {"7", "fast zero-length MOVSB", "fzrm"},
    {"7", "fast short STOSB", "fsrs"},
    {"7", "fast short CMPSB, SCASB", "fsrc"},
    {"7", "WRMSRNS instruction", "wrmsrns"},
    {"7", "AMX-FP16: FP16 tile operations", "amx_fp16"},
    {"7", "HRESET: history reset support", "hreset"},
    {"7", "AVX-IFMA: integer fused multiply add", "avx_ifma"},
    {"7", "LAM: linear address masking", "lam"},
    {"7", "RDMSRLIST, WRMSRLIST instructions", "msrlist"},
    {"7", "FSGSBASE instructions", "fsgsbase"},
    {"7", "IA32_TSC_ADJUST MSR supported", "tsc_adjust"},
    {"7", "SGX: Software Guard Extensions supported", "sgx"},
    {"7", "BMI1 instructions", "bmi1"},
    {"7", "HLE hardware lock elision", "hle"},
    {"7", "AVX2: advanced vector extensions 2", "avx2"},
    {"7", "FDP_EXCPTN_ONLY", "fdp_excptn_only"},
    {"7", "SMEP supervisor mode exec protection", "smep"},
    {"7", "BMI2 instructions", "bmi2"},
    {"7", "enhanced REP MOVSB/STOSB", "erms"},
    {"7", "INVPCID instruction", "invpcid"},
    {"7", "RTM: restricted transactional memory", "rtm"},
    {"7", "RDT-CMT/PQoS cache monitoring", "cqm"},
    {"7", "deprecated FPU CS/DS", "zero_fcs_fds"},
    {"7", "MPX: intel memory protection extensions", "mpx"},
    {"7", "RDT-CAT/PQE cache allocation", "rdt_a"},
    {"7", "AVX512F: AVX-512 foundation instructions", "avx512f"},
    {"7", "AVX512DQ: double & quadword instructions", "avx512dq"},
    {"7", "RDSEED instruction", "rdseed"},
    {"7", "ADX instructions", "adx"},
    {"7", "SMAP: supervisor mode access prevention", "smap"},
    {"7", "AVX512IFMA: integer fused multiply add", "avx512ifma"},
    {"7", "PCOMMIT instruction", "pcommit"},
    {"7", "CLFLUSHOPT instruction", "clflushopt"},
    {"7", "CLWB instruction", "clwb"},
    {"7", "Intel processor trace", "intel_pt"},
    {"7", "AVX512PF: prefetch instructions", "avx512pf"},
    {"7", "AVX512ER: exponent & reciprocal instrs", "avx512er"},
    {"7", "AVX512CD: conflict detection instrs", "avx512cd"},
    {"7", "SHA instructions", "sha_ni"},
    {"7", "AVX512BW: byte & word instructions", "avx512bw"},
    {"7", "AVX512VL: vector length", "avx512vl"},
    {"7", "PREFETCHWT1", "prefetchwt1"},
    {"7", "AVX512VBMI: vector byte manipulation", "avx512vbmi"},
    {"7", "UMIP: user-mode instruction prevention", "umip"},
    {"7", "PKU protection keys for user-mode", "pku"},
    {"7", "OSPKE CR4.PKE and RDPKRU/WRPKRU", "ospke"},
    {"7", "WAITPKG instructions", "waitpkg"},
    {"7", "AVX512_VBMI2: byte VPCOMPRESS, VPEXPAND", "avx512_vbmi2"},
    {"7", "CET_SS: CET shadow stack", "shstk"},
    {"7", "GFNI: Galois Field New Instructions", "gfni"},
    {"7", "VAES instructions", "vaes"},
    {"7", "VPCLMULQDQ instruction", "vpclmulqdq"},
    {"7", "AVX512_VNNI: neural network instructions", "avx512_vnni"},
    {"7", "AVX512_BITALG: bit count/shiffle", "avx512_bitalg"},
    {"7", "TME: Total Memory Encryption", "tme"},
    {"7", "AVX512: VPOPCNTDQ instruction", "avx512_vpopcntdq"},
    {"7", "LA57: 57-bit addrs & 5-level paging", "la57"},
    {"7", "RDPID: read processor ID supported", "rdpid"},
    {"7", "KL: key locker", "kl"},
    {"7", "bus lock detection", "bus_lock_detect"},
    {"7", "CLDEMOTE supports cache line demote", "cldemote"},
    {"7", "MOVDIRI instruction", "movdiri"},
    {"7", "MOVDIR64B instruction", "movdir64b"},
    {"7", "ENQCMD instruction", "enqcmd"},
    {"7", "SGX_LC: SGX launch config supported", "sgx_lc"},
    {"7", "PKS: supervisor protection keys", "pks"},
    {"7", "PSFD: fast store forwarding pred disable", "psfd"},
    {"7", "SGX-KEYS: SGX attestation services", "sgx_keys"},
    {"7", "IPRED_CTRL: IBP disable", "ipred_ctrl"},
    {"7", "AVX512_4VNNIW: neural network instrs", "avx512_4vnniw"},
    {"7", "RRSBA_CTRL: IBP bottomless RSB disable", "rrsba_ctrl"},
    {"7", "AVX512_4FMAPS: multiply acc single prec", "avx512_4fmaps"},
    {"7", "DDPD_U: data dep prefetcher disable", "ddpd_u"},
    {"7", "fast short REP MOV", "fsrm"},
    {"7", "AVX-VNNI-INT8 instructions", "avx_vnni_int8"},
    {"7", "BHI_CTRL: IBP BHB-focused disable", "bhi_ctrl"},
    {"7", "UINTR: user interrupts", "uintr"},
    {"7", "AVX-NE-CONVERT instructions", "avx_ne_convert"},
    {"7", "MCDT_NO: MCDT mitigation not needed", "mcdt_no"},
    {"7", "AVX512_VP2INTERSECT: intersect mask regs", "avx512_vp2intersect"},
    {"7", "IA32_MCU_OPT_CTRL SRBDS mitigation MSR", "srbds_ctrl"},
    {"7", "VERW MD_CLEAR microcode support", "md_clear"},
    {"7", "RTM transaction always aborts", "rtm_always_abort"},
    {"7", "IA32_TSX_FORCE_ABORT MSR", "tsx_force_abort"},
    {"7", "SERIALIZE instruction", "serialize"},
    {"7", "PREFETCHIT0, PREFETCHIT1 instructions", "intel_prefetchi"},
    {"7", "hybrid part", "hybrid_cpu"},
    {"7", "TSXLDTRK: TSX suspend load addr tracking", "tsxldtrk"},
    {"7", "PCONFIG instruction", "pconfig"},
    {"7", "CET_SSS: shadow stacks w/o page faults", "cet_sss"},
    {"7", "LBR: architectural last branch records", "arch_lbr"},
    {"7", "CET_IBT: CET indirect branch tracking", "ibt"},
    {"7", "AMX-BF16: tile bfloat16 support", "amx_bf16"},
    {"7", "AVX512_FP16: fp16 support", "avx512_fp16"},
    {"7", "AMX-TILE: tile architecture support", "amx_tile"},
    {"7", "AMX-INT8: tile 8-bit integer support", "amx_int8"},
    {"7", "IBRS/IBPB: indirect branch restrictions", "spec_ctrl"},
    {"7", "STIBP: 1 thr indirect branch predictor", "intel_stibp"},
    {"7", "L1D_FLUSH: IA32_FLUSH_CMD MSR", "flush_l1d"},
    {"7", "IA32_ARCH_CAPABILITIES MSR", "arch_capabilities"},
    {"7", "IA32_CORE_CAPABILITIES MSR", "core_capabilities"},
    {"7", "SSBD: speculative store bypass disable", "spec_ctrl_ssbd"},
    {"0xd/0", "XSAVEOPT instruction", "xsaveopt"},
    {"0xd/0", "XSAVEC instruction", "xsavec"},
    {"0xd/0", "XGETBV instruction", "xgetbv1"},
    {"0xd/0", "XSAVES/XRSTORS instructions", "xsaves"},
    {"0xd/0", "XFD: extended feature disable supported", "xfd"},
    {"0x14", "IA32_RTIT_CR3_MATCH is accessible", "cr3_filter"},
    {"0x14", "configurable PSB & cycle-accurate", "cyc_acc"},
    {"0x14", "IP & TraceStop filtering; PT preserve", "ip_filter"},
    {"0x14", "MTC timing packet; suppress COFI-based", "mtc"},
    {"0x14", "PTWRITE support", "ptwrite"},
    {"0x14", "power event trace support", "pwr_evt_trace"},
    {"0x14", "PSB/PMI preservation support", "pmi_preserve"},
    {"0x14", "IA32_RTIT_CTL EventEn enable supported", "event_trace"},
    {"0x14", "IA32_RTIT_CTL DisTNT disable supported", "tnt_dis"},
    {"0x19", "AESKLE: AES instructions", "aeskle"},
    {"0x19", "AES wide instructions", "aes_wide"},
    {"0x19", "MSRs & IWKEY backups", "iwkeybackup"},
    {"0x80000001/edx", "SYSCALL and SYSRET instructions", "syscall"},
    {"0x80000001/edx", "multiprocessing capable", "mp"},
    {"0x80000001/edx", "execution disable", "nx"},
    {"0x80000001/edx", "no-execute page protection", "nx"},
    {"0x80000001/edx", "AMD multimedia instruction extensions", "mmxext"},
    {"0x80000001/edx", "SSE extensions", "fxsr_opt"},
    {"0x80000001/edx", "1-GB large page support", "pdpe1gb"},
    {"0x80000001/edx", "RDTSCP", "rdtscp"},
    {"0x80000001/edx", "64-bit extensions technology available", "lm"},
    {"0x80000001/edx", "long mode (AA-64)", "lm"},
    {"0x80000001/edx", "AA-64", "lm"},
    {"0x80000001/edx", "3DNow! instruction extensions", "3dnowext"},
    {"0x80000001/edx", "3DNow! instructions", "3dnow"},
    {"0x80000001/ecx", "LAHF/SAHF supported in 64-bit mode", "lahf_lm"},
    {"0x80000001/ecx", "CMP Legacy", "cmp_legacy"},
    {"0x80000001/ecx", "SVM: secure virtual machine", "svm"},
    {"0x80000001/ecx", "extended APIC space", "extapic"},
    {"0x80000001/ecx", "AltMovCr8", "cr8_legacy"},
    {"0x80000001/ecx", "LZCNT advanced bit manipulation", "abm"},
    {"0x80000001/ecx", "SSE4A support", "sse4a"},
    {"0x80000001/ecx", "misaligned SSE mode", "misalignsse"},
    {"0x80000001/ecx", "3DNow! PREFETCH/PREFETCHW instructions", "3dnowprefetch"},
    {"0x80000001/ecx", "OS visible workaround", "osvw"},
    {"0x80000001/ecx", "instruction based sampling", "ibs"},
    {"0x80000001/ecx", "XOP support", "xop"},
    {"0x80000001/ecx", "SKINIT/STGI support", "skinit"},
    {"0x80000001/ecx", "watchdog timer support", "wdt"},
    {"0x80000001/ecx", "lightweight profiling support", "lwp"},
    {"0x80000001/ecx", "4-operand FMA instruction", "fma4"},
    {"0x80000001/ecx", "TCE: translation cache extension", "tce"},
    {"0x80000001/ecx", "NodeId MSR C001100C", "nodeid_msr"},
    {"0x80000001/ecx", "TBM support", "tbm"},
    {"0x80000001/ecx", "topology extensions", "topoext"},
    {"0x80000001/ecx", "core performance counter extensions", "perfctr_core"},
    {"0x80000001/ecx", "NB/DF performance counter extensions", "perfctr_nb"},
    {"0x80000001/ecx", "data breakpoint extension", "bpext"},
    {"0x80000001/ecx", "performance time-stamp counter support", "ptsc"},
    {"0x80000001/ecx", "LLC performance counter extensions", "perfctr_llc"},
    {"0x80000001/ecx", "MWAITX/MONITORX supported", "mwaitx"},
    {"0x80000001/ecx", "Address mask extension support", "addrmaskext"},
    {"0x80000007/ebx", "MCA overflow recovery support", "overflow_recov"},
    {"0x80000007/ebx", "SUCCOR support", "succor"},
    {"0x80000007/ebx", "HWA: hardware assert support", "hwa"},
    {"0x80000007/ebx", "scalable MCA support", "smca"},
    {"0x80000007/edx", "TS: temperature sensing diode", "ts"},
    {"0x80000007/edx", "FID: frequency ID control", "fid"},
    {"0x80000007/edx", "VID: voltage ID control", "vid"},
    {"0x80000007/edx", "TTP: thermal trip", "ttp"},
    {"0x80000007/edx", "TM: thermal monitor", "amd_tm"},
    {"0x80000007/edx", "STC: software thermal control", "stc"},
    {"0x80000007/edx", "100 MHz multiplier control", "100mhzsteps"},
    {"0x80000007/edx", "hardware P-State control", "hw_pstate"},
    {"0x80000007/edx", "TscInvariant", "nonstop_tsc"},
    {"0x80000007/edx", "CPB: core performance boost", "cpb"},
    {"0x80000007/edx", "read-only effective frequency interface", "efffreqro"},
    {"0x80000007/edx", "processor feedback interface", "proc_feedback"},
    {"0x80000007/edx", "APM power reporting", "acc_power"},
    {"0x80000007/edx", "connected standby", "connectedstandby"},
    {"0x80000007/edx", "RAPL: running average power limit", "rapl"},
    {"0x80000008/ebx", "CLZERO instruction", "clzero"},
    {"0x80000008/ebx", "instructions retired count support", "irperf"},
    {"0x80000008/ebx", "always save/restore error pointers", "xsaveerptr"},
    {"0x80000008/ebx", "INVLPGB instruction", "invlpgb"},
    {"0x80000008/ebx", "RDPRU instruction", "rdpru"},
    {"0x80000008/ebx", "memory bandwidth enforcement", "mba"},
    {"0x80000008/ebx", "MCOMMIT instruction", "mcommit"},
    {"0x80000008/ebx", "WBNOINVD instruction", "wbnoinvd"},
    {"0x80000008/ebx", "IBPB: indirect branch prediction barrier", "amd_ibpb"},
    {"0x80000008/ebx", "interruptible WBINVD, WBNOINVD", "int_wbinvd"},
    {"0x80000008/ebx", "IBRS: indirect branch restr speculation", "amd_ibrs"},
    {"0x80000008/ebx", "STIBP: 1 thr indirect branch predictor", "amd_stibp"},
    {"0x80000008/ebx", "CPU prefers: IBRS always on", "ibrsalwayson"},
    {"0x80000008/ebx", "CPU prefers: STIBP always on", "amd_stibp_always_on"},
    {"0x80000008/ebx", "IBRS preferred over software solution", "ibrspreferred"},
    {"0x80000008/ebx", "IBRS provides same mode protection", "amd_ibrs_same_mode"},
    {"0x80000008/ebx", "EFER[LMSLE] not supported", "efer_lmsle_mbz"},
    {"0x80000008/ebx", "INVLPGB supports TLB flush guest nested", "invlpgbnestedpages"},
    {"0x80000008/ebx", "ppin processor id number supported", "amd_ppin"},
    {"0x80000008/ebx", "SSBD: speculative store bypass disable", "amd_ssbd"},
    {"0x80000008/ebx", "virtualized SSBD", "virt_ssbd"},
    {"0x80000008/ebx", "SSBD fixed in hardware", "amd_ssb_no"},
    {"0x80000008/ebx", "CPPC: collaborative processor perf ctrl", "cppc"},
    {"0x80000008/ebx", "PSFD: predictive store forward disable", "amd_psfd"},
    {"0x80000008/ebx", "not vulnerable to branch type confusion", "btc_no"},
    {"0x80000008/ebx", "branch sampling feature support", "brs"},
    {"0x8000000a/edx", "nested paging", "npt"},
    {"0x8000000a/edx", "LBR virtualization", "lbrv"},
    {"0x8000000a/edx", "SVM lock", "svm_lock"},
    {"0x8000000a/edx", "NRIP save", "nrip_save"},
    {"0x8000000a/edx", "MSR based TSC rate control", "tsc_scale"},
    {"0x8000000a/edx", "VMCB clean bits support", "vmcb_clean"},
    {"0x8000000a/edx", "flush by ASID", "flushbyasid"},
    {"0x8000000a/edx", "decode assists", "decodeassists"},
    {"0x8000000a/edx", "pause intercept filter", "pausefilter"},
    {"0x8000000a/edx", "pause filter threshold", "pfthreshold"},
    {"0x8000000a/edx", "AVIC: AMD virtual interrupt controller", "avic"},
    {"0x8000000a/edx", "virtualized VMLOAD/VMSAVE", "v_vmsave_vmload"},
    {"0x8000000a/edx", "virtualized global interrupt flag (GIF)", "vgif"},
    {"0x8000000a/edx", "GMET: guest mode execute trap", "gmet"},
    {"0x8000000a/edx", "X2AVIC: virtualized X2APIC", "x2avic"},
    {"0x8000000a/edx", "supervisor shadow stack", "ssscheck"},
    {"0x8000000a/edx", "guest Spec_ctl support", "v_spec_ctrl"},
    {"0x8000000a/edx", "ROGPT: read-only guest page table", "rogpt"},
    {"0x8000000a/edx", "host MCE override", "host_mce_override"},
    {"0x8000000a/edx", "INVLPGB/TLBSYNC hyperv interc enable", "tlbictl"},
    {"0x8000000a/edx", "VNMI: NMI virtualization", "vnmi"},
    {"0x8000000a/edx", "IBS virtualization", "ibsvirt"},
    {"0x8000000a/edx", "guest SVME addr check", "svme_addr_chk"},
    {"0x8000001f", "SME: secure memory encryption support", "sme"},
    {"0x8000001f", "SEV: secure encrypted virtualize support", "sev"},
    {"0x8000001f", "VM page flush MSR support", "vm_page_flush"},
    {"0x8000001f", "SEV-ES: SEV encrypted state support", "sev_es"},
    {"0x8000001f", "SEV-SNP: SEV secure nested paging", "sev_snp"},
    {"0x8000001f", "VMPL: VM permission levels", "vmpl"},
    {"0x8000001f", "RMPQUERY instruction support", "rmpquery"},
    {"0x8000001f", "VMPL supervisor shadow stack support", "vmplsss"},
    {"0x8000001f", "Secure TSC supported", "securetsc"},
    {"0x8000001f", "virtual TSC_AUX supported", "v_tsc_aux"},
    {"0x8000001f", "hardware cache coher across enc domains", "sme_coherent"},
    {"0x8000001f", "SEV guest exec only from 64-bit host", "64bithost"},
    {"0x8000001f", "restricted injection", "restrictedinjection"},
    {"0x8000001f", "alternate injection", "alternateinjection"},
    {"0x8000001f", "full debug state swap for SEV-ES guests", "debug_swap"},
    {"0x8000001f", "disallowing IBS use by host", "preventhostibs"},
    {"0x8000001f", "VTE: SEV virtual transparent encryption", "vte"},
    {"0x8000001f", "VMGEXIT parameter support", "vmgexitparameter"},
    {"0x8000001f", "virtual TOM MSR support", "virtualtommsr"},
    {"0x8000001f", "IBS virtual support for SEV-ES guests", "ibsvirtguestctl"},
    {"0x8000001f", "VMSA register protection support", "vmsaregprot"},
    {"0x8000001f", "SMT protection support", "smtprotection"},
    {"0x8000001f", "SVSM communication page MSR support", "svsm"},
    {"0x8000001f", "VIRT_RMPUPDATE & VIRT_PSMASH MSR support", "nestedvirtsnpmsr"},
    {"0x80000021", "no nested data-breakpoints", "no_nested_data_bp"},
    {"0x80000021", "LFENCE always serializing", "lfence_rdtsc"},
    {"0x80000021", "SMM paging configuration lock support", "smmpgcfglock"},
    {"0x80000021", "null selector clears base", "null_sel_clr_base"},
    {"0x80000021", "upper address ignore support", "upperaddressignore"},
    {"0x80000021", "automatic IBRS", "autoibrs"},
    {"0x80000021", "SMM_CTL MSR not supported", "no_smm_ctl_msr"},
    {"0x80000021", "prefetch control MSR support", "prefetchctlmsr"},
    {"0x80000021", "CPUID disable for non-privileged", "cpuiduserdis"},
    // No row: AMD's copies of leaf-1 EDX bits, here in cpuid's words for
    // AMD, Intel, Centaur and Cyrix parts.
    {"0x80000001/edx", "x87 FPU on chip", nullptr},
    {"0x80000001/edx", "virtual-8086 mode enhancement", nullptr},
    {"0x80000001/edx", "debugging extensions", nullptr},
    {"0x80000001/edx", "page size extensions", nullptr},
    {"0x80000001/edx", "time stamp counter", nullptr},
    {"0x80000001/edx", "RDMSR and WRMSR support", nullptr},
    {"0x80000001/edx", "physical address extensions", nullptr},
    {"0x80000001/edx", "machine check exception", nullptr},
    {"0x80000001/edx", "CMPXCHG8B inst.", nullptr},
    {"0x80000001/edx", "APIC on chip", nullptr},
    {"0x80000001/edx", "memory type range registers", nullptr},
    {"0x80000001/edx", "global paging extension", nullptr},
    {"0x80000001/edx", "machine check architecture", nullptr},
    {"0x80000001/edx", "conditional move/compare instruction", nullptr},
    {"0x80000001/edx", "FP conditional move instructions", nullptr},
    {"0x80000001/edx", "FPU conditional move instruction", nullptr},
    {"0x80000001/edx", "page attribute table", nullptr},
    {"0x80000001/edx", "page size extension", nullptr},
    {"0x80000001/edx", "MMX Technology", nullptr},
    {"0x80000001/edx", "FXSAVE/FXRSTOR", nullptr},
    {"0x80000001/edx", "extended MMX", nullptr},
    {"0x80000001/edx", "6x86MX multimedia extensions", nullptr},
    // No row: reserved in the makers' current manuals (6 EAX bit 24,
    // 0x8000000A EDX bit 9).
    {"6", "IA32_HW_FEEDBACK_THREAD_CONFIG bit 25", nullptr},
    {"0x8000000a/edx", "SSSE3/SSE5 opcode set disable", nullptr},
    // No row: registers the table does not read (6 ECX and EDX, 7.1 EBX,
    // 0x14 ECX, 0x19 EAX and ECX) and cpuid's own conclusions.
    {"6", "hardware coordination feedback", nullptr},
    {"6", "ACNT2 available", nullptr},
    {"6", "performance-energy bias capability", nullptr},
    {"6", "performance capability reporting", nullptr},
    {"6", "energy efficiency capability reporting", nullptr},
    {"7", "IA32_PPIN & IA32_PPIN_CTL MSRs supported", nullptr},
    {"0x14", "ToPA output scheme support", nullptr},
    {"0x14", "ToPA can hold many output entries", nullptr},
    {"0x14", "single-range output scheme support", nullptr},
    {"0x14", "output to trace transport", nullptr},
    {"0x14", "IP payloads have LIP values & CS", nullptr},
    {"0x19", "CPL0-only restriction supported", nullptr},
    {"0x19", "no-encrypt restriction supported", nullptr},
    {"0x19", "no-decrypt restriction supported", nullptr},
    {"0x19", "LOADIWKEY NoBackup parameter", nullptr},
    {"0x19", "IWKEY randomization supported", nullptr},
    {"0x80000008/ebx", "(vuln to branch type confusion synth)", nullptr},
    // Centaur's extended feature flags: PadLock, and the older bits Linux
    // has no name for.
    {"0xc0000001/edx", "alternate instruction set", nullptr},
    {"0xc0000001/edx", "alternate instruction set enabled", nullptr},
    {"0xc0000001/edx", "random number generator", "rng"},
    {"0xc0000001/edx", "random number generator enabled", "rng_en"},
    {"0xc0000001/edx", "LongHaul MSR 0000_110Ah", nullptr},
    {"0xc0000001/edx", "FEMMS", nullptr},
    {"0xc0000001/edx", "advanced cryptography engine (ACE)", "ace"},
    {"0xc0000001/edx", "advanced cryptography engine (ACE)enabled", "ace_en"},
    {"0xc0000001/edx", "montgomery multiplier/hash (ACE2)", "ace2"},
    {"0xc0000001/edx", "montgomery multiplier/hash (ACE2) enabled", "ace2_en"},
    {"0xc0000001/edx", "padlock hash engine (PHE)", "phe"},
    {"0xc0000001/edx", "padlock hash engine (PHE) enabled", "phe_en"},
    {"0xc0000001/edx", "padlock montgomery mult. (PMM)", "pmm"},
    {"0xc0000001/edx", "padlock montgomery mult. (PMM) enabled", "pmm_en"},
};

// The sections above: every "text = true|false" line cpuid prints in them
// must be one of kCpuidLines.
constexpr const char* kCpuidSections[] = {
    "1/edx", "1/ecx", "6", "7", "0xd/0", "0x14", "0x19", "0x80000001/edx", "0x80000001/ecx",
    "0x80000007/ebx", "0x80000007/edx", "0x80000008/ebx", "0x8000000a/edx", "0x8000001f",
    "0x80000021", "0xc0000001/edx",
};
// clang-format on

// What cpuid says of CPU 0: the table names it knows, those it finds set,
// and the lines of the sections above that kCpuidLines lacks.
struct CpuidView {
  std::set<std::string> known;
  std::set<std::string> set;
  std::vector<std::string> unmapped;
};

CpuidView parse_cpuid_f(const std::string& output) {
  std::map<std::pair<std::string, std::string>, const char*> lines;
  for (const CpuidLine& line : kCpuidLines) {
    lines[{line.section, line.text}] = line.flag;
  }
  const std::set<std::string> sections(std::begin(kCpuidSections), std::end(kCpuidSections));
  CpuidView view;
  std::istringstream in(output);
  std::string line;
  std::string section;
  while (std::getline(in, line)) {
    if (line == "CPU 1:") {
      break;
    }
    if (line.rfind("   ", 0) == 0 && line.size() > 3 && line[3] != ' ') {
      // A section heading names its leaf in its last "(...)".
      const size_t open = line.rfind('(');
      const size_t close = line.rfind("):");
      section = (open != std::string::npos && close != std::string::npos && close > open &&
                 close + 2 == line.size())
                    ? line.substr(open + 1, close - open - 1)
                    : "";
      continue;
    }
    if (line.rfind("      ", 0) != 0 || line.size() <= 6 || line[6] == ' ' ||
        sections.count(section) == 0) {
      continue;
    }
    const bool is_true = line.ends_with(" = true");
    if (!is_true && !line.ends_with(" = false")) {
      continue;
    }
    std::string text = line.substr(6, line.rfind(" = ") - 6);
    text.erase(text.find_last_not_of(' ') + 1);
    const auto it = lines.find({section, text});
    if (it == lines.end()) {
      view.unmapped.push_back(section + ": " + text);
    } else if (it->second != nullptr) {
      view.known.insert(it->second);
      if (is_true) {
        view.set.insert(it->second);
      }
    }
  }
  return view;
}

// `cpuid -f` over a dump's text, without its '#' lines, which the tool
// rejects; fails when the tool is missing.
std::string run_cpuid_f(const std::string& dump_text) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tavrik32-flags-" + std::to_string(getpid()) + ".txt");
  {
    std::istringstream in(dump_text);
    std::ofstream out(file);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind('#', 0) != 0) {
        out << line << '\n';
      }
    }
  }
  std::string output;
  const std::string command = "cpuid -f '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  int status = -1;
  if (pipe != nullptr) {
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
      output.append(buffer, got);
    }
    status = pclose(pipe);
  }
  std::filesystem::remove(file);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "cpuid -f failed (is the Debian package cpuid installed? scripts/install-deps test): "
      << output.substr(0, 200);
  return output;
}

std::string joined(const std::set<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    text += " " + name;
  }
  return text.empty() ? " (none)" : text;
}

// The rows whose bit CPU 0 of the dump sets are the flags cpuid -f finds set
// in the dump's text, over the names both know. Returns what cpuid said.
CpuidView expect_table_matches_cpuid(const CpuidDump& dump, const std::string& text) {
  const CpuidView view = parse_cpuid_f(run_cpuid_f(text));
  for (const std::string& line : view.unmapped) {
    ADD_FAILURE() << "cpuid -f decodes a line kCpuidLines lacks: " << line;
  }
  std::set<std::string> table;
  const auto& leaves = dump.processors.at(0).leaves;
  for (const FeatureFlag& flag : feature_flags()) {
    const auto it = leaves.find({flag.at.leaf, flag.at.subleaf});
    CpuidRegs regs = it == leaves.end() ? CpuidRegs{} : it->second;
    if (((register_of(regs, flag.reg) >> flag.bit) & 1) != 0 && view.known.count(flag.name) != 0) {
      table.insert(flag.name);
    }
  }
  std::set<std::string> only_table;
  std::set<std::string> only_cpuid;
  for (const std::string& name : table) {
    if (view.set.count(name) == 0) {
      only_table.insert(name);
    }
  }
  for (const std::string& name : view.set) {
    if (table.count(name) == 0) {
      only_cpuid.insert(name);
    }
  }
  EXPECT_TRUE(only_table.empty() && only_cpuid.empty())
      << "set by the table only:" << joined(only_table)
      << "\nset by cpuid only:" << joined(only_cpuid);
  return view;
}

// Every name of kCpuidLines is a row: a bit cpuid knows is not missing from
// the table, and the lines name rows, not typing errors.
TEST(FeatureFlags, EveryBitCpuidDecodesHasARow) {
  for (const CpuidLine& line : kCpuidLines) {
    if (line.flag != nullptr) {
      EXPECT_NE(find_feature_flag(line.flag), nullptr) << line.section << ": " << line.text;
    }
  }
}

// cpuid 20230120 (Debian 12) lacks the newest bits, and reads 0x80000001 by
// vendor (three ECX bits only for Intel): the comparisons below take only
// the bits that both the table and cpuid know for the dump.

// Real dumps that between them set bits of every leaf of the table.
TEST(FeatureFlags, SetFlagsOfRealDumpsMatchCpuidTool) {
  const char* const dumps[] = {
      "intel/intel-0C0662-arrowlake-hx.txt",         // recent hybrid: 7.1, 7.2, 0x14, 0x19
      "intel/intel-050654-skylake-sp.txt",           // Xeon with AVX-512
      "intel/intel-000F29-northwood.txt",            // Pentium 4
      "amd/amd-0006A0-barton.txt",                   // Athlon XP: 3DNow!
      "amd/amd-600F12-interlagos.txt",               // Bulldozer: XOP, FMA4, LWP
      "amd/amd-800F11-summitridge.txt",              // Zen 1
      "amd/amd-A20F10-vermeer.txt",                  // Zen 3
      "amd/amd-A60F12-raphael.txt",                  // Zen 4: 0x80000021
      "amd/amd-B40F40-graniteridge.txt",             // Zen 5
      "centaur/centaur-0006A9-esther.txt",           // VIA C7: PadLock
      "centaur/centaur-0006F2-isaiah-nano.txt",      // VIA Nano
      "centaur/centaur-0607B1-zhaoxin-kx-7000.txt",  // Zhaoxin
      "hygon/hygon-900F02-dhyana.txt",               // Hygon
  };
  size_t set = 0;
  for (const char* file : dumps) {
    SCOPED_TRACE(file);
    const CpuidDump dump = load_dump(file);
    ASSERT_FALSE(dump.processors.empty());
    set += expect_table_matches_cpuid(dump, read_file(dumps_dir() / file)).set.size();
  }
  EXPECT_GT(set, 800U);
}

// Bits that real processors set only together (sse4a and misalignsse, say)
// cannot tell two rows apart. Ten made-up processors per vendor code every
// bit of the table's registers: in the k-th, bit b of register r is set when
// bit k of r * 32 + b is. A row naming the wrong bit or register, or two
// rows with swapped names, differ from cpuid in at least one of them.
TEST(FeatureFlags, BitCodingDumpsMatchCpuidTool) {
  struct Register {
    FlagLeaf at;
    CpuidRegister reg;
  };
  using enum CpuidRegister;
  const Register registers[] = {
      {{1, 0}, ecx},          {{1, 0}, edx},          {{6, 0}, eax},
      {{7, 0}, ebx},          {{7, 0}, ecx},          {{7, 0}, edx},
      {{7, 1}, eax},          {{7, 1}, edx},          {{7, 2}, edx},
      {{0xD, 1}, eax},        {{0x14, 0}, ebx},       {{0x19, 0}, ebx},
      {{0x80000001, 0}, ecx}, {{0x80000001, 0}, edx}, {{0x80000007, 0}, ebx},
      {{0x80000007, 0}, edx}, {{0x80000008, 0}, ebx}, {{0x8000000A, 0}, edx},
      {{0x8000001F, 0}, eax}, {{0x80000021, 0}, eax}, {{0xC0000001, 0}, edx},
  };
  const struct {
    const char* vendor;
    uint32_t signature;
  } makers[] = {
      {"GenuineIntel", 0x000906A3}, {"AuthenticAMD", 0x00A60F12}, {"CentaurHauls", 0x000006A9}};
  std::set<std::string> compared;
  for (const auto& maker : makers) {
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE(std::string(maker.vendor) + " pattern " + std::to_string(k));
      CpuidDump dump = make_dump({{0, 0, vendor_leaf(0x20, maker.vendor)},
                                  {1, 0, {maker.signature, 0, 0, 0}},
                                  {7, 0, {2, 0, 0, 0}},
                                  {0xD, 0, {}},
                                  {0x80000000, 0, {0x80000021, 0, 0, 0}},
                                  {0xC0000000, 0, {0xC0000001, 0, 0, 0}}});
      auto& leaves = dump.processors[0].leaves;
      for (size_t r = 0; r < std::size(registers); ++r) {
        uint32_t value = 0;
        for (uint32_t b = 0; b < 32; ++b) {
          value |= static_cast<uint32_t>(((r * 32 + b) >> k) & 1) << b;
        }
        register_of(leaves[{registers[r].at.leaf, registers[r].at.subleaf}], registers[r].reg) =
            value;
      }
      std::string text = "CPU 0:\n";
      for (const auto& [at, regs] : leaves) {
        char line[96];
        std::snprintf(line, sizeof line,
                      "   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n", at.first,
                      at.second, regs.eax, regs.ebx, regs.ecx, regs.edx);
        text += line;
      }
      const CpuidView view = expect_table_matches_cpuid(dump, text);
      compared.insert(view.known.begin(), view.known.end());
    }
  }
  // Every bit cpuid knows was compared.
  for (const CpuidLine& line : kCpuidLines) {
    if (line.flag != nullptr) {
      EXPECT_EQ(compared.count(line.flag), 1U) << line.flag << " was not compared";
    }
  }
}

#if defined(TAVRIK32_X86)

// Names that this machine's kernel (7.3, AMD EPYC Zen 5 guest) clears at run
// time although CPUID sets their bit, with the reason.
struct CpuinfoException {
  const char* name;
  const char* reason;
};
constexpr CpuinfoException kCpuinfoExceptions[] = {
    {"rdseed", "the kernel clears it on Zen 5, whose 16- and 32-bit RDSEED can return zero"},
    {"virt_ssbd", "the kernel clears it where amd_ssbd gives the SPEC_CTRL MSR's SSBD"},
};

// For each name the kernel shows, /proc/cpuinfo's first flags line holds it
// exactly when the extended report's leaves, read on this processor, set its
// bit (a leaf only where the maximum standard or extended leaf reaches it,
// leaf 7 subleaf N only where 7.0 EAX is at least N); names the kernel does
// not show are left out.
TEST(FeatureFlags, ShownNamesMatchProcCpuinfo) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  ASSERT_TRUE(cpuinfo) << "cannot read /proc/cpuinfo";
  std::set<std::string> shown;
  std::string line;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) == 0) {
      std::istringstream words(line.substr(line.find(':') + 1));
      std::string word;
      while (words >> word) {
        shown.insert(word);
      }
      break;
    }
  }
  ASSERT_FALSE(shown.empty()) << "/proc/cpuinfo has no flags line";

  // The leaves as the extended report reads them on this processor.
  char name[] = "tavrik32";
  char* argv[] = {name, nullptr};
  LinuxPlatform platform(1, argv);
  ProcessorState state;
  RunContext ctx{state, {}, platform};
  read_cpuid_snapshot(ctx);
  identify_vendor(ctx);
  read_extended_facts(ctx);
  std::set<std::string> excepted;
  for (const CpuinfoException& exception : kCpuinfoExceptions) {
    excepted.insert(exception.name);
  }
  size_t checked = 0;
  for (const FeatureFlag& flag : feature_flags()) {
    if (flag.naming != FlagNaming::cpuinfo || excepted.count(flag.name) != 0) {
      continue;
    }
    const bool set = has_flag(state, flag);
    EXPECT_EQ(shown.count(flag.name) != 0, set)
        << flag.name << ": CPUID " << (set ? "sets" : "clears") << " the bit, /proc/cpuinfo "
        << (shown.count(flag.name) != 0 ? "shows" : "does not show") << " the name";
    checked += set ? 1 : 0;
  }
  EXPECT_GT(checked, 50U);
}

#endif

}  // namespace
}  // namespace tavrik::test
