#!/usr/bin/env bash
# The real programs: exit code 0 with standard output closed or cut short,
# CR LF kept through a pipe, and the replay tool's errors.
set -u
tavrik32=$1
replay=$2
dumps=$3
fail=0
check() {  # description, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: expected [$2], got [$3]"
    fail=1
  fi
}

"$tavrik32" /C >&-
check "tavrik32 /C with stdout closed" 0 $?
"$tavrik32" /C /V | head -c 1 >/dev/null
check "tavrik32 /C /V piped into head -c 1" 0 "${PIPESTATUS[0]}"
"$tavrik32" /X /C | head -c 1 >/dev/null
check "tavrik32 /X /C piped into head -c 1" 0 "${PIPESTATUS[0]}"
"$tavrik32" /C > /dev/full
check "tavrik32 /C into a full device" 0 $?
crlf=$("$tavrik32" /? | od -An -c | tr -d ' \n' | grep -c '\\r\\n')
check "CR LF through a pipe" 1 "$crlf"
# The program's own name is no option.
help=$("$tavrik32" /C | grep -c 'Syntax:')
check "no help without /? or /H" 0 "$help"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'CPU 0:\n   0x00000000 0x00: eax=0x1 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n' > "$tmp/ok.txt"
printf 'CPU 0:\n   0x00000000 0x00: eax=0x1 ebx=0x7Q6e6547 ecx=0x0 edx=0x0\n' > "$tmp/bad.txt"

"$replay" "$tmp/ok.txt" /C > "$tmp/out" 2> "$tmp/err"
check "replay of a good dump" 0 $?
check "replay writes nothing on stderr" "" "$(cat "$tmp/err")"

run_error() {  # description, expected stderr fragment, args...
  local what=$1 fragment=$2
  shift 2
  "$replay" "$@" > "$tmp/out" 2> "$tmp/err"
  local rc=$?
  check "$what: exit code" 2 $rc
  check "$what: no report" "" "$(cat "$tmp/out")"
  case "$(cat "$tmp/err")" in
    *"$fragment"*) ;;
    *) echo "FAIL: $what: stderr [$(cat "$tmp/err")] lacks [$fragment]"; fail=1 ;;
  esac
  [ "$(wc -l < "$tmp/err")" = 1 ] || { echo "FAIL: $what: not one line"; fail=1; }
}
run_error "missing dump" "$tmp/none.txt" "$tmp/none.txt"
run_error "unreadable dump" "$tmp" "$tmp"
run_error "malformed register" "$tmp/bad.txt:2" "$tmp/bad.txt"
run_error "unknown setting" "--frobnicate" --frobnicate "$tmp/ok.txt"
run_error "malformed setting" "--wow64" --wow64=3 "$tmp/ok.txt"
run_error "no dump" "no dump file" --os=6.1

"$replay" --os=5.1 --wow64=0 --clock-mhz=2400 "$dumps/intel/intel-0206A7-sandybridge.txt" /S /C > "$tmp/out"
check "replay of a real dump" 0 $?
exit $fail
