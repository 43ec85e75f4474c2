#!/usr/bin/env bash
# promtool (Debian package prometheus) accepts the /P metrics, lint rules
# included (base units, _total and the rest: any complaint fails), for every
# dump of the corpus with the option sets that change them, the machines of
# the replay settings, crafted name strings holding every byte from 0x80 to
# 0xFF with quotes and backslashes, and this machine.
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
tavrik32=$1
replay=$2
dumps=$3
if ! command -v promtool >/dev/null; then
  echo "SKIPPED: promtool is not installed (package prometheus; scripts/install-deps test)"
  exit 77
fi
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")
# shellcheck source=lib/high_byte_dumps.sh
. "$here/lib/high_byte_dumps.sh"
# shellcheck source=lib/documents.sh
. "$here/lib/documents.sh"
write_high_byte_dumps "$work"
synthetic=$work/high-bytes-1.txt
combos=("/P" "/P /C" "/P /R")
settings_combos=("/P" "/P /C")
write_documents prom
for k in 1 2 3; do
  "$replay" "$work/high-bytes-$k.txt" /P /C >"$work/high-bytes-$k.prom"
done

# promtool check metrics reads one exposition on standard input; exit code 0
# and no output is acceptance. One line per refused document: its file,
# promtool's exit code and its words.
find "$work" -name '*.prom' -print0 | sort -z |
  xargs -0 -P "$(nproc 2>/dev/null || echo 2)" -n 16 bash -c '
    for f; do
      said=$(promtool check metrics <"$f" 2>&1)
      code=$?
      if [ "$code" != 0 ] || [ -n "$said" ]; then
        printf "%s: exit %s: %s\n" "${f##*/}" "$code" "$(printf %s "$said" | tr "\n" ";")"
      fi
    done' bash | sort -V >"$work/refused"
if [ -s "$work/refused" ]; then
  echo "FAIL: promtool refuses some /P outputs:"
  head -40 "$work/refused"
  # out-N.prom is the output of line N+1 of the job list.
  sed -n 's/^out-\([0-9]*\)\.prom:.*/\1/p' "$work/refused" | head -40 | while read -r k; do
    echo "  out-$k.prom: $(sed -n "$((k + 1))p" "$work/jobs")"
  done
  exit 1
fi

# The crafted names reached the label intact: the same characters, only the
# quotes and backslashes escaped.
python3 - "$work" <<'PY'
import os, sys
work = sys.argv[1]
for k in (1, 2, 3):
    name = open(os.path.join(work, f"high-bytes-{k}.name"), encoding="utf-8").read()
    escaped = name.replace("\\", "\\\\").replace('"', '\\"')
    text = open(os.path.join(work, f"high-bytes-{k}.prom"), "rb").read().decode("utf-8")
    if f',name="{escaped}",' not in text:
        print(f"FAIL: high-bytes-{k}: the name label is not {escaped!r}:")
        print("\n".join(l for l in text.split("\n") if l.startswith("tavrik32_info")))
        sys.exit(1)
PY
echo "ok: promtool accepts $(find "$work" -name '*.prom' | wc -l) /P outputs, lint included"
