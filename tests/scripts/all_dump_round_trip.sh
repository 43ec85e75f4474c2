#!/usr/bin/env bash
# The native round trip: the replay of the program's own /A output prints
# what the program prints on this machine, byte for byte, for each form that
# does not time the clock (/A measures it once; the forms that time it again
# would differ by the measurement). The dump names the Linux build's system,
# so the replay writes its LF and its debug dump's kernel line.
set -u
tavrik32=$1
replay=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

"$tavrik32" /A > "$tmp/all.txt"
rc=$?
[ $rc = 0 ] || { echo "FAIL: /A: exit code $rc"; fail=1; }
head -1 "$tmp/all.txt" | grep -aq '^# tavrik32 [0-9.]* /A: ' ||
  { echo "FAIL: /A: first line [$(head -1 "$tmp/all.txt")]"; fail=1; }
sed -n 2p "$tmp/all.txt" | grep -aq '^# settings: ' ||
  { echo "FAIL: /A: second line [$(sed -n 2p "$tmp/all.txt")]"; fail=1; }
for options in "/V /C" "/X /C" "/S /C" "/D" "/J /C" "/E /C"; do
  # shellcheck disable=SC2086
  "$tavrik32" $options > "$tmp/native"
  # shellcheck disable=SC2086
  "$replay" "$tmp/all.txt" $options > "$tmp/replayed" 2> "$tmp/err"
  rc=$?
  if [ $rc != 0 ]; then
    echo "FAIL: replay $options: exit code $rc: $(cat "$tmp/err")"
    fail=1
  elif ! cmp -s "$tmp/native" "$tmp/replayed"; then
    echo "FAIL: $options: the replay differs from the program"
    diff <(cat -A "$tmp/native") <(cat -A "$tmp/replayed") | head -12
    fail=1
  fi
done
[ $fail = 0 ] && echo "round trip of $(grep -ac '^CPU ' "$tmp/all.txt") processors:" \
  "$(sed -n 2p "$tmp/all.txt" | tr -d '\r')"
exit $fail
