#!/usr/bin/env bash
# Builds the libFuzzer targets of the ROM data layer with clang (address and
# undefined-behaviour sanitizers), writes their seed inputs and runs each
# target for a while, then prints how many inputs each one executed.
#   scripts/fuzz.sh [--smoke] [--jobs N] [SECONDS] [TARGET...]
# SECONDS per target: the argument, else $FUZZ_SECONDS, else 600; --smoke
# means a few seconds each on a fresh corpus (the test command's check).
# Corpora grow in build-fuzz/corpus; inputs that break a target are kept
# in build-fuzz/findings. Fails when a target does not build or any run
# ends with a finding.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

FUZZ_BUILD="${VANTO_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
ALL_TARGETS=(fuzz_gfx fuzz_rle_decode fuzz_rle_roundtrip fuzz_load fuzz_relocate fuzz_patch fuzz_tiled)

smoke=0
jobs=1
seconds="${FUZZ_SECONDS:-600}"
targets=()
while [ "$#" -gt 0 ]; do
  case "$1" in
    --smoke) smoke=1; seconds=5 ;;
    --jobs) jobs="$2"; shift ;;
    [0-9]*) seconds="$1" ;;
    *) targets+=("$1") ;;
  esac
  shift
done
[ "${#targets[@]}" -gt 0 ] || targets=("${ALL_TARGETS[@]}")

# The longest input each target is given: enough for a short image whose
# graphics follow the pointer tables, for a whole table description, and
# for the map Tiled saves as CSV.
max_len() {
  case "$1" in
    fuzz_gfx | fuzz_load) echo 20000 ;;
    fuzz_relocate) echo 4096 ;;
    fuzz_tiled) echo 131072 ;;
    *) echo 16384 ;;
  esac
}

# What one input may take before it counts as a finding. The reader of
# Tiled's files must refuse a small file before it expands into a large one
# or takes long: any single allocation over 64 MiB, or 5 seconds, is one.
limits() {
  case "$1" in
    fuzz_tiled) echo -timeout=5 -malloc_limit_mb=64 -rss_limit_mb=1024 ;;
    *) echo -timeout=30 ;;
  esac
}

# Seeds kept in the repository (made with tools the fuzz build does not
# have), besides those make_fuzz_seeds writes.
kept_seeds() {
  [ ! -d "$ROOT/fuzz/seeds/$1" ] || echo "$ROOT/fuzz/seeds/$1"
}

ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTO_FUZZ=ON -DVANTO_GUI=OFF >/dev/null
cmake --build "$FUZZ_BUILD" --target fuzz_all -j "$(nproc)"

rm -rf "$FUZZ_BUILD/seeds"
"$FUZZ_BUILD/fuzz/make_fuzz_seeds" "$FUZZ_BUILD/seeds"
mkdir -p "$FUZZ_BUILD/findings" "$FUZZ_BUILD/logs"
if [ "$smoke" -eq 1 ]; then
  corpus_root="$(mktemp -d)"
  trap 'rm -rf "$corpus_root"' EXIT
else
  corpus_root="$FUZZ_BUILD/corpus"
fi

run_target() {
  local target="$1"
  mkdir -p "$corpus_root/$target"
  # shellcheck disable=SC2046 # the limits and the kept seeds are words, or nothing
  "$FUZZ_BUILD/fuzz/$target" -max_total_time="$seconds" -max_len="$(max_len "$target")" \
    $(limits "$target") -print_final_stats=1 -artifact_prefix="$FUZZ_BUILD/findings/$target-" \
    "$corpus_root/$target" "$FUZZ_BUILD/seeds/$target" $(kept_seeds "$target") >"$FUZZ_BUILD/logs/$target.log" 2>&1
}

echo "Fuzzing ${targets[*]} for $seconds s each, $jobs at a time"
declare -A status
pending=("${targets[@]}")
running=()
while [ "${#pending[@]}" -gt 0 ] || [ "${#running[@]}" -gt 0 ]; do
  while [ "${#pending[@]}" -gt 0 ] && [ "${#running[@]}" -lt "$jobs" ]; do
    run_target "${pending[0]}" &
    running+=("$!:${pending[0]}")
    pending=("${pending[@]:1}")
  done
  still=()
  for entry in "${running[@]}"; do
    pid="${entry%%:*}"
    if kill -0 "$pid" 2>/dev/null; then
      still+=("$entry")
    else
      rc=0
      wait "$pid" || rc=$?
      status["${entry#*:}"]=$rc
    fi
  done
  running=("${still[@]+"${still[@]}"}")
  [ "${#running[@]}" -eq 0 ] || sleep 1
done

failed=0
printf '%-20s %12s %8s  %s\n' target executions seconds result
for target in "${targets[@]}"; do
  log="$FUZZ_BUILD/logs/$target.log"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  took="$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)"
  result=ok
  if [ "${status[$target]}" -ne 0 ]; then
    result="FAILED (exit ${status[$target]}, see $log)"
    failed=1
    grep -E 'ERROR|broken property|SUMMARY' "$log" | head -5 || true
  fi
  printf '%-20s %12s %8s  %s\n' "$target" "${runs:-?}" "${took:-?}" "$result"
done
exit "$failed"
