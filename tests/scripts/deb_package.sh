#!/usr/bin/env bash
# The .deb that `cpack` makes: its SHA256SUMS verifies it, it holds the
# license (the copyright file, in the machine-readable format, with the terms
# of LICENSE) and the changelog, and lintian finds no error and no warning
# that the package's overrides do not set aside.
set -u
build=$(dirname "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
if ! command -v lintian > /dev/null; then
  echo "SKIPPED: lintian is not installed (scripts/install-deps test)"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp" > "$tmp/cpack.log" 2>&1; then
  cat "$tmp/cpack.log"
  echo "FAIL: cpack made no .deb"
  exit 1
fi
deb=$(ls "$tmp"/tavrik32_*.deb)
(cd "$tmp" && sha256sum --quiet -c SHA256SUMS) || { echo "FAIL: SHA256SUMS does not verify $deb"; fail=1; }

dpkg-deb -x "$deb" "$tmp/root"
doc=$tmp/root/usr/share/doc/tavrik32
head -1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  { echo "FAIL: the copyright file is not in the machine-readable format"; fail=1; }
# Every line of the license's terms, as a continuation line of the file.
terms=$(sed -n '/^Redistribution/,$p' "$source_dir/LICENSE" | sed -e 's/^$/./' -e 's/^/ /')
holder=$(sed -n 's/^Copyright (c) /Copyright: /p' "$source_dir/LICENSE")
grep -qxF "$holder" "$doc/copyright" || { echo "FAIL: the copyright file has no line '$holder'"; fail=1; }
[ "$(sed -n '/^License: BSD-2-Clause$/,$p' "$doc/copyright" | tail -n +2)" = "$terms" ] ||
  { echo "FAIL: the copyright file does not hold the terms of LICENSE"; fail=1; }
gzip -dc "$doc/changelog.gz" | head -1 | grep -q '^tavrik32 (' ||
  { echo "FAIL: changelog.gz is not the Debian changelog"; fail=1; }

if ! lintian --fail-on error,warning "$deb" > "$tmp/lintian.log" 2>&1; then
  cat "$tmp/lintian.log"
  echo "FAIL: lintian finds errors or warnings in $(basename "$deb")"
  fail=1
fi
exit $fail
