#!/usr/bin/env bash
# The real programs: exit code 0 for an output written whole and 1 for one
# that is not (a full device, a closed output, a reader that has gone), a
# non-blocking pipe waited for, Linux's LF line ends through a pipe, and
# the replay tool's errors.
set -u
tavrik32=$1
replay=$2
dumps=$3
fail=0
# shellcheck source=lib/check.sh
. "$(dirname "$0")/lib/check.sh"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf 'CPU 0:\n   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n' > "$tmp/ok.txt"

# An output that is lost exits with 1: a refused write says so in one line
# on standard error (so that `tavrik32 /P /C > f.$$ && mv f.$$ f` publishes
# no empty file), a closed output or a reader that has gone says nothing.
full_message='tavrik32: cannot write to standard output: No space left on device'
replay_full="tavrik32-replay: cannot write to standard output: No space left on device"
while IFS='|' read -r what message command; do
  eval "$command" 2> "$tmp/err"
  rc=$?
  check "$what: exit code" 1 "$rc"
  check "$what: standard error" "$(eval echo "\"$message\"")" "$(cat "$tmp/err")"
done << 'CASES'
tavrik32 /C with stdout closed||"$tavrik32" /C >&-
tavrik32 /A with stdout closed||"$tavrik32" /A >&-
tavrik32 /? with stdout closed||"$tavrik32" /? >&-
tavrik32 /C into a full device|$full_message|"$tavrik32" /C > /dev/full
tavrik32 /P /C into a full device|$full_message|"$tavrik32" /P /C > /dev/full
tavrik32 /A into a full device|$full_message|"$tavrik32" /A > /dev/full
tavrik32 --version into a full device|$full_message|"$tavrik32" --version > /dev/full
replay /V into a full device|$replay_full|"$replay" "$tmp/ok.txt" /V > /dev/full
replay --help into a full device|$replay_full|"$replay" --help > /dev/full
replay --tables with stdout closed||"$replay" --tables >&-
CASES

# A pipe whose reader has gone before the first byte: exit code 1 and no
# message (as head expects); a non-blocking pipe of one page whose reader
# is slow: waited for, the whole output and exit code 0.
pipe_run() {  # how (gone|slow), program and arguments...
  python3 - "$@" << 'PY'
import fcntl, os, subprocess, sys, time
how, command = sys.argv[1], sys.argv[2:]
read_end, write_end = os.pipe()
if how == "gone":
    os.close(read_end)
else:
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
child = subprocess.Popen(command, stdout=write_end, stderr=subprocess.PIPE)
os.close(write_end)
data = b""
if how == "slow":
    time.sleep(0.3)  # the child meanwhile finds the pipe full
    while chunk := os.read(read_end, 1000):
        data += chunk
        time.sleep(0.001)
errors = child.stderr.read()
code = child.wait()
sys.stdout.buffer.write(data)
sys.stderr.write(f"{code}|{errors.decode(errors='replace')}")
PY
}
for args in "/C /V" "/A" "/X /C"; do
  # shellcheck disable=SC2086
  pipe_run gone "$tavrik32" $args > /dev/null 2> "$tmp/status"
  check "tavrik32 $args into a pipe whose reader has gone" "1|" "$(cat "$tmp/status")"
done
pipe_run gone "$replay" "$tmp/ok.txt" /V > /dev/null 2> "$tmp/status"
check "replay into a pipe whose reader has gone" "1|" "$(cat "$tmp/status")"
pipe_run slow "$tavrik32" /A > "$tmp/slow.txt" 2> "$tmp/status"
check "tavrik32 /A into a slow non-blocking pipe" "0|" "$(cat "$tmp/status")"
check "tavrik32 /A into a slow non-blocking pipe: one block per processor" "$(nproc)" \
  "$(grep -ac '^CPU ' "$tmp/slow.txt")"
"$replay" "$tmp/slow.txt" /S /C > /dev/null 2> "$tmp/err"
check "tavrik32 /A into a slow non-blocking pipe: the replay takes it" "" "$(cat "$tmp/err")"
pipe_run slow "$replay" "$tmp/slow.txt" /A > "$tmp/slow-again.txt" 2> "$tmp/status"
check "replay /A into a slow non-blocking pipe" "0|" "$(cat "$tmp/status")"
"$replay" "$tmp/slow.txt" /A | cmp -s - "$tmp/slow-again.txt" ||
  { echo "FAIL: replay /A into a slow non-blocking pipe: not the whole output"; fail=1; }

