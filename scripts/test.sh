#!/usr/bin/env bash
# Builds everything and runs every test (the window tests run on Qt's
# offscreen platform, so no display is needed).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
build_project
# A few seconds of every fuzz target: each must build and survive its seeds.
bash "$ROOT/scripts/fuzz.sh" --smoke 5 --jobs "$(nproc)"
# The test suites last, so that their summary closes the output.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
