#!/usr/bin/env bash
# Every dump of the corpus with every option set through tavrik32-replay: exit code
# 0, nothing on standard error (in the sanitizer build a finding is written
# there), and the same bytes on a second run.
set -u
replay=$2
dumps=$3
if [ ! -d "$dumps" ]; then
  echo "FAIL: dump sweep: no CPUID dumps at $dumps"
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
runs=0
option_sets=("" "/V" "/S" "/S /C" "/F" "/X" "/X /C" "/D" "/R")
while IFS= read -r dump; do
  for options in "${option_sets[@]}"; do
    # shellcheck disable=SC2086
    "$replay" "$dump" $options > "$tmp/a" 2> "$tmp/err"
    rc=$?
    # shellcheck disable=SC2086
    "$replay" "$dump" $options > "$tmp/b" 2>> "$tmp/err"
    runs=$((runs + 1))
    if [ $rc -ne 0 ] || [ -s "$tmp/err" ] || ! cmp -s "$tmp/a" "$tmp/b"; then
      echo "FAIL: $dump [$options]: exit $rc"
      head -c 2000 "$tmp/err"
      fail=1
    fi
  done
done < <(find "$dumps" -name '*.txt' -type f | sort)
if [ "$runs" -eq 0 ]; then
  echo "FAIL: dump sweep: no CPUID dumps (*.txt) under $dumps"
  exit 1
fi
echo "dump sweep: $runs runs"
exit $fail
