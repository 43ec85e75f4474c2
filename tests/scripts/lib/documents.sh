# Sourced by the schema checks of the report documents: writes one document
# per run into $work, for every dump of the corpus (after the check's own
# synthetic machine) with every option set of $combos, for this machine with
# the same sets, for the machines of the replay settings with the sets of
# $settings_combos, and for the register mutations of the corpus (one field
# changed, lib/mutate_dumps.py, the same cases on every run) with the sets
# of $settings_combos.
#
#   write_documents EXT     (uses $tavrik32 $replay $dumps $work $synthetic,
#                            $combos and $settings_combos; sets $n, the count,
#                            $first_dump, the first real dump, and
#                            $native_first, the number of the first document
#                            of this machine's, which has Linux's LF line
#                            ends where the others have CR LF)

# The number of register mutations the checks write documents of.
mutation_cases=400
write_documents() {
  local ext=$1 f combo settings files jobs
  files=("$synthetic")
  while IFS= read -r f; do files+=("$f"); done < <(find "$dumps" -name '*.txt' | sort)
  if [ ${#files[@]} -lt 2 ]; then
    echo "FAIL: no CPUID dumps at $dumps"
    exit 1
  fi
  first_dump=${files[1]}
  # One job per document: "PROGRAM [DUMP] OPTIONS" and its output file.
  jobs=$work/jobs
  : >"$jobs"
  n=0
  for f in "${files[@]}"; do
    for combo in "${combos[@]}"; do
      printf '%q %q %s > %q\n' "$replay" "$f" "$combo" "$work/out-$n.$ext" >>"$jobs"
      n=$((n + 1))
    done
  done
  native_first=$n
  for combo in "${combos[@]}"; do
    printf '%q %s > %q\n' "$tavrik32" "$combo" "$work/out-$n.$ext" >>"$jobs"
    n=$((n + 1))
  done
  # No CPUID, no registry value, the slowest counter, the fastest (which
  # runs at the clock), the largest clock and counts, the operating system's
  # frequencies.
  for settings in "--no-cpuid" "--registry-mhz=none" "--counter-hz=1000000" \
    "--counter-hz=10000000000" "--clock-mhz=65535.999 --threads=65535 --groups=65535" \
    "--base-mhz=2000 --max-mhz=4294967295"; do
    for combo in "${settings_combos[@]}"; do
      printf '%q %s %q %s > %q\n' "$replay" "$settings" "$first_dump" "$combo" \
        "$work/out-$n.$ext" >>"$jobs"
      n=$((n + 1))
    done
  done
  python3 "$(dirname "${BASH_SOURCE[0]}")/mutate_dumps.py" "$dumps" "$work/mutated" \
    "$mutation_cases"
  for f in "$work"/mutated/mutation-*.txt; do
    for combo in "${settings_combos[@]}"; do
      printf '%q %q %s > %q\n' "$replay" "$f" "$combo" "$work/out-$n.$ext" >>"$jobs"
      n=$((n + 1))
    done
  done
  xargs -P "$(nproc 2>/dev/null || echo 2)" -d '\n' -n 64 bash -c 'for j; do eval "$j"; done' \
    bash <"$jobs"
  local found
  found=$(find "$work" -name "out-*.$ext" | wc -l)
  [ "$found" -eq "$n" ] || { echo "FAIL: $found documents written, $n expected"; exit 1; }
}
