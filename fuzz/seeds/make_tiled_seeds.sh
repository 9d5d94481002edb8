#!/usr/bin/env bash
# Writes the seeds of fuzz_tiled that Tiled itself saves, into
# fuzz/seeds/fuzz_tiled: the demo image's map and blocks, exported by vanto
# and saved again by Debian's Tiled (run headless) in each layer format,
# with their tilesets apart and embedded. Each seed is the map, a NUL byte,
# then palette 3's tileset as Tiled saves it, which the map names as the
# input's extra tileset (see fuzz/fuzz_tiled.cpp).
#   fuzz/seeds/make_tiled_seeds.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build}"
OUT="$ROOT/fuzz/seeds/fuzz_tiled"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cmake --build "$BUILD" --target vanto make_demo_image >/dev/null
mkdir -p "$WORK/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
tiled() {
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$WORK/config" XDG_RUNTIME_DIR="$WORK/runtime" \
    command tiled --new-instance "$@"
}

"$BUILD/tools/demo/make_demo_image" "$WORK/demo.smc" >/dev/null

# seed NAME FOLDER MAP [tiled options]: Tiled saves FOLDER/MAP again, beside
# the tilesets it names.
seed() {
  local name="$1" folder="$2" map="$3"
  shift 3
  tiled "$@" --export-map "$folder/$map" "$folder/resaved.tmx"
  tiled --export-tileset "$folder/palette3.tsx" "$folder/extra-resaved.tsx"
  grep -q 'tiledversion=' "$folder/resaved.tmx"
  {
    sed 's/source="palette3.tsx"/source="extra.tsx"/' "$folder/resaved.tmx"
    printf '\0'
    cat "$folder/extra-resaved.tsx"
  } >"$OUT/$name"
}

rm -rf "$OUT"
mkdir -p "$OUT"
for encoding in csv base64 zlib gzip; do
  "$BUILD/cli/vanto" export "$WORK/demo.smc" "$WORK/$encoding" --encoding "$encoding"
  seed "map-$encoding" "$WORK/$encoding" map.tmx
done
seed blocks-csv "$WORK/csv" blocks.tmx
seed blocks-gzip-embedded "$WORK/gzip" blocks.tmx --embed-tilesets
seed map-zlib-embedded "$WORK/zlib" map.tmx --embed-tilesets
seed blocks-base64-minimized "$WORK/base64" blocks.tmx --minimize
ls -l "$OUT"