check "LF through a pipe" "0a 20 43" "$("$tavrik32" /? | head -c 3 | od -An -tx1 | sed 's/^ //')"
# The program's own name is no option.
help=$("$tavrik32" /C | grep -c 'Syntax:')
check "no help without /? or /H" 0 "$help"
# --help prints what /? prints and then the long options; --version the
# name and the whole release version (the XML head's) and the line end; both
# exit 0, and the first of them wins.
"$tavrik32" /? > "$tmp/slash-help"
"$tavrik32" --help > "$tmp/help"
head -c "$(wc -c < "$tmp/slash-help")" "$tmp/help" | cmp -s - "$tmp/slash-help" ||
  { echo "FAIL: --help does not begin with the /? text"; fail=1; }
for option in --verbose --extended --short --frequency --xml --json --prometheus --dump --debug \
  --no-clock --registry-clock --help --version --require=; do
  tail -c +"$(($(wc -c < "$tmp/slash-help") + 1))" "$tmp/help" | grep -q -- "$option" ||
    { echo "FAIL: --help does not name $option"; fail=1; }
done
release=$("$tavrik32" /X /C | sed -n 's|^  <version>\(.*\)</version>$|\1|p')
printf 'tavrik32 %s\n' "$release" > "$tmp/version"
while read -r expected args; do
  # shellcheck disable=SC2086
  "$tavrik32" $args > "$tmp/out"
  check "tavrik32 $args: exit code" 0 $?
  cmp -s "$tmp/$expected" "$tmp/out" || { echo "FAIL: tavrik32 $args: not the $expected text"; fail=1; }
done << 'CASES'
help --help
help /X --help
help --help --version
help "--help"
slash-help /? --help
version --version
version /S --version
version --version /?
version --json --version
CASES
# --require: 0 when every item is met, 1 when one is not, 2 for an unknown
# or empty item (one message on standard error, nothing on standard output).
"$tavrik32" --require=x86-64 > "$tmp/out" 2> "$tmp/err"
check "--require=x86-64: exit code" 0 $?
check "--require=x86-64: output" "x86-64               : yes" "$(cat "$tmp/out")"
"$tavrik32" --require=x86-64,3dnow > "$tmp/out" 2> "$tmp/err"
check "--require=x86-64,3dnow: exit code" 1 $?
check "--require=x86-64,3dnow: lines" 2 "$(wc -l < "$tmp/out")"
for list in rhel-8 "" "rhel-9,"; do
  "$tavrik32" "--require=$list" > "$tmp/out" 2> "$tmp/err"
  check "--require=$list: exit code" 2 $?
  check "--require=$list: standard output" "" "$(cat "$tmp/out")"
  check "--require=$list: one message" 1 "$(wc -l < "$tmp/err")"
  grep -q 'rhel-9, rhel-10, sles-16, windows-11-24h2' "$tmp/err" ||
    { echo "FAIL: --require=$list: the message names no profiles: $(cat "$tmp/err")"; fail=1; }
done
# The replay passes the code on; its own exit 2 for a bad dump stays.
while read -r expected dump list; do
  "$replay" "$dumps/$dump" "--require=$list" > "$tmp/out" 2> "$tmp/err"
  check "replay $dump --require=$list: exit code" "$expected" $?
done << 'CASES'
0 intel/intel-0B0671-raptorlake.txt x86-64-v3,rhel-10
1 intel/intel-0B0671-raptorlake.txt x86-64-v4
1 intel/intel-0006F6-conroe.txt windows-11-24h2
2 intel/intel-0006F6-conroe.txt windows-11
CASES
"$replay" "$tmp/none.txt" --require=x86-64 > "$tmp/out" 2> "$tmp/err"
check "replay of a missing dump with --require: exit code" 2 $?

# The long options act as their slash options.
while IFS='|' read -r long slash; do
  # shellcheck disable=SC2086
  "$tavrik32" $long > "$tmp/long"
  check "tavrik32 $long: exit code" 0 $?
  # shellcheck disable=SC2086
  "$tavrik32" $slash > "$tmp/slash"
  cmp -s "$tmp/long" "$tmp/slash" || { echo "FAIL: tavrik32 $long is not tavrik32 $slash"; fail=1; }
done << 'CASES'
--json --no-clock|/J /C
--xml --no-clock|/X /C
--extended --no-clock|/E /C
--verbose --no-clock|/V /C
--short --no-clock|/S /C
--prometheus --no-clock|/P /C
--debug --frobnicate|/D
CASES
[ -n "$release" ] || { echo "FAIL: no release version in the XML head"; fail=1; }

printf 'CPU 0:\n   0x00000000 0x00: eax=0x00000001 ebx=0x7Q6e6547 ecx=0x00000000 edx=0x00000000\n' > "$tmp/bad.txt"

