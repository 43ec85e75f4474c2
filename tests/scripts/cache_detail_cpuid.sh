#!/usr/bin/env bash
# The per-cache detail of /J agrees with the Debian cpuid tool's decoding of
# leaf 4 and 0x8000001D (cpuid -f) on every corpus dump that has them: each
# cache the detail lists at a level and type those leaves describe is one
# cpuid decodes on some processor of the dump
# (level, type, size, ways, line size), every distinct cache cpuid decodes
# is in the detail, and the logical processors the survey saw sharing one
# are at most the leaf's sharing field allows.
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
replay=$2
dumps=$3
if ! command -v cpuid >/dev/null; then
  echo "SKIPPED: cpuid is not installed (package cpuid; scripts/install-deps test)"
  exit 77
fi
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$dumps" -name '*.txt' | sort >"$work/files"
[ -s "$work/files" ] || { echo "FAIL: no CPUID dumps at $dumps"; exit 1; }
n=0
while IFS= read -r f; do
  grep -v '^#' "$f" | cpuid -f /dev/stdin >"$work/cpuid-$n.txt" 2>/dev/null || true
  "$replay" "$f" /J /C >"$work/json-$n.txt"
  echo "$f" >"$work/name-$n.txt"
  n=$((n + 1))
done <"$work/files"

python3 - "$work" "$n" <<'PY'
import json, os, re, sys

work, count = sys.argv[1], int(sys.argv[2])
# cpuid's words for the fields, in its leaf-4 and its 0x8000001D sections.
FIELDS = {
    "level": ("cache level", "level"),
    "type": ("cache type", "type"),
    "fully": ("fully associative cache", "fully associative"),
    "sharing": ("maximum IDs for CPUs sharing cache", "extra cores sharing this cache"),
    "line": ("system coherency line size", "line size in bytes"),
    "ways": ("ways of associativity", "number of ways"),
    "size": ("(size synth)", "(synth size)"),
}
TYPES = {1: "data", 2: "instruction", 3: "unified"}

def caches_of(text):
    """Every cache cpuid decodes, on any processor: (level, type, kb, ways,
    line) with the largest sharing any processor states for it."""
    found = {}
    section = False
    current = None
    def close():
        if current and {"level", "type", "size", "ways", "line", "sharing"} <= current.keys():
            ways = 0 if current.get("fully") == "true" else current["ways"]
            key = (current["level"], TYPES.get(current["type"], "?"), current["size"] // 1024,
                   ways, current["line"])
            found[key] = max(found.get(key, 0), current["sharing"] + 1)
    for line in text.splitlines():
        if re.match(r"^   \S", line):
            close()
            current = None
            section = ("deterministic cache parameters (4)" in line
                       or "Cache Properties (0x8000001d)" in line)
            continue
        if not section:
            continue
        if "--- cache" in line:
            close()
            current = {}
            continue
        if current is None or "=" not in line:
            continue
        name, value = (part.strip() for part in line.split("=", 1))
        for field, words in FIELDS.items():
            if name in words:
                if field == "fully":
                    current[field] = value
                    continue
                # "32768 (32 KB)" for a size, "0x40 (64)" for the others.
                m = re.match(r"(\d+)", value) if field == "size" else re.search(r"\((\d+)\)", value)
                if m:
                    current[field] = int(m.group(1))
    close()
    return found

failures = []
checked = 0
for i in range(count):
    name = open(os.path.join(work, f"name-{i}.txt")).read().strip()
    expected = caches_of(open(os.path.join(work, f"cpuid-{i}.txt"), encoding="latin-1").read())
    document = json.loads(open(os.path.join(work, f"json-{i}.txt"), encoding="utf-8").read())
    detail = (document.get("caches") or {}).get("detail") or []
    listed = {}
    for d in detail:
        if d["type"] == "trace":
            continue
        listed[(d["level"], d["type"], d["kb"], d["ways"], d["line_bytes"])] = d["shared_by"]
    if not expected:
        continue
    checked += 1
    # The levels and types the leaves describe; a dump whose leaf 4 stops
    # early (Tulsa's gives the L1 data cache alone) has its other caches
    # from the descriptors, which cpuid -f does not decode into sizes.
    described = {(key[0], key[1]) for key in expected}
    for key, shared_by in listed.items():
        if (key[0], key[1]) not in described:
            continue
        if key not in expected:
            failures.append(f"{name}: the detail lists {key}, cpuid decodes {sorted(expected)}")
        elif shared_by is not None and shared_by > expected[key]:
            failures.append(f"{name}: {key} shared by {shared_by}, the leaf allows {expected[key]}")
    for key in expected:
        if key[2] != 0 and key not in listed:
            failures.append(f"{name}: cpuid decodes {key}, the detail lists {sorted(listed)}")
if failures:
    print("FAIL: the per-cache detail and cpuid -f disagree:")
    print("\n".join(failures[:40]))
    sys.exit(1)
if checked < 30:
    print(f"FAIL: only {checked} dumps with leaf 4 or 0x8000001D were compared")
    sys.exit(1)
print(f"ok: the per-cache detail agrees with cpuid -f on {checked} dumps with cache leaves")
PY
