#!/usr/bin/env bash
# The debug dump's operating-system lines on Linux: the kernel release as the
# version, on a line that names the kernel, "64-bit" on a 64-bit kernel (the WOW64 question is asked from
# version 5.1 on), and from version 6.1 on the processor group count, one
# group per 64 online processors.
set -u
tavrik32=$1
fail=0
IFS=. read -r major minor patch <<<"$(uname -r | grep -o '^[0-9]*\.[0-9]*\.[0-9]*')"
patch=${patch:-0}
version=$(( (major & 255) * 256 + (minor & 255) ))
bits=32-bit
if [ "$(uname -m)" = x86_64 ] && [ "$version" -ge $((0x501)) ]; then
  bits=64-bit
fi
out=$(timeout 60 "$tavrik32" /D)
line=$(printf '%s\n' "$out" | grep -a '^ Kernel version      : ')
want=" Kernel version      : $major.$minor.$((patch & 65535)); $bits; "
[ "$line" = "$want" ] || { echo "FAIL: OS line [$line], wanted [$want]"; fail=1; }

groups=$(printf '%s\n' "$out" | grep -a '^ CPU Group count     : ')
online=$(getconf _NPROCESSORS_ONLN)
want_groups=""
if [ "$bits" = 64-bit ] && [ "$version" -ge $((0x601)) ]; then
  want_groups=" CPU Group count     : $(( (online + 63) / 64 ))"
fi
[ "$groups" = "$want_groups" ] || { echo "FAIL: group line [$groups], wanted [$want_groups]"; fail=1; }

! grep -aq '^ Windows version' <<<"$out" || { echo "FAIL: a Windows version line on Linux"; fail=1; }

# The thread count of that path is the online processors.
threads=$(timeout 60 "$tavrik32" /C | grep -a '^ System CPU count' | grep -o '[0-9]* Thread' | grep -o '[0-9]*')
[ "$threads" = "$online" ] || { echo "FAIL: $threads threads, $online processors online"; fail=1; }
exit $fail
