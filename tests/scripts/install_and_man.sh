#!/usr/bin/env bash
# `cmake --install` puts both programs, the man page and the XML schema in
# place, and the man page formats without warnings and names the schema where
# it is installed.
set -u
build=$(dirname "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
cmake --install "$build" --prefix "$tmp/usr" > /dev/null || fail=1
for f in bin/tavrik32 bin/tavrik32-replay share/man/man1/tavrik32.1 share/tavrik32/tavrik32.xsd; do
  [ -e "$tmp/usr/$f" ] || { echo "FAIL: $f not installed"; fail=1; }
done
"$tmp/usr/bin/tavrik32" /C > /dev/null || fail=1
if ! command -v groff > /dev/null; then
  echo "SKIPPED: groff is not installed (groff-base); the man page is not formatted"
  [ $fail = 0 ] && exit 77
  exit $fail
fi
warnings=$(groff -ww -z -man "$tmp/usr/share/man/man1/tavrik32.1" 2>&1)
[ -z "$warnings" ] || { echo "FAIL: man page warnings: $warnings"; fail=1; }
grep -q 'share/tavrik32/tavrik32.xsd' "$tmp/usr/share/man/man1/tavrik32.1" ||
  { echo "FAIL: the man page does not name share/tavrik32/tavrik32.xsd"; fail=1; }
exit $fail
