#!/usr/bin/env bash
# Builds everything and runs every test (the window tests run on Qt's
# offscreen platform, so no display is needed).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

ensure_packages "${BUILD_PACKAGES[@]}"
build_project
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)"
