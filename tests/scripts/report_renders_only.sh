#!/usr/bin/env bash
# The report forms write the facts record and nothing else: no file of
# src/report/ names the platform, executes CPUID or calls a detection step,
# the refinement, the clock or the extended facts. And the text helpers the
# forms and the dump format share stand once in src/: the hexadecimal
# digits, the register bytes as text, the vendor text of leaf 0, the
# UTF-8 form of a character and the control bytes written as "?".
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
fail=0
if [ ! -d "$root/src/report" ]; then
  echo "FAIL: no src/report under $root"
  exit 1
fi
forbidden=(Platform .platform 'cpuid(' refine_product_class measure_clock_speed
  read_extended_facts detect_processor probe_os read_cpuid_snapshot identify_vendor
  detect_l1_cache detect_l2_cache detect_l3_cache count_processors count_threads
  survey_apic_ids correct_core_count settle_cache_lines gather_facts gather_form_facts
  collect_all_processor_dump collect_debug_dump)
for word in "${forbidden[@]}"; do
  if hits=$(grep -rnF -- "$word" "$root/src/report"); then
    echo "FAIL: src/report/ holds \"$word\":"
    echo "$hits"
    fail=1
  fi
done

# Each helper defined exactly once in src/.
once() { # description, extended regular expression
  local count
  count=$(grep -rEc -- "$2" "$root/src" | awk -F: '{n += $2} END {print n + 0}')
  if [ "$count" -ne 1 ]; then
    echo "FAIL: $1: $count definitions in src/ (expected 1)"
    grep -rnE -- "$2" "$root/src"
    fail=1
  fi
}
once "the hexadecimal digits" '0123456789ABCDEF'
once "the hexadecimal writer" '^inline void append_hex\('
once "the register bytes as text" '^inline void put_register\('
once "the vendor text of leaf 0" 'vendor_text\(const CpuidRegs'
once "the UTF-8 form of a character" '^inline void append_utf8\('
once "the two-byte UTF-8 lead" '0xC0 \|'
once "the control bytes a terminal is not given" '^constexpr bool is_control_byte\('
[ "$fail" -eq 0 ] && echo "report forms render only; shared text helpers stand once"
exit $fail
