#!/usr/bin/env bash
# `cmake --install` puts both programs, the man page (compressed, with
# tavrik32-replay's page a link to it), the XML schema and the license in
# place, and the man page formats without warnings and names the schema where
# it is installed.
set -u
build=$(dirname "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
cmake --install "$build" --prefix "$tmp/usr" > /dev/null || fail=1
man=$tmp/usr/share/man/man1
for f in bin/tavrik32 bin/tavrik32-replay share/man/man1/tavrik32.1.gz share/man/man1/tavrik32-replay.1.gz \
  share/tavrik32/tavrik32.xsd share/doc/tavrik32/copyright share/doc/tavrik32/changelog.gz; do
  [ -e "$tmp/usr/$f" ] || { echo "FAIL: $f not installed"; fail=1; }
done
[ "$(readlink "$man/tavrik32-replay.1.gz")" = tavrik32.1.gz ] ||
  { echo "FAIL: tavrik32-replay.1.gz is not a link to tavrik32.1.gz"; fail=1; }
"$tmp/usr/bin/tavrik32" /C > /dev/null || fail=1
if ! command -v groff > /dev/null; then
  echo "SKIPPED: groff is not installed (groff-base); the man page is not formatted"
  [ $fail = 0 ] && exit 77
  exit $fail
fi
page=$(gzip -dc "$man/tavrik32.1.gz") || { echo "FAIL: tavrik32.1.gz is no gzip file"; exit 1; }
warnings=$(printf '%s\n' "$page" | groff -ww -z -man 2>&1)
[ -z "$warnings" ] || { echo "FAIL: man page warnings: $warnings"; fail=1; }
printf '%s\n' "$page" | grep -q 'share/tavrik32/tavrik32.xsd' ||
  { echo "FAIL: the man page does not name share/tavrik32/tavrik32.xsd"; fail=1; }
exit $fail
