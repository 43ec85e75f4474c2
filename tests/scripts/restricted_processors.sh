#!/usr/bin/env bash
# The native program under restricted processor sets: no hang, exit code 0,
# and the survey's APIC IDs as the affinity mask allows. Reported as skipped
# (exit code 77) where taskset or four processors are not available.
set -u
tavrik32=$1
fail=0
allowed=$(nproc 2>/dev/null || echo 1)

apic_entries() {  # the number of APIC IDs on the /D line
  grep -a '^ APIC-IDs' | sed 's/^ APIC-IDs            : //' | tr -cd ';' | wc -c
}
run() {  # timeout guard: a hang is a failure
  timeout 60 "$@"
}

if command -v taskset > /dev/null && [ "$allowed" -ge 4 ]; then
  out=$(run taskset -c 1-$((allowed - 1)) "$tavrik32" /D); rc=$?
  [ $rc = 0 ] || { echo "FAIL: /D without processor 0: exit $rc"; fail=1; }
  n=$(printf '%s' "$out" | apic_entries)
  [ "$n" = 0 ] || { echo "FAIL: without processor 0 the survey recorded $n IDs"; fail=1; }
  out=$(run taskset -c 0,2,3 "$tavrik32" /D); rc=$?
  n=$(printf '%s' "$out" | apic_entries)
  [ $rc = 0 ] && [ "$n" = 1 ] || { echo "FAIL: processors 0,2,3: exit $rc, $n IDs"; fail=1; }
  out=$(run taskset -c 0 "$tavrik32" /D); rc=$?
  n=$(printf '%s' "$out" | apic_entries)
  [ $rc = 0 ] && [ "$n" = 1 ] || { echo "FAIL: processor 0 alone: exit $rc, $n IDs"; fail=1; }
  out=$(run taskset -c 0-3 "$tavrik32" /D); rc=$?
  n=$(printf '%s' "$out" | apic_entries)
  [ $rc = 0 ] && [ "$n" = 4 ] || { echo "FAIL: processors 0-3: exit $rc, $n IDs"; fail=1; }
else
  echo "SKIPPED: restricted processor sets: taskset or four allowed processors missing" \
    "($allowed allowed)"
  exit 77
fi
exit $fail

