#!/usr/bin/env bash
# Counts, with valgrind's callgrind, the instructions that each engine listed in
# bench/instruction_budget.txt spends per input byte on one parse of a fixed generated corpus,
# and compares them with the committed figures: more than 3 per cent above a figure fails.
# Instruction counts are stable where times are not, so this catches a slower reader in CI.
#
#   bench/count_instructions.sh BUILD_DIR            check against the committed figures
#   bench/count_instructions.sh BUILD_DIR --update   write the measured figures instead
#   bench/count_instructions.sh BUILD_DIR --lines    also count instructions per kind of line
#
# BUILD_DIR holds the engine libraries and bench/instruction_count, built as
# .ci/steps/40-instructions.sh builds them: the figures hold for that configuration only.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:?usage: bench/count_instructions.sh BUILD_DIR [--update|--lines]}"
mode="${2:-check}"
budget=bench/instruction_budget.txt
tolerance=1.03
# The corpus: seed and size give a mix of every kind of map close to the benchmark corpus.
corpus_seed=14
corpus_megabytes=4
line_copies=1000

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs the driver under callgrind; prints "label instructions" for every dump it made.
count() {
  local library=$1
  shift
  rm -f "$work"/callgrind.out*
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/callgrind.out" \
    "$build/bench/instruction_count" "$library" "$@" >"$work/driver.out" 2>"$work/valgrind.log" || {
    cat "$work/valgrind.log" >&2
    return 1
  }
  awk '/^desc: Trigger: Client Request: / { label = $5 } /^totals: / && label { print label, $2 }' \
    "$work"/callgrind.out.*
}

engines=()
while read -r engine _; do
  engines+=("$engine")
done < <(grep -v -E '^(#|$)' "$budget")

status=0
measured=()
for engine in "${engines[@]}"; do
  library="$build/libvesk_engine_$engine.so"
  instructions="$(count "$library" corpus "$corpus_seed" "$corpus_megabytes" | awk '$1 == "corpus" { print $2 }')"
  bytes="$(awk '$1 == "corpus" { print $5 }' "$work/driver.out")"
  per_byte="$(awk -v i="$instructions" -v b="$bytes" 'BEGIN { printf "%.3f", i / b }')"
  measured+=("$engine $per_byte")
  allowed="$(awk -v e="$engine" '$1 == e { print $2 }' "$budget")"
  verdict="$(awk -v m="$per_byte" -v a="$allowed" -v t="$tolerance" 'BEGIN {
    if (m > a * t) print "FAILED: more than 3% above the committed figure";
    else if (m < a / t) print "ok, more than 3% below: lower the committed figure (--update)";
    else print "ok" }')"
  printf '%-8s %s instructions per byte (%s instructions, %s bytes); committed %s: %s\n' \
    "$engine" "$per_byte" "$instructions" "$bytes" "$allowed" "$verdict"
  [[ $verdict == FAILED* ]] && status=1

  if [ "$mode" = --lines ]; then
    count "$library" lines "$line_copies" >"$work/lines.out"
    printf '  %-32s %12s %8s\n' "kind of line" "instr/line" "bytes"
    awk -v n="$line_copies" '
      NR == FNR { split($1, parts, ":"); total[parts[1], parts[2]] = $2; next }
      { printf "  %-32s %12.1f %8d\n", $1, (total[$1, "lines"] - total[$1, "base"]) / n, $5 }' \
      "$work/lines.out" "$work/driver.out"
  fi
done

if [ "$mode" = --update ]; then
  {
    grep -E '^#' "$budget"
    printf '%s\n' "${measured[@]}"
  } >"$work/budget"
  cp "$work/budget" "$budget"
  echo "wrote $budget"
  exit 0
fi
exit "$status"