"$replay" "$tmp/ok.txt" /C > "$tmp/out" 2> "$tmp/err"
check "replay of a good dump" 0 $?
check "replay writes nothing on stderr" "" "$(cat "$tmp/err")"
# After the dump file the words are the simulated program's: its --version,
# in the Windows program's CR LF.
"$replay" "$tmp/ok.txt" --version > "$tmp/out"
printf 'tavrik32 %s\r\n' "$release" > "$tmp/version-crlf"
cmp -s "$tmp/version-crlf" "$tmp/out" || { echo "FAIL: replay DUMP --version: not the version text"; fail=1; }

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
run_error "missing dump" "$tmp/none.txt: cannot open the dump file: No such file or directory" \
  "$tmp/none.txt"
run_error "folder as dump" "$tmp: cannot read the dump file: Is a directory" "$tmp"
cp "$tmp/ok.txt" "$tmp/locked.txt"
chmod 000 "$tmp/locked.txt"
if [ "$(id -u)" = 0 ]; then
  # root reads any file: the check runs as the unprivileged "nobody".
  chmod 755 "$tmp"
  command -v setpriv > /dev/null || { echo "FAIL: setpriv (util-linux) is needed as root"; fail=1; }
  replay_locked=(setpriv --reuid=65534 --regid=65534 --clear-groups "$replay")
else
  replay_locked=("$replay")
fi
"${replay_locked[@]}" "$tmp/locked.txt" > "$tmp/out" 2> "$tmp/err"
check "unreadable dump: exit code" 2 $?
check "unreadable dump: message" \
  "tavrik32-replay: $tmp/locked.txt: cannot open the dump file: Permission denied" "$(cat "$tmp/err")"
check "unreadable dump: no report" "" "$(cat "$tmp/out")"

# The settings that no machine has: refused with the setting and its range.
while read -r setting range; do
  run_error "$setting" "'$setting': ${setting%%=*} takes $range" "$setting" "$tmp/ok.txt" /S /C
done << 'CASES'
--counter-hz=0 a whole number of counts per second from 1000000 to 10000000000
--counter-hz=19 a whole number of counts per second from 1000000 to 10000000000
--counter-hz=999999 a whole number of counts per second from 1000000 to 10000000000
--counter-hz=10000000001 a whole number of counts per second from 1000000 to 10000000000
--counter-hz=999999999999999 a whole number of counts per second from 1000000 to 10000000000
--clock-mhz=0 a clock in MHz from 1 to 65535.999, up to three decimals
--clock-mhz=0.999 a clock in MHz from 1 to 65535.999, up to three decimals
--clock-mhz=65536 a clock in MHz from 1 to 65535.999, up to three decimals
--clock-mhz=100000 a clock in MHz from 1 to 65535.999, up to three decimals
--threads=0 a whole number of logical processors from 1 to 65535
--threads=65536 a whole number of logical processors from 1 to 65535
--groups=0 a whole number of processor groups from 1 to 65535
--groups=65536 a whole number of processor groups from 1 to 65535
--affinity=0 a non-zero hexadecimal mask of at most 32 bits (1 to FFFFFFFF)
--affinity=FFFFFFFFFFFF a non-zero hexadecimal mask of at most 32 bits (1 to FFFFFFFF)
--os=65536.0 MAJOR.MINOR[.BUILD], MAJOR and MINOR from 0 to 65535, BUILD from 0 to 4294967295
--os=6.1.4294967296 MAJOR.MINOR[.BUILD], MAJOR and MINOR from 0 to 65535, BUILD from 0 to 4294967295
--service-pack=%7F a text of at most 127 printable ASCII characters, %XX for the character of hexadecimal code XX (%20 a space, %25 a percent sign)
--start-cpu=1 a processor of the dump within the affinity mask (0)
CASES
# A Windows 98 SE record: the build number's high word holds the version,
# and the debug dump shows its low 16 bits.
out=$("$replay" --os=4.10.67766446 --service-pack=%20A%20 "$tmp/ok.txt" /D | grep -a 'Windows version')
check "Windows 98 SE build" " Windows version     : 4.10.2222; 32-bit;  A " "$(printf '%s' "$out" | tr -d '\r')"
"$replay" "--service-pack=$(printf 'x%.0s' $(seq 127))" "$tmp/ok.txt" /C > "$tmp/out" 2> "$tmp/err"
check "the longest service pack: exit code" 0 $?
run_error "service pack too long" "--service-pack takes a text of at most 127" \
  "--service-pack=$(printf 'x%.0s' $(seq 128))" "$tmp/ok.txt" /C

