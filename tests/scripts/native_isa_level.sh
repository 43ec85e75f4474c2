#!/usr/bin/env bash
# The usable x86-64 level of this machine is glibc's: the highest level that
# the dynamic loader's --help marks "supported" (glibc 2.33 and later list
# them under "Subdirectories of glibc-hwcaps directories"), in /E and /J;
# --require= of that level is met (exit code 0) and of the next level, where
# there is one, not (exit code 1).
set -u
tavrik32=$1
loader=""
for candidate in /lib64/ld-linux-x86-64.so.2 /lib/ld-linux.so.2; do
  [ -x "$candidate" ] && { loader=$candidate; break; }
done
if [ -z "$loader" ]; then
  echo "SKIPPED: no x86 dynamic loader to ask"
  exit 77
fi
levels=$("$loader" --help 2>/dev/null |
  sed -n 's/^  \(x86-64-v[234]\) (supported, searched)$/\1/p')
if ! "$loader" --help 2>/dev/null | grep -q 'glibc-hwcaps'; then
  echo "SKIPPED: $loader lists no glibc-hwcaps levels (glibc older than 2.33)"
  exit 77
fi
# The highest level marked supported; the baseline where none is.
want=$(printf '%s\n' "$levels" | sort -V | tail -1)
want=${want:-x86-64}
got=$("$tavrik32" /E /C | tr -d '\r' | sed -n 's/^ x86-64 level        : \([^ ]*\).*/\1/p')
json=$("$tavrik32" /J /C | tr -d '\r' | grep -o '"isa": {"level": "[^"]*"' | sed 's/.*: "//; s/"$//')
fail=0
[ "$got" = "$want" ] || { echo "FAIL: /E says [$got], glibc's loader [$want]"; fail=1; }
[ "$json" = "$want" ] || { echo "FAIL: /J says [$json], glibc's loader [$want]"; fail=1; }
out=$("$tavrik32" "--require=$want")
rc=$?
line=$(printf '%-21s: yes' "$want")
[ "$rc" = 0 ] && [ "$out" = "$line" ] ||
  { echo "FAIL: --require=$want: exit code $rc, [$out], wanted [$line]"; fail=1; }
case "$want" in
  x86-64) next=x86-64-v2 ;;
  x86-64-v2) next=x86-64-v3 ;;
  x86-64-v3) next=x86-64-v4 ;;
  *) next="" ;;
esac
if [ -n "$next" ]; then
  out=$("$tavrik32" "--require=$want,$next")
  rc=$?
  [ "$rc" = 1 ] && [[ "$out" == "$line"$'\n'"$(printf '%-21s: no' "$next")"* ]] ||
    { echo "FAIL: --require=$want,$next: exit code $rc, [$out]"; fail=1; }
fi
[ $fail = 0 ] && echo "ok: $want, as $loader --help says, and --require=$want exits 0${next:+, $next 1}"
exit $fail
