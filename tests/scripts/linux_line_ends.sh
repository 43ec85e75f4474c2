#!/usr/bin/env bash
# The Linux build writes Linux's line ends: LF, and no CR byte at all, in
# every form, so that `$(tavrik32 --version)` and a field cut from a line
# hold no CR. What it writes is the Windows program's bytes with each CR LF
# turned into LF: the replay of its own /A output shows it for the forms
# that do not time the clock again, as the Linux build (the same bytes) and
# as the Windows program (CR LF).
#   $1 tavrik32   $2 tavrik32-replay
set -u
tavrik32=$1
replay=$2
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for options in "" "/V" "/V /C" "/E /C" "/S" "/S /C" "/F" "/R" "/X /C" "/J /C" "/P /C" "/D" "/A" \
  "/?" "--help" "--version"; do
  # shellcheck disable=SC2086
  timeout 60 "$tavrik32" $options > "$tmp/out"
  crs=$(tr -dc '\r' < "$tmp/out" | wc -c)
  [ "$crs" = 0 ] || { echo "FAIL: tavrik32 $options writes $crs CR bytes"; fail=1; }
  [ -s "$tmp/out" ] || { echo "FAIL: tavrik32 $options writes nothing"; fail=1; }
done

release=$("$tavrik32" /X /C | sed -n 's|^  <version>\(.*\)</version>$|\1|p')
[ -n "$release" ] || { echo "FAIL: no release version in the XML head"; fail=1; }
[ "$("$tavrik32" --version)" = "tavrik32 $release" ] ||
  { echo "FAIL: \$(tavrik32 --version) is [$("$tavrik32" --version | cat -A)]"; fail=1; }
vendor=$("$tavrik32" /C | grep 'CPU-ID Vendor string' | awk -F': ' '{print $2}')
[[ "$vendor" =~ ^[[:print:]]+$ ]] || { echo "FAIL: a field cut from a line: [$(cat -A <<<"$vendor")]"; fail=1; }

"$tavrik32" /A > "$tmp/all.txt"
for options in "/V /C" "/X /C" "/S /C" "/J /C" "/E /C"; do
  # shellcheck disable=SC2086
  "$tavrik32" $options > "$tmp/native"
  # The dump names the Linux build's system, so its replay writes LF too.
  # shellcheck disable=SC2086
  "$replay" "$tmp/all.txt" $options > "$tmp/linux"
  cmp -s "$tmp/native" "$tmp/linux" ||
    { echo "FAIL: $options: the replay of the Linux dump differs from the native bytes"; fail=1; }
  # shellcheck disable=SC2086
  "$replay" --system=windows "$tmp/all.txt" $options > "$tmp/windows"
  [ "$options" = "/S /C" ] || grep -q $'\r$' "$tmp/windows" ||
    { echo "FAIL: the replay's $options has no CR LF"; fail=1; }
  python3 -c 'import sys; sys.stdout.buffer.write(open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n"))' \
    "$tmp/windows" > "$tmp/converted"
  cmp -s "$tmp/native" "$tmp/converted" ||
    {
      echo "FAIL: $options: not the Windows bytes with CR LF turned into LF"
      diff <(cat -A "$tmp/native") <(cat -A "$tmp/converted") | head
      fail=1
    }
done
[ $fail = 0 ] && echo "ok: no CR in any form; the Windows bytes with CR LF as LF"
exit $fail
