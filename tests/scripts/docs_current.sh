#!/usr/bin/env bash
# README and the man page stay current: every top-level member of the JSON
# schema is named (in backquotes) in README's JSON section, and every
# version text of the program in README and the man page ("tavrik32 X.Y.Z",
# "tavrik32-X.Y.Z", "such as X.Y.Z", the banner's "tavrik32 X.Y") is
# project(VERSION)'s.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
python3 - "$root" <<'PY'
import json, os, re, sys
root = sys.argv[1]
cmake = open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8").read()
version = re.search(r"project\(tavrik32 VERSION ([0-9]+\.[0-9]+\.[0-9]+)", cmake).group(1)
failures = []

readme = open(os.path.join(root, "README.md"), encoding="utf-8").read()
man = open(os.path.join(root, "man", "tavrik32.1"), encoding="utf-8").read()
schema = json.load(open(os.path.join(root, "man", "tavrik32.schema.json"), encoding="utf-8"))

section = re.search(r"^## JSON report\n(.*?)^## ", readme, re.S | re.M)
if not section:
    failures.append("README has no JSON report section")
else:
    for member in schema["properties"]:
        if f"`{member}`" not in section.group(1):
            failures.append(f"README's JSON section does not name the member `{member}`")

# The program's version texts; the man page's escapes ("\-", "\fB") go first.
version_text = re.compile(
    r"(?:tavrik32[ -]|such as )v?([0-9]+\.[0-9]+(?:\.[0-9]+)?)(?![0-9.]*[0-9])")
for name, text in (("README.md", readme), ("man/tavrik32.1", man)):
    plain = re.sub(r"\\f[BIRP]", "", text).replace("\\-", "-")
    for number, line in enumerate(plain.splitlines(), 1):
        for found in version_text.finditer(line):
            given = found.group(1)
            wanted = version if given.count(".") == 2 else version.rsplit(".", 1)[0]
            if given != wanted:
                failures.append(f"{name}:{number}: version {given}, project(VERSION) is {version}: "
                                f"{line.strip()}")
if failures:
    print("FAIL: the documentation is stale:")
    print("\n".join(failures))
    sys.exit(1)
print(f"ok: README names every member of the schema; every version text is {version}")
PY
