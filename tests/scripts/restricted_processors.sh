#!/usr/bin/env bash
# The native program under restricted processor sets and under load: no hang,
# exit code 0, the survey's APIC IDs as the affinity mask allows, the counts
# of the whole machine whatever the processor set, a clock
# within 0.5 % of the kernel's time-stamp-counter frequency (or one of the
# measurement's failure lines), and identical bytes over repeated runs.
set -u
tavrik32=$1
fail=0
cpus=$(nproc --all 2>/dev/null || echo 1)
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
  echo "taskset or four processors not available ($allowed); restricted sets not run"
fi

# The kernel's time-stamp-counter frequency in kHz, when it says.
kernel_khz=""
line=$(dmesg 2>/dev/null | grep -o 'tsc: Refined TSC clocksource calibration: [0-9.]* MHz' | tail -1)
[ -n "$line" ] || line=$(dmesg 2>/dev/null | grep -o 'tsc: Detected [0-9.]* MHz' | tail -1)
if [ -n "$line" ]; then
  kernel_khz=$(printf '%s' "$line" | grep -o '[0-9.]* MHz' | awk '{printf "%d", $1 * 1000}')
elif grep -q ' constant_tsc' /proc/cpuinfo 2>/dev/null && grep -q ' hypervisor' /proc/cpuinfo; then
  # In a virtual machine "cpu MHz" is the time-stamp counter's rate; on bare
  # metal it may be the current clock, so it is not used there.
  kernel_khz=$(awk -F: '/^cpu MHz/ {printf "%d", $2 * 1000; exit}' /proc/cpuinfo)
fi

check_clock() {  # label, output of /F
  local label=$1 value=$2
  case "$value" in
    ''|*[!0-9]*)
      case "$value" in
        *"Measurement unreliable due Task-switching"*|*"Measurement Error due invalid TSC data"*|*"Error accessing Timer"*) ;;
        *) echo "FAIL: $label: clock [$value] is neither a number nor a failure line"; fail=1 ;;
      esac ;;
    *)
      if [ -n "$kernel_khz" ] && [ "$kernel_khz" -gt 0 ]; then
        local off
        off=$(awk -v a="$value" -v b="$kernel_khz" 'BEGIN { d = a * 1000 - b; if (d < 0) d = -d; print (d * 1000 > b * 5) ? 1 : 0 }')
        [ "$off" = 0 ] || { echo "FAIL: $label: $value MHz is more than 0.5 % from $kernel_khz kHz"; fail=1; }
      fi ;;
  esac
}

value=$(run "$tavrik32" /F); rc=$?
[ $rc = 0 ] || { echo "FAIL: /F exit $rc"; fail=1; }
check_clock "idle" "$value"

# Processor sets that leave processors out give the counts of the whole
# machine: the survey is then incomplete and the CPUID counts stand.
counts() {  # the counts line of /C, without its line end
  grep -a '^ System CPU count    : ' | tr -d '\r'
}
whole=$(run "$tavrik32" /C | counts)
[ -n "$whole" ] || { echo "FAIL: /C prints no counts line"; fail=1; }
if command -v taskset > /dev/null && [ "$allowed" -ge 2 ]; then
  sets=("0" "0,1" "$((allowed - 1))" "0-$((allowed / 2 - 1 > 0 ? allowed / 2 - 1 : 0))")
  [ "$allowed" -ge 4 ] && sets+=("0-3" "0,2" "1-$((allowed - 1))")
  for set in "${sets[@]}"; do
    got=$(run taskset -c "$set" "$tavrik32" /C | counts)
    [ "$got" = "$whole" ] || { echo "FAIL: taskset -c $set: [$got], the whole machine [$whole]"; fail=1; }
  done
else
  echo "taskset or two processors not available ($allowed); counts under restricted sets not run"
fi

# Every processor busy, for a bounded time.
pids=()
for _ in $(seq 1 "$cpus"); do
  timeout 20 sh -c 'while :; do :; done' &
  pids+=($!)
done
value=$(run "$tavrik32" /F); rc=$?
[ $rc = 0 ] || { echo "FAIL: /F under load: exit $rc"; fail=1; }
check_clock "under load" "$value"
out=$(run "$tavrik32" /V); rc=$?
[ $rc = 0 ] || { echo "FAIL: /V under load: exit $rc"; fail=1; }
kill "${pids[@]}" 2> /dev/null
wait "${pids[@]}" 2> /dev/null

# Repeated runs without the clock give the same bytes every time.
first=$("$tavrik32" /C /V | od -An -tx1 | md5sum)
for i in $(seq 1 200); do
  now=$("$tavrik32" /C /V | od -An -tx1 | md5sum)
  if [ "$now" != "$first" ]; then
    echo "FAIL: run $i of /C /V differs from the first"
    fail=1
    break
  fi
done
exit $fail
