#!/usr/bin/env bash
# Builds the two editors and vanto and installs them, stripped, with their
# desktop entries, icons, metainfo and manual pages, into PREFIX (default
# ~/.local). Works from a fresh clone: it installs the Debian packages the
# build needs first.
#   scripts/install.sh [PREFIX]
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

prefix="${1:-$HOME/.local}"

ensure_packages "${BUILD_PACKAGES[@]}"
configure_project
cmake --build "$BUILD" -j "$(nproc)" --target mapworks blockworks vanto
cmake --install "$BUILD" --prefix "$prefix" --strip
echo "Installed into $prefix: mapworks, blockworks and vanto in $prefix/bin"
