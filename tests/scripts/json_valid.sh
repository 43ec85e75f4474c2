#!/usr/bin/env bash
# The /J document parses as JSON (python3 -m json.tool) and is valid against
# man/tavrik32.schema.json for every dump of the corpus with the options that
# change it, on the simulated machines, on this machine and on register
# mutations of the corpus; the schema refuses documents the program cannot
# write.
#   $1 tavrik32   $2 tavrik32-replay   $3 folder of the CPUID dumps
set -euo pipefail
tavrik32=$1
replay=$2
dumps=$3
schema=$(cd "$(dirname "$0")/../../man" && pwd)/tavrik32.schema.json
[ -f "$schema" ] || { echo "FAIL: no schema at $schema"; exit 1; }
if ! python3 -c 'import jsonschema; jsonschema.Draft202012Validator' >/dev/null 2>&1; then
  echo "SKIPPED: python3-jsonschema is not installed (scripts/install-deps test)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A name string with a quote, a backslash, a control character, DEL and a
# byte above 0x7F, on a machine with a hypervisor.
synthetic=$work/synthetic-name.txt
{
  echo "CPU 0:"
  echo "   0x00000000 0x00: eax=0x00000001 ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69"
  echo "   0x00000001 0x00: eax=0x000006f6 ebx=0x00000000 ecx=0x80000000 edx=0x00000010"
  echo "   0x40000000 0x00: eax=0x40000001 ebx=0x4b4d564b ecx=0x564b4d56 edx=0x0000004d"
  echo "   0x80000000 0x00: eax=0x80000004 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
  # "  A\"B\\C" then 0x01 0x7F 0xE9 "D"
  echo "   0x80000002 0x00: eax=0x22412020 ebx=0x01435c42 ecx=0x0044e97f edx=0x00000000"
  echo "   0x80000003 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
  echo "   0x80000004 0x00: eax=0x00000000 ebx=0x00000000 ecx=0x00000000 edx=0x00000000"
} >"$synthetic"

combos=("/J" "/J /C" "/J /R" "/J /V /X /S")
settings_combos=("/J" "/J /R")
# shellcheck source=lib/documents.sh
. "$(dirname "$0")/lib/documents.sh"
write_documents json

# One Python run: every document through json.tool (its main, as
# `python3 -m json.tool FILE` runs it), then the validator, which also checks
# the layout (CR LF from the replay, which is the Windows program, LF from
# this machine's Linux build; one member per line, key order) and refuses
# the mutants below.
python3 - "$schema" "$work" "$native_first" "${#combos[@]}" <<'PY'
import contextlib, glob, io, json, json.tool, os, re, sys
import jsonschema

schema_path, work = sys.argv[1], sys.argv[2]
native = range(int(sys.argv[3]), int(sys.argv[3]) + int(sys.argv[4]))
with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)
keys = ["program", "vendor", "model", "microarchitecture", "name", "signature", "microcode",
        "clock_mhz", "frequencies", "counts", "survey", "core_kinds", "features", "isa",
        "requirements", "caches", "hypervisor", "virtualization"]

failures = []
documents = sorted(glob.glob(os.path.join(work, "out-*.json")))
for path in documents:
    argv = sys.argv
    sys.argv = ["json.tool", path, os.devnull]
    try:
        with contextlib.redirect_stderr(io.StringIO()) as err:
            json.tool.main()
    except SystemExit as e:
        if e.code:
            failures.append(f"{path}: json.tool: {err.getvalue().strip()}")
            continue
    finally:
        sys.argv = argv
    raw = open(path, "rb").read()
    text = raw.decode("utf-8")
    number = int(re.search(r"out-([0-9]+)\.json$", path).group(1))
    if number in native:
        end = "\n"
        lf_only = "\r" not in text
    else:
        end = "\r\n"
        lf_only = "\n" not in text.replace("\r\n", "")
    lines = text.split(end)
    if not lf_only or lines[-1] != "" or lines[0] != "{" or lines[-2] != "}":
        failures.append(f"{path}: not {end!r} lines of one object")
        continue
    members = [line.split('"')[1] for line in lines[1:-2]]
    if members != keys or any(not l.startswith('  "') for l in lines[1:-2]):
        failures.append(f"{path}: members {members}")
    document = json.loads(text)
    for error in validator.iter_errors(document):
        failures.append(f"{path}: {error.message}")
if failures:
    print("FAIL: some /J documents are not as the schema says:")
    print("\n".join(failures[:40]))
    sys.exit(1)

# The synthetic name, escaped, and its hypervisor.
synthetic = json.loads(open(os.path.join(work, "out-0.json"), encoding="utf-8").read())
if synthetic["name"] != 'A"B\\C\x01\x7f\u00e9D' or synthetic["hypervisor"] != "KVMKVMKVM":
    print(f"FAIL: synthetic machine: name {synthetic['name']!r}, hypervisor {synthetic['hypervisor']!r}")
    sys.exit(1)
