#!/usr/bin/env bash
# The native program under restricted processor sets: no hang, exit code 0,
# the counts of the whole machine whatever the processor set, and the
# survey's APIC IDs of every processor the affinity mask allows. Reported as skipped (exit
# code 77) without taskset or two allowed processors, and once everything
# else has passed where the survey's sets lack four allowed processors.
set -u
tavrik32=$1
fail=0
allowed=$(nproc 2>/dev/null || echo 1)

apic_entries() {  # the number of APIC IDs on the /D line and its continuation lines
  awk '/^ APIC-IDs/ { on = 1; print; next } on && /^                     : / { print; next } { on = 0 }' |
    tr -cd ';' | wc -c
}
run() {  # timeout guard: a hang is a failure
  timeout 60 "$@"
}

if ! command -v taskset > /dev/null || [ "$allowed" -lt 2 ]; then
  echo "SKIPPED: restricted processor sets: taskset or two allowed processors missing" \
    "($allowed allowed)"
  exit 77
fi

# Processor sets that leave processors out give the counts of the whole
# machine: the survey is then incomplete and the CPUID counts stand.
counts() {  # the counts line of /C, without its line end
  grep -a '^ System CPU count    : ' | tr -d '\r'
}
whole=$(run "$tavrik32" /C | counts)
[ -n "$whole" ] || { echo "FAIL: /C prints no counts line"; fail=1; }
sets=("0" "0,1" "$((allowed - 1))" "0-$((allowed / 2 - 1 > 0 ? allowed / 2 - 1 : 0))")
[ "$allowed" -ge 4 ] && sets+=("0-3" "0,2" "1-$((allowed - 1))")
for set in "${sets[@]}"; do
  got=$(run taskset -c "$set" "$tavrik32" /C | counts)
  [ "$got" = "$whole" ] || { echo "FAIL: taskset -c $set: [$got], the whole machine [$whole]"; fail=1; }
done

if [ "$allowed" -lt 4 ]; then
  [ $fail = 0 ] || exit $fail
  echo "SKIPPED: the survey under processor sets needs four allowed processors ($allowed allowed)"
  exit 77
fi
out=$(run taskset -c 1-$((allowed - 1)) "$tavrik32" /D); rc=$?
[ $rc = 0 ] || { echo "FAIL: /D without processor 0: exit $rc"; fail=1; }
n=$(printf '%s' "$out" | apic_entries)
[ "$n" = $((allowed - 1)) ] ||
  { echo "FAIL: without processor 0 the survey recorded $n IDs"; fail=1; }
out=$(run taskset -c 0,2,3 "$tavrik32" /D); rc=$?
n=$(printf '%s' "$out" | apic_entries)
[ $rc = 0 ] && [ "$n" = 3 ] || { echo "FAIL: processors 0,2,3: exit $rc, $n IDs"; fail=1; }
out=$(run taskset -c 0 "$tavrik32" /D); rc=$?
n=$(printf '%s' "$out" | apic_entries)
[ $rc = 0 ] && [ "$n" = 1 ] || { echo "FAIL: processor 0 alone: exit $rc, $n IDs"; fail=1; }
out=$(run taskset -c 0-3 "$tavrik32" /D); rc=$?
n=$(printf '%s' "$out" | apic_entries)
[ $rc = 0 ] && [ "$n" = 4 ] || { echo "FAIL: processors 0-3: exit $rc, $n IDs"; fail=1; }
exit $fail
