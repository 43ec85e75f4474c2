#!/usr/bin/env bash
# The real node_exporter (Debian package prometheus-node-exporter) exposes
# the /P metrics through its textfile collector: started here on a free
# local port with that collector alone, its directory a temporary one (never
# the system's service), it reads `tavrik32 /P /C` as tavrik32.prom and shows
# every tavrik32_ series with its help, type, labels and value, this
# machine's values as /J /C gives them, and node_textfile_scrape_error 0.
# Then the same for crafted name strings holding every byte from 0x80 to
# 0xFF with quotes and backslashes. The exporter is stopped by its process id.
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
tavrik32=$1
replay=$2
exporter=prometheus-node-exporter
if ! command -v "$exporter" >/dev/null; then
  echo "SKIPPED: $exporter is not installed (scripts/install-deps test)"
  exit 77
fi
command -v python3 >/dev/null || { echo "SKIPPED: python3 is not installed"; exit 77; }

work=$(mktemp -d)
textdir=$work/textfile
mkdir "$textdir"
pid=
stop_exporter() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
  fi
}
trap 'stop_exporter; rm -rf "$work"' EXIT

# Start the exporter on a port the kernel has just handed out and freed; if
# another program takes it first, the exporter exits and a new port is tried.
url=
for attempt in 1 2 3; do
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "$exporter" --web.listen-address="127.0.0.1:$port" --collector.disable-defaults \
    --collector.textfile --collector.textfile.directory="$textdir" \
    --web.disable-exporter-metrics >"$work/exporter.log" 2>&1 &
  pid=$!
  if python3 - "http://127.0.0.1:$port/metrics" "$pid" <<'PY'; then
import os, sys, time, urllib.request
url, pid = sys.argv[1], int(sys.argv[2])
for _ in range(100):  # at most about 10 s
    try:
        # Our exporter, not another program that took the port: it shows its
        # textfile collector and is alive.
        with urllib.request.urlopen(url, timeout=2) as answer:
            if b'node_scrape_collector_success{collector="textfile"}' in answer.read():
                os.kill(pid, 0)
                sys.exit(0)
    except OSError:
        pass
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        sys.exit(1)
    try:
        if open(f"/proc/{pid}/stat").read().rsplit(") ", 1)[1][0] == "Z":
            sys.exit(1)  # exited, not yet reaped
    except FileNotFoundError:
        sys.exit(1)
    time.sleep(0.1)
sys.exit(2)
PY
    url=http://127.0.0.1:$port/metrics
    break
  fi
  stop_exporter
  echo "note: attempt $attempt: the exporter did not answer on port $port:"
  tail -3 "$work/exporter.log"
done
[ -n "$url" ] || { echo "FAIL: $exporter did not start"; exit 1; }

# Scrapes the exporter and compares with the file and the /J document.
cat >"$work/check.py" <<'PY'
import json, sys, urllib.request

url, prom_path, json_path, name_path = sys.argv[1:5]

def unescape(text, i, end):
    """Reads an escaped text from text[i] up to the end character."""
    out = []
    while text[i] != end:
        if text[i] == "\\":
            i += 1
            out.append({"n": "\n", "\\": "\\", '"': '"'}[text[i]])
        else:
            out.append(text[i])
        i += 1
    return "".join(out), i + 1

def parse(text):
    """The text exposition format: help, type and samples by name and labels."""
    helps, types, samples = {}, {}, {}
    for line in text.split("\n"):
        if line.startswith("# HELP "):
            name, _, rest = line[7:].partition(" ")
            helps[name] = unescape(rest + "\0", 0, "\0")[0]
        elif line.startswith("# TYPE "):
            name, _, kind = line[7:].partition(" ")
            types[name] = kind
        elif line and not line.startswith("#"):
            i = 0
            while line[i] not in "{ ":
                i += 1
            name, labels = line[:i], {}
            if line[i] == "{":
                i += 1
                while line[i] != "}":
                    eq = line.index("=", i)
                    key = line[i:eq].strip(", ")
                    assert line[eq + 1] == '"', line
                    labels[key], i = unescape(line, eq + 2, '"')
                    if line[i] == ",":
                        i += 1
                i += 1
            key = (name, tuple(sorted(labels.items())))
            assert key not in samples, f"sample twice: {line}"
            samples[key] = float(line[i:].split()[0])
    return helps, types, samples

failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

with urllib.request.urlopen(url, timeout=5) as answer:
    e_help, e_type, e_samples = parse(answer.read().decode("utf-8"))
check(e_samples.get(("node_textfile_scrape_error", ())) == 0,
      f"node_textfile_scrape_error is {e_samples.get(('node_textfile_scrape_error', ()))}")
check(e_samples.get(("node_scrape_collector_success", (("collector", "textfile"),))) == 1,
      "the textfile collector did not succeed")
check(("node_textfile_mtime_seconds", (("file", prom_path),)) in e_samples,
      f"no node_textfile_mtime_seconds for {prom_path}: the file was not read")
if failures:
    print(f"FAIL: the exporter refuses {prom_path}:")
    print("\n".join(failures))
    sys.exit(1)
with open(prom_path, "rb") as f:
    w_help, w_type, w_samples = parse(f.read().decode("utf-8"))
doc = json.loads(open(json_path, encoding="utf-8").read())