if b"\\u0001\\u007f\xc3\xa9D" not in open(os.path.join(work, "out-0.json"), "rb").read():
    print("FAIL: the name's control characters and Latin-1 byte are not written as specified")
    sys.exit(1)

# Documents the program cannot write: the schema refuses each.
sample = json.loads(open(os.path.join(work, "out-4.json"), encoding="utf-8").read())
def mutant(change):
    d = json.loads(json.dumps(sample))
    change(d)
    return d
mutants = {
    "a member missing": lambda d: d.pop("counts"),
    "an unknown member": lambda d: d.update(extra=1),
    "a flag that is not a boolean": lambda d: d["features"].update(sse=1),
    "a flag missing": lambda d: d["features"].pop("sha"),
    "a lower-case signature": lambda d: d["signature"].update(value="0x0a06a7"),
    "a count of zero": lambda d: d["counts"].update(cores=0),
    "a count as a string": lambda d: d["counts"].update(threads="4"),
    "an empty L1": lambda d: d["caches"].update(l1=[]),
    "a cache group of count 0": lambda d: d["caches"].update(l2=[{"count": 0, "kb": 256}]),
    "a cache group of 0 KB": lambda d: d["caches"].update(
        l2=[{"count": 7, "kb": 512}, {"count": 1, "kb": 0}]),
    "an L3 with a count": lambda d: d["caches"].update(l3_kb=[{"count": 2, "kb": 8192}]),
    "a vendor text of 11 bytes": lambda d: d["vendor"].update(text="GenuineInte"),
    "a vendor name with its trailing space": lambda d: d["vendor"].update(name="Intel "),
    "a clock of zero": lambda d: d.update(clock_mhz=0),
    "another program": lambda d: d["program"].update(name="other"),
    "a microcode revision of 7 digits": lambda d: d.update(microcode="0x1000065"),
    "a core kind that does not exist": lambda d: d.update(
        core_kinds=[{"kind": "big", "cores": 1, "threads": 1}]),
    "a microarchitecture without cores": lambda d: d.update(
        microarchitecture={"codename": "X", "cores": []}),
    "a survey past 32 processors": lambda d: d.update(
        survey={"visited": 33, "threads": 40, "complete": False}),
    "a level that does not exist": lambda d: d["isa"].update(level="x86-64-v5"),
    "a lower-case XCR0": lambda d: d["isa"].update(xcr0="0x00000000000002e7"),
    "an unknown state group": lambda d: d["isa"].update(os_state=["x87", "avx-512"]),
    "a flag named twice": lambda d: d["isa"].update(flags=["fpu", "fpu"]),
    "a vector length of 1024": lambda d: d["isa"].update(avx10={"version": 2, "vector_bits": [1024]}),
    "a cache detail with both kb and kuops": lambda d: d["caches"].update(detail=[dict(
        level=1, type="data", kind="uniform", kb=32, kuops=12, ways=8, line_bytes=64,
        shared_by=1, instances=1)]),
    "a trace cache in KB": lambda d: d["caches"].update(detail=[dict(
        level=1, type="trace", kind="uniform", kb=12, ways=8, line_bytes=None, shared_by=2,
        instances=1)]),
    "a cache detail without its instances": lambda d: d["caches"].update(detail=[dict(
        level=2, type="unified", kind="uniform", kb=512, ways=8, line_bytes=64, shared_by=2)]),
    "a frequency of zero": lambda d: d.update(
        frequencies={"base_mhz": 0, "max_mhz": [], "bus_mhz": None, "source": "cpuid"}),
    "a frequency source that does not exist": lambda d: d.update(
        frequencies={"base_mhz": 2900, "max_mhz": [], "bus_mhz": None, "source": "bios"}),
    "a role that does not exist": lambda d: d.update(
        virtualization={"name": "KVM", "role": "host", "confidential": None}),
    "a vector member that is not a vector flag": lambda d: d["isa"].update(vector=["sse2"]),
    "a profile met with a flag missing": lambda d: d["requirements"][0].update(
        met=True, missing=["popcnt"]),
    "a profile not met with nothing missing": lambda d: d["requirements"][0].update(
        met=False, missing=[]),
    "no profile": lambda d: d.update(requirements=[]),
    "a profile without its verdict": lambda d: d["requirements"][0].pop("met"),
}
for what, change in mutants.items():
    d = mutant(change)
    if d == sample:
        print(f"FAIL: mutant '{what}' changed nothing")
        sys.exit(1)
    if validator.is_valid(d):
        print(f"FAIL: the schema takes a document with {what}")
        sys.exit(1)
print(f"ok: {len(documents)} documents parse and are valid against {os.path.basename(schema_path)}")
PY
