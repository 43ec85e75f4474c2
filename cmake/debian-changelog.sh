#!/usr/bin/env bash
# Writes the Debian changelog of the native package, gzip -9n compressed,
# from the release notes:
#
#   cmake/debian-changelog.sh NEWS.md VERSION 'NAME <ADDRESS>' OUTPUT.gz
#
# Each "## X.Y.Z (YYYY-MM-DD)" entry of NEWS.md up to VERSION becomes one
# changelog entry, newest first, dated noon of its day (a minute earlier for
# each newer entry, so that releases of one day stay in order); an entry without a date, "## X.Y.Z (not yet
# released)", is UNRELEASED and dated now (or SOURCE_DATE_EPOCH). Its items
# "- ..." become "  * ..." and the backquotes of the Markdown go. VERSION must
# have its own entry: a release needs its notes.
set -euo pipefail
export LC_ALL=C

if [ $# -ne 4 ]; then
  echo "usage: $0 NEWS.md VERSION 'NAME <ADDRESS>' OUTPUT.gz" >&2
  exit 2
fi
news=$1
version=$2
maintainer=$3
output=$4

now=${SOURCE_DATE_EPOCH:-$(date +%s)}
text=$(awk -v package=tavrik32 -v version="$version" -v maintainer="$maintainer" -v now="$now" '
  function newer(a, b,   i, x, y) { # is version a above version b?
    split(a, x, ".")
    split(b, y, ".")
    for (i = 1; i <= 3; i++)
      if (x[i] + 0 != y[i] + 0) return x[i] + 0 > y[i] + 0
    return 0
  }
  function rfc2822(what,   command, line) { # "YYYY-MM-DD" or "@SECONDS"
    command = "date -u -R -d \"" what "\""
    command | getline line
    close(command)
    return line
  }
  function finish() {
    if (!open) return
    sub(/\n+$/, "\n", body)
    printf "%s\n -- %s  %s\n\n", body, maintainer, date
    open = 0
  }
  /^## / {
    finish()
    if (!match($0, /^## [0-9]+\.[0-9]+\.[0-9]+/)) {
      print "debian-changelog: a heading of NEWS.md names no version: " $0 > "/dev/stderr"
      exit 3
    }
    entry = substr($0, 4, RLENGTH - 3)
    if (newer(entry, version)) next
    found = found || entry == version
    if (match($0, /\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\)$/)) {
      # Noon of the day, less a minute for each newer entry before it, so
      # that two releases of one day keep their order.
      date = rfc2822(substr($0, RSTART + 1, 10) " 12:00:00 UTC " entries + 0 " minutes ago")
      distribution = "unstable"
    } else {
      date = rfc2822("@" now)
      distribution = "UNRELEASED"
    }
    entries++
    printf "%s (%s) %s; urgency=medium\n\n", package, entry, distribution
    body = ""
    open = 1
    next
  }
  open {
    gsub(/`/, "")
    if ($0 ~ /^$/) {
      if (body != "" && body !~ /\n\n$/) body = body "\n"
    } else if (sub(/^- /, "")) {
      body = body "  * " $0 "\n"
    } else if (sub(/^  /, "")) {
      body = body "    " $0 "\n"
    } else {
      body = body "  " $0 "\n"
    }
  }
  END {
    finish()
    if (!found) {
      print "debian-changelog: NEWS.md has no entry for version " version > "/dev/stderr"
      exit 3
    }
  }
' "$news")
printf '%s\n' "$text" | gzip -9n > "$output.tmp"
mv "$output.tmp" "$output"
