#!/usr/bin/env bash
# Installs the build as the README's install command does (stripped) into a
# temporary prefix and checks it (check_prefix.sh).
#   check_install.sh BUILD_DIR MAKE_DEMO_IMAGE
set -euo pipefail

build="$1"
make_demo_image="$2"

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
bash "$(dirname "${BASH_SOURCE[0]}")/check_prefix.sh" "$prefix" "$make_demo_image"
