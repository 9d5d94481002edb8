# Shared by the run and test scripts: installs the Debian packages the
# project needs (only those missing) and configures and builds it.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${VANTO_BUILD_DIR:-$ROOT/build}"

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  fi
}

BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev qt6-base-dev libgl-dev zlib1g-dev
  libbenchmark-dev libxcb1-dev libxcb-damage0-dev)
# The tests also run the real Tiled and validate an install.
TEST_PACKAGES=(tiled desktop-file-utils appstream man-db)
# The start-up measurement runs the editors under a virtual X server; the
# size of a BPS patch is measured against xdelta3's delta of the same pair.
BENCH_PACKAGES=(xvfb xdelta3)
# The fuzz targets (scripts/fuzz.sh) need clang and its sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-14-dev)

configure_project() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

build_project() {
  configure_project "$@"
  cmake --build "$BUILD" -j "$(nproc)"
}
