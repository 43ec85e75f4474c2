#!/usr/bin/env bash
# The /X document is well-formed XML and valid against man/tavrik32.xsd for
# every dump of the corpus and every option combination with /X, on the
# simulated machines, on this machine and on register mutations of the
# corpus; the schema refuses documents the program cannot write.
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
tavrik32=$1
replay=$2
dumps=$3
schema=$(cd "$(dirname "$0")/../../man" && pwd)/tavrik32.xsd
[ -f "$schema" ] || { echo "FAIL: no schema at $schema"; exit 1; }

if ! command -v xmllint >/dev/null; then
  echo "SKIPPED: xmllint is not installed (libxml2-utils)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# /X with every subset of the other options.
letters=(C D F R S V)
combos=()
for ((mask = 0; mask < 64; ++mask)); do
  opts=(/X)
  for ((i = 0; i < 6; ++i)); do
    if (((mask >> i) & 1)); then opts+=("/${letters[i]}"); fi
  done
  combos+=("${opts[*]}")
done

# A name string with the characters XML reserves and bytes outside ASCII.
synthetic=$work/synthetic-name.txt
{
  echo "CPU 0:"
  echo "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69"
  echo "   0x00000001 0x00: eax=0x000006f6 ebx=0x00000000 ecx=0x00000000 edx=0x00000010"
  echo "   0x80000000 0x00: eax=0x80000004 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
  # "  A&B<C>D" then 0xE9 0x01 0x7F "]]>" ...
  echo "   0x80000002 0x00: eax=0x26412020 ebx=0x3e433c42 ecx=0x7f01e944 edx=0x003e5d5d"
  echo "   0x80000003 0x00: eax=0x3b746726 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
  echo "   0x80000004 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
} >"$synthetic"

settings_combos=("/X" "/X /R" "/X /V /D")
# shellcheck source=lib/documents.sh
. "$(dirname "$0")/lib/documents.sh"
write_documents xml

# One xmllint per batch of documents; it names every file it rejects.
failed=0
(cd "$work" && find . -name 'out-*.xml' -print0 | xargs -0 -n 500 xmllint --noout) || failed=1
if [ $failed -ne 0 ]; then
  echo "FAIL: some /X documents are not well-formed"
  exit 1
fi
(cd "$work" && find . -name 'out-*.xml' -print0 |
  xargs -0 -n 500 -P "$(nproc 2>/dev/null || echo 2)" xmllint --noout --schema "$schema" 2>&1 |
  { grep -v ' validates$' || true; }) >"$work/invalid" || true
if [ -s "$work/invalid" ]; then
  echo "FAIL: some /X documents are not valid against $schema:"
  head -40 "$work/invalid"
  exit 1
fi

# Documents the program cannot write: the schema refuses each.
sample=$work/out-64.xml  # the first real dump, /X alone
while IFS='|' read -r what from to; do
  sed "s|$from|$to|" "$sample" >"$work/wrong.xml"
  cmp -s "$sample" "$work/wrong.xml" && { echo "FAIL: mutant '$what' changed nothing"; exit 1; }
  if xmllint --noout --schema "$schema" "$work/wrong.xml" >/dev/null 2>&1; then
    echo "FAIL: the schema takes a document with $what"
    exit 1
  fi
done <<'MUTANTS'
an element missing|<cores>[0-9]*</cores>|
an unknown element|<cores>\([0-9]*\)</cores>|<cors>\1</cors>
an attribute|<tavrik32>|<tavrik32 a="1">
an unknown vendor|<cpu_vendor>[^<]*</cpu_vendor>|<cpu_vendor>Intel</cpu_vendor>
a flag that is not 0 or 1|<sse>[01]</sse>|<sse>true</sse>
a lower-case signature|<cpuid_sign>0x\([0-9A-F]*\)</cpuid_sign>|<cpuid_sign>0x0a06a7</cpuid_sign>
a speed with a leading zero|<cpu_speed>\([0-9]*\)</cpu_speed>|<cpu_speed>0\1</cpu_speed>
another speed unit|<speed_unit>MHz</speed_unit>|<speed_unit>GHz</speed_unit>
an L3 size with a count|<l3>[^<]*</l3>|<l3>2 x 8192 KB</l3>
an L3 of 0 KB|<l3>[^<]*</l3>|<l3>0 KB</l3>
a group of 0 KB in L2|<l2>[^<]*</l2>|<l2>7 x 512 KB + 1 x 0 KB</l2>
an L1 of 0 KB|<l1>[^<]*</l1>|<l1>2 x 0 KB</l1>
an L1 of no cache|<l1>[^<]*</l1>|<l1>0 x 56 KB</l1>
an empty model|<cpu_model>[^<]*</cpu_model>|<cpu_model></cpu_model>
a name that starts with a space|<cpu_name>|<cpu_name> 
text in the root|</l3>|</l3>text
MUTANTS

# The escaped name, exactly.
grep -q '<cpu_name>A&amp;B&lt;C&gt;D???\]\]&gt;</cpu_name>' "$work/out-0.xml" || {
  echo "FAIL: the name string is not escaped as expected:"
  grep cpu_name "$work/out-0.xml" | cat -v
  exit 1
}
echo "ok: $n documents are well-formed and valid against $schema"
