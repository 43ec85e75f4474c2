#!/usr/bin/env bash
# contrib/ansible/cpu-inventory.yml under the real ansible-core (Debian
# package ansible-core) against this machine: it installs tavrik32.fact in a
# temporary fact directory, gathers it again and writes a CSV file whose row
# is this machine's /J /C. A second run, over two local hosts, takes the
# report of a corpus dump whose model text holds a comma and of a stub whose
# model holds a comma and quotes, its vendor name CR LF, and whose codename,
# level and L3 are null: RFC 4180 quoting, empty fields for null, one row per
# host in order; a column per profile of the reports, "yes" or "no", empty
# for a host whose report has none (the stub's requirements are null).
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
tavrik32=$(realpath "$1")
replay=$(realpath "$2")
dumps=$(realpath "$3")
playbook=$(cd "$(dirname "$0")/../../contrib/ansible" && pwd)/cpu-inventory.yml
[ -f "$playbook" ] || { echo "FAIL: no playbook at $playbook"; exit 1; }
if ! command -v ansible-playbook >/dev/null; then
  echo "SKIPPED: ansible-playbook is not installed (package ansible-core; scripts/install-deps test)"
  exit 77
fi
python=$(command -v python3) || { echo "SKIPPED: python3 is not installed"; exit 77; }
raphael=$dumps/amd/amd-A60F12-raphael.txt
[ -f "$raphael" ] || { echo "FAIL: no dump $raphael"; exit 1; }
# The playbook sets the program's path in the facts' one assignment line;
# Windows PowerShell 5.1 reads a script without a byte-order mark in the
# ANSI code page, so the .ps1 is ASCII, and its output is the parsed report.
contrib=$(dirname "$playbook")
[ -x "$contrib/tavrik32.fact" ] || { echo "FAIL: tavrik32.fact is not executable"; exit 1; }
python3 - "$contrib" <<'PY'
import os, re, sys
contrib = sys.argv[1]
for name, assignment in (("tavrik32.fact", r"tavrik32="), ("tavrik32.ps1", r"\$tavrik32 = ")):
    raw = open(os.path.join(contrib, name), "rb").read()
    lines = raw.decode("ascii", "replace").splitlines()
    if not raw.isascii() or len([l for l in lines if re.match(assignment, l)]) != 1:
        sys.exit(f"FAIL: {name} is not ASCII with one line starting {assignment!r}")
ps1 = open(os.path.join(contrib, "tavrik32.ps1")).read().rstrip().splitlines()
if not re.search(r"\$tavrik32 /J /C\b.*\| ConvertFrom-Json$", ps1[-1]):
    sys.exit(f"FAIL: tavrik32.ps1 ends in {ps1[-1]!r}, not the report through ConvertFrom-Json")
PY

work=$(mktemp -d)
runs=() # the playbook runs under way, stopped if the test ends early
trap 'for p in "${runs[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
# Ansible keeps everything in the work folder: no configuration file of the
# user's, nothing written to ~/.ansible, no colours.
: >"$work/ansible.cfg"
export ANSIBLE_CONFIG=$work/ansible.cfg ANSIBLE_HOME=$work/home ANSIBLE_LOCAL_TEMP=$work/local-tmp
export ANSIBLE_REMOTE_TEMP=$work/remote-tmp ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0
# Neither Ansible's default fact directory nor ~/.ansible may gain anything.
default_fact=/etc/ansible/facts.d/tavrik32.fact
untouched=()
[ -e "$default_fact" ] || untouched+=("$default_fact")
[ -e "$HOME/.ansible" ] || untouched+=("$HOME/.ansible")

playbook() { # the run's name, then ansible-playbook's arguments
  local run=$1
  shift
  if ! ansible-playbook "$playbook" -e "ansible_python_interpreter=$python" "$@" \
    >"$work/$run.log" 2>&1; then
    echo "FAIL: the $run run of cpu-inventory.yml failed:"
    tail -25 "$work/$run.log"
    exit 1
  fi
  if grep -q WARNING "$work/$run.log"; then
    echo "FAIL: the $run run warns:"
    grep -A3 WARNING "$work/$run.log"
    exit 1
  fi
}

"$tavrik32" /J /C >"$work/machine.json"

# Two hosts of their own fact directories and programs: a corpus dump's
# report, and a stub's, made from this machine's.
stubs="$work/stub programs"
mkdir "$stubs"
cat >"$stubs/raphael" <<PROGRAM
#!/bin/sh
exec $(printf %q "$replay") $(printf %q "$raphael") "\$@"
PROGRAM
"$replay" "$raphael" /J /C >"$work/raphael.json"
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
doc = json.loads(open(os.path.join(work, "machine.json"), encoding="utf-8").read())
doc["vendor"]["name"] = "Two\r\nlines"
doc["model"]["long"] = 'Odd, "quoted" model'
doc["microarchitecture"] = None
doc["isa"]["level"] = None
doc["caches"]["l3_kb"] = None
doc["requirements"] = None
with open(os.path.join(work, "odd.json"), "w", encoding="utf-8", newline="") as f:
    f.write(json.dumps(doc, indent=1).replace("\n", "\r\n") + "\r\n")
