#!/usr/bin/env bash
# The folders of src/ stand in this order, from the ground up, and a file
# includes only from its own folder and the folders below it:
#   platform, core, detect, model, facts, report, control
# (DEVELOPERS.md, "Layout"). Every quoted include names its folder first.
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
order=(platform core detect model facts report control)
rank_of() {
  local i
  for i in "${!order[@]}"; do
    if [ "${order[$i]}" = "$1" ]; then
      echo "$i"
      return
    fi
  done
  echo -1
}
fail=0
files=0
while IFS= read -r file; do
  files=$((files + 1))
  relative=${file#"$root"/src/}
  own=${relative%%/*}
  own_rank=$(rank_of "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "FAIL: src/$relative: folder '$own' is not in the order (${order[*]})"
    fail=1
    continue
  fi
  while IFS= read -r target; do
    folder=${target%%/*}
    rank=$(rank_of "$folder")
    if [ "$folder" = "$target" ] || [ "$rank" -lt 0 ]; then
      echo "FAIL: src/$relative includes \"$target\", which names no folder of src/"
      fail=1
    elif [ "$rank" -gt "$own_rank" ]; then
      echo "FAIL: src/$relative ($own) includes \"$target\" from $folder, a folder above it"
      fail=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
if [ "$files" -eq 0 ]; then
  echo "FAIL: no sources under $root/src"
  exit 1
fi
echo "include order: $files files"
exit $fail
