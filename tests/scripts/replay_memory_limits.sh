#!/usr/bin/env bash
# The replay tool under a memory limit: a dump is read as a stream, so that
# neither a dump of 64 MB nor one above it needs its size in memory, and a
# dump whose leaves need more memory than the process may have is refused
# with one line and exit code 2, not an abort. Not among the sanitizer
# build's tests: AddressSanitizer reserves terabytes of address space and
# aborts where an allocation fails, so no such limit can be set under it.
set -u
replay=$2
dumps=$3
fail=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck source=lib/check.sh
. "$(dirname "$0")/lib/check.sh"
limited() {  # KB of address space, command...: the command under that limit
  local kb=$1
  shift
  (ulimit -v "$kb" && "$@")
}
sandy=$dumps/intel/intel-0206A7-sandybridge.txt
[ -f "$sandy" ] || { echo "FAIL: no dump at $sandy"; exit 1; }

# A real dump, then comment lines up to 64 MB, and one line more.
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
limited 40000 "$replay" "$tmp/64mb.txt" /S /C > /dev/null 2>&1
check "a dump of 64 MB in 40 MB of address space: exit code" 0 $?
limited 40000 "$replay" "$tmp/over.txt" /S /C > /dev/null 2>&1
check "a dump above 64 MB in 40 MB of address space: exit code" 2 $?
rm -f "$tmp/64mb.txt" "$tmp/over.txt"

# A dump whose leaves take some 30 MB; the replay of a small dump needs less
# than 8 MB of address space.
python3 - "$tmp" << 'PY'
import sys
with open(f"{sys.argv[1]}/big.txt", "w") as f:
    for cpu in range(1600):
        f.write(f"CPU {cpu}:\n")
        f.write("   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n")
        for sub in range(256):
            f.write(f"   0x00000004 0x{sub:02x}: eax=0x{sub:08x} ebx=0x{cpu:08x} ecx=0x00000000 edx=0x00000000\n")
PY
limited 24000 "$replay" "$sandy" /S /C > /dev/null 2>&1
check "a small dump in 24 MB of address space: exit code" 0 $?
limited 24000 "$replay" "$tmp/big.txt" /S /C > "$tmp/out" 2> "$tmp/err"
check "a dump beyond the memory limit: exit code" 2 $?
check "a dump beyond the memory limit: message" \
  "tavrik32-replay: $tmp/big.txt: not enough memory to replay the dump" "$(cat "$tmp/err")"
"$replay" "$tmp/big.txt" /S /C > /dev/null 2> "$tmp/err"
check "the same dump without a limit: exit code" 0 $?
[ $fail = 0 ] && echo "ok: dumps of 64 MB and above read within 40 MB; a dump beyond the limit refused"
exit $fail