# The dump's settings line: its defaults yield to the command line; a fault
# in it is refused like one on the command line, named by file and line.
{ echo '# settings: --os=5.1.2600 --service-pack=Service%20Pack%203 --wow64=0'; cat "$tmp/ok.txt"; } \
  > "$tmp/line.txt"
out=$("$replay" "$tmp/line.txt" /D | grep -a 'Windows version' | tr -d '\r')
check "settings line" " Windows version     : 5.1.2600; 32-bit; Service Pack 3" "$out"
out=$("$replay" --os=6.1.7601 "$tmp/line.txt" /D | grep -a 'Windows version' | tr -d '\r')
check "command line over settings line" " Windows version     : 6.1.7601; 32-bit; Service Pack 3" "$out"
while IFS='|' read -r setting message; do
  { echo '# tavrik32 /A'; echo "# settings: --wow64=0 $setting"; cat "$tmp/ok.txt"; } > "$tmp/bad-line.txt"
  run_error "settings line $setting" "tavrik32-replay: $tmp/bad-line.txt:2: $message" "$tmp/bad-line.txt" /C
done << 'CASES'
--bogus|unknown setting '--bogus'
--os=6|malformed setting '--os=6': --os takes MAJOR.MINOR[.BUILD]
--threads=0|setting out of range '--threads=0': --threads takes a whole number
--service-pack=Service Pack|unknown setting 'Pack'
--start-cpu=1|setting out of range '--start-cpu=1'
CASES
# A word of the line holding control bytes is quoted with each as "?".
{ printf '# settings: --os=6.1\033]0;owned\a\033[2K\n'; cat "$tmp/ok.txt"; } > "$tmp/esc-line.txt"
run_error "settings line with control bytes" \
  "tavrik32-replay: $tmp/esc-line.txt:1: malformed setting '--os=6.1?]0;owned??[2K'" "$tmp/esc-line.txt" /C
LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$tmp/err" &&
  { echo "FAIL: a control byte of the settings line reached standard error"; fail=1; }
run_error "a second settings line" "$tmp/two.txt:2: a second \"# settings:\" line" \
  "$(printf '# settings:\n# settings:\n' > "$tmp/two.txt"; cat "$tmp/ok.txt" >> "$tmp/two.txt"; echo "$tmp/two.txt")"
printf '# settings: --no-cpuid\n' > "$tmp/no-cpuid.txt"
check "a dump of a machine without CPUID" "No CPUID" "$("$replay" "$tmp/no-cpuid.txt" /S)"
run_error "no block without --no-cpuid" "$tmp/none-line.txt: no \"CPU N:\" block" \
  "$(printf '# settings: --wow64=0\n' > "$tmp/none-line.txt"; echo "$tmp/none-line.txt")"

# The start processor is checked against the dump and the final mask.
cp "$tmp/ok.txt" "$tmp/four.txt"
for cpu in 1 2 3; do sed -n 2p "$tmp/ok.txt" | sed "1i CPU $cpu:" >> "$tmp/four.txt"; done
run_error "start outside the mask" \
  "'--start-cpu=1': --start-cpu takes a processor of the dump within the affinity mask (0, 2 to 3)" \
  --start-cpu=1 --affinity=D "$tmp/four.txt" /S /C
run_error "start beyond the dump" \
  "'--start-cpu=4': --start-cpu takes a processor of the dump within the affinity mask (0 to 3)" \
  --start-cpu=4 "$tmp/four.txt" /S /C
"$replay" --start-cpu=3 "$tmp/four.txt" /S /C > "$tmp/out" 2> "$tmp/err"
check "start on the last processor: exit code" 0 $?
"$replay" --counter-hz=10000000000 --clock-mhz=10000 --threads=65535 --groups=65535 \
  --affinity=FFFFFFFF --os=65535.65535.4294967295 "$tmp/ok.txt" /C > "$tmp/out" 2> "$tmp/err"
check "the largest settings: exit code" 0 $?
check "the largest settings: stderr" "" "$(cat "$tmp/err")"

# --help and -h: the usage text on standard output, exit code 0.
for word in --help -h; do
  "$replay" "$word" > "$tmp/out" 2> "$tmp/err"
  check "$word: exit code" 0 $?
  check "$word: stderr" "" "$(cat "$tmp/err")"
  check "$word: usage" "usage: tavrik32-replay [SETTING...] DUMPFILE [OPTION...]" "$(head -1 "$tmp/out")"
  grep -q -- '--counter-hz=N' "$tmp/out" || { echo "FAIL: $word: no setting listed"; fail=1; }
