#!/usr/bin/env bash
# The Linux program does not take the kernel's files on trust, each replaced
# by a bind mount in a private mount namespace:
# - with /sys/devices/system/cpu/online a malformed list, or one that leaves
#   out processors the program runs on, the reports are those of the real
#   list, with nothing on standard error (the sanitizer build reports any
#   undefined behaviour there);
# - without a clock in /proc/cpuinfo (and the cpufreq base frequency), /R
#   has no value in any form, as a missing registry value on Windows.
# Needs root for the mount namespace, and a process that may run on every
# online processor; reported as skipped (exit code 77) otherwise.
set -u
tavrik32=$1
fail=0
online=/sys/devices/system/cpu/online
if [ "$(id -u)" != 0 ] || ! unshare -m true 2> /dev/null; then
  echo "SKIPPED: replacing $online needs root and a private mount namespace (unshare -m)"
  exit 77
fi
if [ "$(nproc)" != "$(getconf _NPROCESSORS_ONLN)" ]; then
  echo "SKIPPED: the process may not run on every online processor ($(nproc) of" \
    "$(getconf _NPROCESSORS_ONLN)), so the real list and the affinity set differ"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The program's outputs, each form in its file of folder $1, with the list
# replaced by the text $2 (none: the real list).
reports() {
  local dir=$1 text=$2
  mkdir -p "$dir"
  printf '%s' "$text" > "$dir/list"
  local mount=""
  [ "$text" = none ] || mount="mount --bind '$dir/list' $online &&"
  unshare -m sh -c "$mount
    '$tavrik32' /V /C > '$dir/verbose' 2> '$dir/err' &&
    '$tavrik32' /E /C > '$dir/extended' 2>> '$dir/err' &&
    '$tavrik32' /D > '$dir/debug' 2>> '$dir/err' &&
    '$tavrik32' /J /C > '$dir/json' 2>> '$dir/err' &&
    '$tavrik32' /A 2>> '$dir/err' | grep -ao -- '--threads=[0-9]*' > '$dir/threads'"
  echo $?
}

[ "$(reports "$tmp/real" none)" = 0 ] || { echo "FAIL: the reports with the real list"; exit 1; }
n=$(getconf _NPROCESSORS_ONLN)
short=$((n > 1 ? n - 2 : 0))
i=0
for text in "-1" "" "garbage" "5-3" "0-65535" "0-$short" "0,,1" "0-3 "$'\n' "$(cat $online)"; do
  i=$((i + 1))
  rc=$(reports "$tmp/$i" "$text")
  if [ "$rc" != 0 ]; then
    echo "FAIL: online list [$text]: the program's exit code $rc"
    fail=1
    continue
  fi
  [ -s "$tmp/$i/err" ] && { echo "FAIL: online list [$text]: $(head -3 "$tmp/$i/err")"; fail=1; }
  for form in verbose extended debug json threads; do
    cmp -s "$tmp/real/$form" "$tmp/$i/$form" || {
      echo "FAIL: online list [$text]: the $form report differs from the real list's"
      diff "$tmp/real/$form" "$tmp/$i/$form" | head -6
      fail=1
    }
  done
done
[ $fail = 0 ] && echo "malformed online lists give the real list's reports ($(cat "$tmp/real/threads"))"

# No "cpu MHz" line (an empty /proc/cpuinfo) and no cpufreq base frequency:
# /R has no value.
: > "$tmp/empty"
base=/sys/devices/system/cpu/cpu0/cpufreq/base_frequency
hide="mount --bind '$tmp/empty' /proc/cpuinfo"
[ -e "$base" ] && hide+=" && mount --bind '$tmp/empty' $base"
unshare -m sh -c "$hide &&
  '$tavrik32' /R > '$tmp/r' && '$tavrik32' /F /R > '$tmp/f' && '$tavrik32' /J /R > '$tmp/j' &&
  '$tavrik32' /P /R > '$tmp/p' && '$tavrik32' /S /R > '$tmp/s'" 2> "$tmp/err"
# shellcheck source=lib/check.sh
. "$(dirname "$0")/lib/check.sh"
check "/R without a clock: exit codes and stderr" "" "$(cat "$tmp/err")"
check "/R without a clock: the speed line" ' Internal CPU speed  : ' \
  "$(grep -a '^ Internal CPU speed' "$tmp/r")"
check "/F /R without a clock" "" "$(cat "$tmp/f")"
check "/J /R without a clock" '  "clock_mhz": null,' "$(grep -a '"clock_mhz"' "$tmp/j")"
check "/P /R without a clock" 0 "$(grep -ac tavrik32_clock_hertz "$tmp/p")"
check "/S /R without a clock: ends in the blank" " " "$(tail -c 1 "$tmp/s")"
exit $fail
