#!/usr/bin/env bash
# The replay tool reads a dump as a stream and within limits: an endless or
# huge input (/dev/zero, a sparse 3 GB file, more than 64 MB) is refused at
# once with one line and exit code 2, reading no more than it must; a dump
# cut short is refused, naming the file and line. The memory limits are
# replay_memory_limits.sh's.
set -u
replay=$2
dumps=$3
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=lib/check.sh
. "$(dirname "$0")/lib/check.sh"
refused() {  # description, expected message, arguments...
  local what=$1 message=$2
  shift 2
  timeout 20 "$replay" "$@" > "$tmp/out" 2> "$tmp/err"
  check "$what: exit code" 2 $?
  check "$what: message" "tavrik32-replay: $message" "$(cat "$tmp/err")"
  check "$what: no report" 0 "$(wc -c < "$tmp/out")"
}

refused "/dev/zero" "/dev/zero:1: line holds a NUL byte" /dev/zero /V
truncate -s 3G "$tmp/sparse.txt"
refused "a sparse 3 GB file" "$tmp/sparse.txt:1: line holds a NUL byte" "$tmp/sparse.txt" /V
rm -f "$tmp/sparse.txt"

# A real dump, then comment lines up to 64 MB and one line more.
sandy=$dumps/intel/intel-0206A7-sandybridge.txt
python3 - "$sandy" "$tmp" << 'PY'
import sys
dump, tmp = open(sys.argv[1], "rb").read(), sys.argv[2]
limit = 64 << 20
fill = limit - len(dump)
with open(f"{tmp}/64mb.txt", "wb") as f:
    f.write(dump + (b"#" * 1023 + b"\n") * (fill // 1024) + b"#" * (fill % 1024 - 1) + b"\n")
with open(f"{tmp}/over.txt", "wb") as f:
    f.write(dump + (b"#" * 1023 + b"\n") * (fill // 1024 + 1))
PY
check "the 64 MB dump's size" $((64 << 20)) "$(wc -c < "$tmp/64mb.txt")"
"$replay" "$tmp/64mb.txt" /S /C > "$tmp/out" 2> "$tmp/err"
check "a dump of 64 MB: exit code" 0 $?
"$replay" "$sandy" /S /C | cmp -s - "$tmp/out" ||
  { echo "FAIL: a dump of 64 MB is not its machine"; fail=1; }
refused "a dump above 64 MB" "$tmp/over.txt: the dump is larger than 64 MB, which no machine's dump is" \
  "$tmp/over.txt" /S /C
rm -f "$tmp/64mb.txt" "$tmp/over.txt"

# 4096 blocks are taken, one more is refused.
python3 - "$tmp" << 'PY'
import sys
leaf0 = "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
for name, n in (("4096", 4096), ("4097", 4097)):
    with open(f"{sys.argv[1]}/{name}.txt", "w") as f:
        f.write("".join(f"CPU {i}:\n{leaf0}" for i in range(n)))
PY
"$replay" "$tmp/4096.txt" /S /C > /dev/null 2> "$tmp/err"
check "4096 blocks: exit code" 0 $?
refused "4097 blocks" "$tmp/4097.txt:8193: more than 4096 CPU blocks, which no machine has" \
  "$tmp/4097.txt" /S /C

# A dump cut short: within a register value, after a block's header, at a
# block boundary (its settings line names the blocks it lost).
turin=$dumps/amd/amd-B00F21-turin-kvm.txt
"$replay" "$turin" /A > "$tmp/all.txt"
line=$(grep -an '^CPU 11:' "$tmp/all.txt" | cut -d: -f1)
head -n $((line - 1)) "$tmp/all.txt" > "$tmp/blocks.txt"
refused "a dump cut at a block boundary" \
  "$tmp/blocks.txt:2: the settings line's '--affinity=7FFF' names processors 11 to 14, whose blocks the dump lacks (it holds 0 to 10): is it cut short?" \
  "$tmp/blocks.txt" /V /C
head -n "$line" "$tmp/all.txt" > "$tmp/header.txt"
refused "a dump cut after a header" "$tmp/header.txt:$line: the \"CPU N:\" block holds no leaf" \
  "$tmp/header.txt" /V /C
head -c $(($(grep -abo 'edx=0x' "$tmp/all.txt" | tail -1 | cut -d: -f1) + 11)) "$tmp/all.txt" > "$tmp/value.txt"
refused "a dump cut within a value" \
  "$tmp/value.txt:$(wc -l < "$tmp/all.txt"): register edx is not 0x and 8 hexadecimal digits" \
  "$tmp/value.txt" /V /C

exit $fail
