#!/usr/bin/env bash
# Follows the README's Install section as a user with a fresh clone would:
# its command, run from the source folder with a build folder that does not
# exist yet and a temporary prefix in place of ~/.local, must build and
# install everything; the install is then checked (check_prefix.sh). The
# build folder stands beside build/ (made anew, removed after), so that a
# compiler cache that strips the source folder from paths shares its work.
#   follow_readme_install.sh SOURCE_DIR MAKE_DEMO_IMAGE
set -euo pipefail

source_dir="$1"
make_demo_image="$2"

work="$(mktemp -d)"
build="$source_dir/build-readme-install"
rm -rf "$build"
trap 'rm -rf "$work" "$build"' EXIT
prefix="$work/prefix"

# The first indented command of the section, with ~/.local as its prefix.
command_line="$(sed -n '/^## Install$/,/^## /p' "$source_dir/README.md" | grep -m1 '^    scripts/')"
[ -n "$command_line" ] || { echo "FAILED: no command in the README's Install section" >&2; exit 1; }
[[ "$command_line" == *"~/.local"* ]] || { echo "FAILED: the README's command names no ~/.local" >&2; exit 1; }
command_line="${command_line//\~\/.local/$prefix}"
echo "running: $command_line"
(cd "$source_dir" && VANTO_BUILD_DIR="$build" bash -c "$command_line")
bash "$(dirname "${BASH_SOURCE[0]}")/check_prefix.sh" "$prefix" "$make_demo_image"
