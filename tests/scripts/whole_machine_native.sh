#!/usr/bin/env bash
# The native program describes the whole machine whatever its processor set:
# under taskset, the last processor alone, the upper half and every other
# processor give the full set's report in every form (the survey's own line
# and JSON member, which say how it surveyed, aside). Reported as skipped
# (exit code 77) without taskset or two allowed processors.
set -u
tavrik32=$1
allowed=$(nproc 2> /dev/null || echo 1)
if ! command -v taskset > /dev/null || [ "$allowed" -lt 2 ]; then
  echo "SKIPPED: whole machine under taskset: taskset or two allowed processors missing" \
    "($allowed allowed)"
  exit 77
fi
# The processors this test may use, as taskset lists them.
cpus=$(taskset -cp $$ | sed 's/.*: //')
mapfile -t numbers < <(echo "$cpus" | tr ',' '\n' | awk -F- '{ last = NF > 1 ? $2 : $1; for (n = $1; n <= last; n++) print n }')
count=${#numbers[@]}
last=${numbers[$((count - 1))]}
upper=$(printf '%s,' "${numbers[@]:$((count / 2))}" | sed 's/,$//')
every_other=$(for ((i = 1; i < count; i += 2)); do printf '%s,' "${numbers[$i]}"; done | sed 's/,$//')
[ -n "$every_other" ] || every_other=$last
without_survey() {
  grep -av -e '^ Processors surveyed : ' -e '^  "survey": '
}
fail=0
for form in "/V /C" "/X /C" "/S /C" "/J /C" "/P /C" "/E /C"; do
  # shellcheck disable=SC2086
  whole=$(timeout 60 "$tavrik32" $form | without_survey)
  for set in "$last" "$upper" "$every_other"; do
    # shellcheck disable=SC2086
    got=$(timeout 60 taskset -c "$set" "$tavrik32" $form | without_survey)
    if [ "$got" != "$whole" ]; then
      echo "FAIL: taskset -c $set $form differs from the whole set's report:"
      diff <(echo "$whole") <(echo "$got") | head -10
      fail=1
    fi
  done
done
[ $fail = 0 ] && echo "whole machine under taskset: $count processors, 3 sets, 6 forms"
exit $fail