# Every series of the file, and no other tavrik32_ series, as written.
mine = {k: v for k, v in e_samples.items() if k[0].startswith("tavrik32_")}
for key in sorted(set(mine) | set(w_samples)):
    check(mine.get(key) == w_samples.get(key),
          f"{key}: exposed {mine.get(key)}, written {w_samples.get(key)}")
for name in sorted({k[0] for k in w_samples}):
    check(e_help.get(name) == w_help.get(name), f"{name}: help {e_help.get(name)!r}")
    check(e_type.get(name) == w_type.get(name) == "gauge", f"{name}: type {e_type.get(name)!r}")

# The values of the machine, as its /J document states them.
def value(metric, **labels):
    return mine.get((metric, tuple(sorted(labels.items()))))
info = [dict(k[1]) for k in mine if k[0] == "tavrik32_info"]
check(len(info) == 1, f"{len(info)} tavrik32_info series")
info = info[0] if info else {}
def text(x):
    # /P writes a control character as a blank, /J escapes it.
    return "" if x is None else "".join(" " if ord(c) < 0x20 or c == "\x7f" else c for c in x)
arch, isa, caches = doc["microarchitecture"], doc["isa"], doc["caches"]
expected_info = {
    "vendor": text(doc["vendor"]["name"]),
    "model": text(doc["model"]["long"] if doc["model"] else None),
    "name": text(doc["name"]),
    "signature": doc["signature"]["value"],
    "codename": text(arch["codename"] if arch else None),
    "x86_64_level": text(isa["level"]),
    "hypervisor": text(doc["hypervisor"]),
    "microcode": text(doc["microcode"]),
    "version": doc["program"]["version"],
}
check(info == expected_info, f"tavrik32_info labels {info}, /J says {expected_info}")
if name_path:
    crafted = open(name_path, encoding="utf-8").read()
    check(info.get("name") == crafted, f"name label {info.get('name')!r}, crafted {crafted!r}")
for count in ("packages", "cores", "threads"):
    check(value(f"tavrik32_{count}") == doc["counts"][count],
          f"tavrik32_{count} {value(f'tavrik32_{count}')}, /J says {doc['counts'][count]}")
check(value("tavrik32_clock_hertz") is None, "a clock under /C")
levels = {None: 0, "x86-64": 1, "x86-64-v2": 2, "x86-64-v3": 3, "x86-64-v4": 4}
check(value("tavrik32_x86_64_level") == levels[isa["level"]],
      f"tavrik32_x86_64_level {value('tavrik32_x86_64_level')}, /J says {isa['level']}")
l3 = value("tavrik32_cache_bytes", level="l3")
check(l3 == (caches["l3_kb"] * 1024 if caches["l3_kb"] else None),
      f"L3 {l3} bytes, /J says {caches['l3_kb']} KB")
for level in ("l1", "l2"):
    groups = caches[level]
    want = sum(g["count"] * g["kb"] for g in groups) * 1024 if groups else None
    got = value("tavrik32_cache_bytes", level=level)
    check(got == want, f"{level} {got} bytes, /J groups {groups}")
kinds = doc["core_kinds"] or []
for kind in kinds:
    label = "uniform" if len(kinds) == 1 else kind["kind"]
    check(value("tavrik32_kind_cores", kind=label) == kind["cores"],
          f"tavrik32_kind_cores {label} {value('tavrik32_kind_cores', kind=label)}, /J {kind}")
check(len([k for k in mine if k[0] == "tavrik32_kind_cores"]) == len(kinds), "core kinds")
for flag, present in doc["features"].items():
    check(value("tavrik32_feature", name=flag.lstrip("_")) == (1 if present else 0),
          f"feature {flag}: {value('tavrik32_feature', name=flag.lstrip('_'))}, /J {present}")

if failures:
    print(f"FAIL: {prom_path} through the exporter:")
    print("\n".join(failures[:30]))
    sys.exit(1)
print(f"ok: {len(mine)} tavrik32_ series exposed as written, as /J says"
      + (", the crafted name intact" if name_path else ""))
PY

# Writes a report into the textfile directory as a cron job would: into a
# name the collector ignores, then renamed.
publish() {
  "$@" >"$textdir/tavrik32.prom.$$"
  mv "$textdir/tavrik32.prom.$$" "$textdir/tavrik32.prom"
}

publish "$tavrik32" /P /C
"$tavrik32" /J /C >"$work/machine.json"
check() { # the report's /J document, the crafted name or nothing
  python3 "$work/check.py" "$url" "$textdir/tavrik32.prom" "$@" || {
    echo "the exporter's log ends:"
    tail -5 "$work/exporter.log"
    exit 1
  }
}
check "$work/machine.json" ""

# shellcheck source=lib/high_byte_dumps.sh
. "$(dirname "$0")/lib/high_byte_dumps.sh"
write_high_byte_dumps "$work"
for k in 1 2 3; do
  publish "$replay" "$work/high-bytes-$k.txt" /P /C
  "$replay" "$work/high-bytes-$k.txt" /J /C >"$work/high-bytes-$k.json"
  check "$work/high-bytes-$k.json" "$work/high-bytes-$k.name"
done

stopped=$pid
stop_exporter
if kill -0 "$stopped" 2>/dev/null; then
  echo "FAIL: the exporter (process $stopped) is still running"
  exit 1
fi
echo "ok: node_exporter read this machine's and the crafted machines' metrics, and stopped"
