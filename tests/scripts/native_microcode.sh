#!/usr/bin/env bash
# The microcode revision of this machine: /E, /J and /A state the one the
# kernel gives for the processor the record is bound to, numerically equal to
# /proc/cpuinfo's ("0x1000065" there, "0x01000065" here).
set -u
tavrik32=$1
if ! grep -q '^microcode' /proc/cpuinfo 2>/dev/null; then
  echo "SKIPPED: /proc/cpuinfo states no microcode revision here"
  exit 77
fi
# The record is bound to the first processor the survey visits: processor 0
# (on a hybrid part the first of the first core kind, which is processor 0
# too on the parts there are).
last=0
want=$(awk -v n="$last" '$1 == "processor" { p = $3 } p == n && $1 == "microcode" { print $3; exit }' \
  /proc/cpuinfo)
got=$("$tavrik32" /E /C | tr -d '\r' | sed -n 's/^ Microcode revision  : //p')
json=$("$tavrik32" /J /C | tr -d '\r' | sed -n 's/^  "microcode": "\(0x[0-9A-F]*\)",$/\1/p')
all=$("$tavrik32" /A | tr -d '\r' | sed -n 's/^# settings:.* --microcode=\([0-9A-F]*\).*/0x\1/p')
fail=0
for pair in "/E:$got" "/J:$json" "/A:$all"; do
  form=${pair%%:*}
  value=${pair#*:}
  if [ -z "$value" ] || [ $((value)) -ne $((want)) ]; then
    echo "FAIL: $form states [$value], /proc/cpuinfo of processor $last [$want]"
    fail=1
  fi
done
[ $fail = 0 ] && echo "ok: $got on processor $last, as /proc/cpuinfo's $want"
exit $fail
