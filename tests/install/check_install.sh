#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a desktop
# would: the files in their places, the desktop entries and the AppStream
# metainfo valid, the manual pages clean, the programs answering, and each
# desktop entry's command starting its editor on an image.
#   check_install.sh BUILD_DIR MAKE_DEMO_IMAGE
# Exit status 77 (a skip) when a validator is missing.
set -euo pipefail

build="$1"
make_demo_image="$2"

for tool in desktop-file-validate appstreamcli man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (packages desktop-file-utils, appstream, man-db; scripts/test.sh installs them)"
    exit 77
  fi
done

prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

share="$prefix/share"
for path in bin/mapworks bin/blockworks bin/vanto \
  share/man/man1/mapworks.1 share/man/man1/blockworks.1 share/man/man1/vanto.1; do
  [ -e "$prefix/$path" ] || fail "$path was not installed"
done

export QT_QPA_PLATFORM=offscreen
runtime="$prefix/runtime"
mkdir -m 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
image="$prefix/demo.smc"
"$make_demo_image" "$image"

for editor in mapworks blockworks; do
  id="org.vanto.$editor"
  entry="$share/applications/$id.desktop"
  [ -f "$entry" ] || fail "$id.desktop was not installed"
  desktop-file-validate "$entry" || fail "$id.desktop does not validate"
  appstreamcli validate --no-net --pedantic "$share/metainfo/$id.metainfo.xml" ||
    fail "$id.metainfo.xml does not validate"

  icon="$(sed -n 's/^Icon=//p' "$entry")"
  [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the icon $icon is not in the hicolor theme"

  # The entry's command, as a launcher runs it: found on PATH, %f the file.
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  command_line="${exec_line//%f/$image}"
  log="$prefix/$editor.log"
  status=0
  PATH="$prefix/bin:$PATH" timeout 3 $command_line >"$log" 2>&1 || status=$?
  # Still running when the time was up: the window is open (a program
  # that cannot start, or a command not found, ends at once).
  [ "$status" -eq 124 ] || { cat "$log"; fail "$exec_line ended with status $status"; }

  "$prefix/bin/$editor" --version | grep -qx "$editor [0-9.]*" || fail "$editor --version"
done
"$prefix/bin/vanto" verify "$image" >/dev/null || fail "the installed vanto does not verify the demo image"

for page in mapworks blockworks vanto; do
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$share/man/man1/$page.1" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the manual page of $page: $warnings"
done
echo "installed into a temporary prefix; everything validates and starts"
