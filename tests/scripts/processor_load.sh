#!/usr/bin/env bash
# The native program idle and with every processor busy: no hang, exit code
# 0, a clock within 0.5 % of the kernel's time-stamp-counter frequency (or
# one of the measurement's failure lines), and identical bytes over repeated
# runs. Reported as skipped (exit code 77) where the kernel does not say its
# frequency, once everything else has passed.
set -u
tavrik32=$1
fail=0
cpus=$(nproc --all 2>/dev/null || echo 1)

run() {  # timeout guard: a hang is a failure
  timeout 60 "$@"
}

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
# Many /A runs at once on the busy machine: each dump has a clock, measured
# or, where every attempt was interrupted, the rate the kernel states, with
# the comment line that says so.
tmp=$(mktemp -d)
runs=$((3 * cpus))
apids=()
for i in $(seq 1 "$runs"); do
  run "$tavrik32" /A > "$tmp/all-$i.txt" &
  apids+=($!)
done
wait "${apids[@]}"
stated=0
for i in $(seq 1 "$runs"); do
  settings=$(sed -n 2p "$tmp/all-$i.txt")
  clock=$(printf '%s' "$settings" | grep -o -- '--clock-mhz=[0-9.]*')
  if [ -z "$clock" ]; then
    echo "FAIL: /A run $i of $runs under load wrote no clock: [$settings]"
    fail=1
    break
  fi
  if sed -n 3p "$tmp/all-$i.txt" | grep -aq '^# --clock-mhz is '; then
    stated=$((stated + 1))
  else
    value=${clock#--clock-mhz=}
    check_clock "/A run $i under load" "${value%%.*}"
  fi
done
rm -rf "$tmp"
echo "$runs /A runs under load: each wrote a clock, $stated of them the stated rate"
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
if [ $fail = 0 ] && ! [ "${kernel_khz:-0}" -gt 0 ]; then
  echo "SKIPPED: the clock is not compared: the kernel's time-stamp-counter frequency is unknown" \
    "(no 'tsc:' line in dmesg, and not a virtual machine with a constant TSC)"
  exit 77
fi
exit $fail
