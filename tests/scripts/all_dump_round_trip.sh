#!/usr/bin/env bash
# The native round trip: the replay of the program's own /A output prints
# what the program prints on this machine, byte for byte, for each form that
# does not time the clock (/A measures it once; the forms that time it again
# would differ by the measurement). The dump names the Linux build's system,
# so the replay writes its LF and its debug dump's kernel line. And the
# replay's own round trip on register mutations of the corpus.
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

# The replay's round trip on the register mutations of the corpus (one field
# changed in every block or in the last alone, lib/mutate_dumps.py): the
# replay of a machine's /A output gives what the machine gives, for the same
# forms. Unusual machines included: a highest leaf below the leaves the
# program's steps read, a last processor whose highest leaves are below the
# first's.
dumps=$3
cases=400
python3 "$(dirname "$0")/lib/mutate_dumps.py" "$dumps" "$tmp/mutated" "$cases"
round_trip() {  # replay, mutated dump: a line for each form that differs
  local replay=$1 dump=$2 all=${2%.txt}.all options machine=()
  "$replay" "$dump" /A > "$all" 2> "$all.err" || { echo "$dump: /A: $(cat "$all.err")"; return; }
  # The Windows program's /A holds its first 32 processors: the replay of it
  # is the machine whose operating system tells no more than those.
  [ "$(grep -c '^CPU ' "$dump")" -le 32 ] || machine=(--os-topology=none)
  for options in "/V /C" "/X /C" "/S /C" "/D" "/J /C" "/E /C"; do
    # shellcheck disable=SC2086
    cmp -s <("$replay" "${machine[@]}" "$dump" $options 2>&1) <("$replay" "$all" $options 2>&1) ||
      echo "$dump [$options]: $(head -1 "$dump")"
  done
}
export -f round_trip
find "$tmp/mutated" -name 'mutation-*.txt' | sort |
  xargs -P "$(nproc 2> /dev/null || echo 2)" -I{} bash -c 'round_trip "$1" "$2"' _ "$replay" {} \
    > "$tmp/mutation-faults"
if [ -s "$tmp/mutation-faults" ]; then
  echo "FAIL: the round trip of $(cut -d' ' -f1 "$tmp/mutation-faults" | sort -u | wc -l) of" \
    "$cases register mutations:"
  head -20 "$tmp/mutation-faults"
  fail=1
else
  echo "round trip of $cases register mutations of the corpus"
fi
exit $fail