PY
cat >"$stubs/odd" <<PROGRAM
#!/bin/sh
# A stub program: the report only for the fact's options.
[ "\$*" = "/J /C" ] || exit 2
exec cat $(printf %q "$work/odd.json")
PROGRAM
chmod 755 "$stubs/raphael" "$stubs/odd"
mkdir "$work/facts-raphael" "$work/facts-odd"
cat >"$work/hosts.yml" <<INVENTORY
all:
  vars:
    ansible_connection: local
  hosts:
    raphael:
      tavrik32_program: "$stubs/raphael"
      tavrik32_fact_dir: "$work/facts-raphael"
    odd:
      tavrik32_program: "$stubs/odd"
      tavrik32_fact_dir: "$work/facts-odd"
INVENTORY

# The two runs side by side: this machine as localhost, and the two hosts.
mkdir "$work/facts"
playbook machine -i localhost, -c local -e "tavrik32_fact_dir=$work/facts" \
  -e "tavrik32_program=$tavrik32" -e "tavrik32_report=$work/machine.csv" &
runs+=($!)
playbook stubs -i "$work/hosts.yml" -e "tavrik32_report=$work/stubs.csv" &
runs+=($!)
failed=0
for p in "${runs[@]}"; do wait "$p" || failed=1; done
runs=()
[ "$failed" = 0 ] || exit 1
for path in "${untouched[@]}"; do
  [ ! -e "$path" ] || { echo "FAIL: the playbook wrote $path"; exit 1; }
done
[ -x "$work/facts/tavrik32.fact" ] || { echo "FAIL: the fact was not installed executable"; exit 1; }

# The CSV files: CR LF records, the header, one row per host as its /J says.
python3 - "$work" <<'PY'
import csv, io, json, os, sys
work = sys.argv[1]
header = ["host", "vendor", "model", "codename", "x86-64 level", "packages", "cores", "threads",
          "L3 KB"]
# The program's profiles, as this machine's report names them.
profiles = [r["profile"] for r in json.loads(
    open(os.path.join(work, "machine.json"), encoding="utf-8").read())["requirements"]]
if profiles != ["rhel-9", "rhel-10", "sles-16", "windows-11-24h2"]:
    sys.exit(f"FAIL: this machine's report names the profiles {profiles}")

def row(host, doc):
    def text(x):
        return "" if x is None else str(x)
    arch = doc["microarchitecture"]
    met = {r["profile"]: "yes" if r["met"] else "no" for r in doc["requirements"] or []}
    return [host, text(doc["vendor"]["name"]), text(doc["model"]["long"]),
            text(arch["codename"] if arch else None), text(doc["isa"]["level"]),
            text(doc["counts"]["packages"]), text(doc["counts"]["cores"]),
            text(doc["counts"]["threads"]), text(doc["caches"]["l3_kb"])] + \
        [met.get(p, "") for p in profiles]

def load(name):
    return json.loads(open(os.path.join(work, name), encoding="utf-8").read())

failures = []
for csv_name, hosts in (("machine.csv", [("localhost", "machine.json")]),
                        ("stubs.csv", [("odd", "odd.json"), ("raphael", "raphael.json")])):
    raw = open(os.path.join(work, csv_name), "rb").read()
    text = raw.decode("utf-8")
    if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
        failures.append(f"{csv_name}: not CR LF records: {raw[:200]!r}")
    try:
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except csv.Error as e:
        failures.append(f"{csv_name}: not RFC 4180 CSV ({e}): {text!r}")
        continue
    expected = [header + profiles] + [row(host, load(doc)) for host, doc in hosts]
    if rows != expected:
        failures.append(f"{csv_name}: rows\n  {rows}\nexpected\n  {expected}")
    print(f"{csv_name}: {rows[1:]}")

# The quoting itself: only the fields that need it quoted, quotes doubled.
stubs = open(os.path.join(work, "stubs.csv"), "rb").read().decode("utf-8")
odd = load("odd.json")
want = (f'\r\nodd,"Two\r\nlines","Odd, ""quoted"" model",,,{odd["counts"]["packages"]},'
        f'{odd["counts"]["cores"]},{odd["counts"]["threads"]},,,,,\r\n'
        'raphael,AMD,"Ryzen 5/7/9 7000 series, EPYC 4004 6-16-Core B2-rev.",Raphael,')
if not stubs.startswith("host,vendor,model,codename,x86-64 level,packages,cores,threads,L3 KB,"
                        "rhel-9,rhel-10,sles-16,windows-11-24h2\r\n"):
    failures.append(f"stubs.csv: header {stubs.splitlines()[0]!r}")
if not stubs.endswith(",yes,yes,yes,yes\r\n"):
    failures.append(f"stubs.csv: the Zen 4 row does not meet every profile: {stubs!r}")
if want not in stubs:
    failures.append(f"stubs.csv {stubs!r} lacks {want!r}")
if failures:
    print("FAIL: the inventory is not as the reports say:")
    print("\n".join(failures))
    sys.exit(1)
PY
echo "ok: cpu-inventory.yml wrote this machine's row and quoted the odd ones"