done
# A dump saved as UTF-16 with its byte-order mark (Windows PowerShell 5.1's
# ">"), with CR LF, or as UTF-8 with one replays as the dump itself.
"$replay" "$dumps/intel/intel-0206A7-sandybridge.txt" /V /C > "$tmp/plain-out"
{ printf '\xff\xfe'; sed 's/$/\r/' "$dumps/intel/intel-0206A7-sandybridge.txt" | iconv -t UTF-16LE; } \
  > "$tmp/utf16.txt"
{ printf '\xef\xbb\xbf'; cat "$dumps/intel/intel-0206A7-sandybridge.txt"; } > "$tmp/utf8.txt"
for copy in utf16 utf8; do
  "$replay" "$tmp/$copy.txt" /V /C > "$tmp/out" 2> "$tmp/err"
  check "replay of the $copy copy: exit code" 0 $?
  cmp -s "$tmp/plain-out" "$tmp/out" || { echo "FAIL: the $copy copy replays differently"; fail=1; }
done
{ cat "$tmp/utf16.txt"; printf 'x'; } > "$tmp/odd.txt"
last=$(($(wc -l < "$dumps/intel/intel-0206A7-sandybridge.txt") + 1))  # the half character's line
run_error "UTF-16 of an odd length" "$tmp/odd.txt:$last: the UTF-16 text ends in half a character" \
  "$tmp/odd.txt"
printf '\xff\xfeC\0P\0U\0 \0000\0:\0\n\0\0\0' > "$tmp/nul16.txt"
run_error "NUL in UTF-16" "$tmp/nul16.txt:2: line holds a NUL character" "$tmp/nul16.txt"
printf '\xff\xfe' > "$tmp/mark.txt"
run_error "the byte-order mark alone" "$tmp/mark.txt: no \"CPU N:\" block" "$tmp/mark.txt"
run_error "malformed register" "$tmp/bad.txt:2" "$tmp/bad.txt"
run_error "unknown setting" "--frobnicate" --frobnicate "$tmp/ok.txt"
run_error "malformed setting" "--wow64" --wow64=3 "$tmp/ok.txt"
run_error "no dump" "no dump file" --os=6.1

"$replay" --os=5.1 --wow64=0 --clock-mhz=2400 "$dumps/intel/intel-0206A7-sandybridge.txt" /S /C > "$tmp/out"
check "replay of a real dump" 0 $?
# --diff FILE1 FILE2: 0 when the two machines do not differ, 1 when they do,
# 2 for a bad dump or a command line of another form. The guest is the Zen 4
# dump with its AVX-512 bits (leaf 7 EBX) cleared and the hypervisor bit set.
raphael=$dumps/amd/amd-A60F12-raphael.txt
sed -e 's/ecx=0x7ef8320b/ecx=0xfef8320b/' -e 's/ebx=0xf1bf97a9/ebx=0x219c97a9/' "$raphael" \
  > "$tmp/guest.txt"
"$replay" --diff "$raphael" "$raphael" > "$tmp/out" 2> "$tmp/err"
check "--diff of a dump with itself: exit code" 0 $?
check "--diff of a dump with itself: stderr" "" "$(cat "$tmp/err")"
"$replay" --diff "$raphael" "$tmp/guest.txt" > "$tmp/out" 2> "$tmp/err"
check "--diff of host and guest: exit code" 1 $?
check "--diff of host and guest: the guest's level" " x86-64 level        : x86-64-v3" \
  "$(grep '^ x86-64 level' "$tmp/out" | tail -1)"
check "--diff of host and guest: only the guest" " only in FILE2       : hypervisor" \
  "$(grep '^ only in FILE2' "$tmp/out")"
grep -q '^ only in FILE1       : avx512f avx512dq avx512ifma avx512cd avx512bw avx512vl$' \
  "$tmp/out" || { echo "FAIL: --diff: the host's AVX-512 flags: $(cat "$tmp/out")"; fail=1; }
! grep -q $'\r' "$tmp/out" || { echo "FAIL: --diff writes CR"; fail=1; }
run_error "--diff with a missing dump" "$tmp/none.txt: cannot open the dump file" \
  --diff "$raphael" "$tmp/none.txt"
run_error "--diff with a bad dump" "$tmp/bad.txt:2" --diff "$tmp/bad.txt" "$raphael"
run_error "--diff with one dump" "--diff takes two dump files" --diff "$raphael"
run_error "--diff with three dumps" "--diff takes two dump files" --diff "$raphael" "$raphael" \
  "$raphael"
run_error "--diff with a setting" "--diff takes two dump files" --os=6.1 --diff "$raphael" \
  "$raphael"

exit $fail
