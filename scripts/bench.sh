#!/usr/bin/env bash
# Builds the project and runs its benchmarks: the data layer's operations,
# the map editor's start-up and the map view's repaint at 1x, 3x and 8x,
# each against what the machine needs at least for the same work, measured
# alternately in rounds. Ends with one
# line per goal; exits 0 whether or not the goals are met.
#   scripts/bench.sh [ROUNDS]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

rounds="${1:-11}"
# Goals: the largest ratio to the baseline that counts as met.
GOALS=(
  free_space_3mib_nonzero:3
  free_space_3mib_short_runs:4
  draw_map:6
  draw_sheet:8
  rle_encode_map:40
  load_draw_3mib:2.5
  save_3mib:1.15
  # Keeping the user's work: the map's recovery file against a plain write
  # and sync of its bytes; a 3 MiB image's backup against cp of it.
  recovery_write_map:1.5
  backup_copy_3mib:1.5
  # A patch of a saved 3 MiB image: its size against xdelta3 -9's, its
  # application against a copy of the file.
  patch_bps_size:1.5
  patch_apply_3mib:3
  startup_frame:1.25
  startup_rss:1.15
  # A repaint at any zoom: about twice a plain drawImage of the same area.
  repaint_zoom1:2.2
  repaint_zoom3:2.2
  repaint_zoom8:2.2
  # An edit of all 8192 cells with its redraw against writing and drawing
  # them in a plain loop.
  fill_map:3
  paste_32x256:3
)

ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}"
build_project

log="$(mktemp)"
trap 'rm -f "$log"' EXIT
status=0
# The image files go next to the build, on the disk a user's images are on.
"$BUILD/bench/vanto_bench" --rounds="$rounds" --workdir="$BUILD/bench" | tee -a "$log" || status=1
"$BUILD/bench/view/vanto_view_bench" --rounds="$rounds" | tee -a "$log" || status=1
bash "$ROOT/bench/startup/measure_startup.sh" "$BUILD" "$((rounds + 4))" | tee -a "$log" || status=1

echo
for goal in "${GOALS[@]}"; do
  name="${goal%%:*}"
  limit="${goal#*:}"
  ratio="$(awk -v name="$name" '$1 == "RATIO" && $2 == name { print $3 }' "$log" | tail -n1)"
  if [ -z "$ratio" ]; then
    echo "GOAL $name ?x <= ${limit}x missed"
    status=1
    continue
  fi
  awk -v name="$name" -v ratio="$ratio" -v limit="$limit" \
    'BEGIN { printf "GOAL %s %.2fx <= %sx %s\n", name, ratio, limit, (ratio <= limit ? "met" : "missed") }'
done
# Only a benchmark that did not run fails the command, never a missed goal.
exit "$status"
