#!/usr/bin/env bash
# Checks an install as a desktop would: the files in their places, the
# programs stripped, the desktop entries and the AppStream metainfo valid,
# the editors offered for the image types (.smc and .sfc, as Debian's
# shared-mime-info names them), the manual pages clean, the programs
# answering, and each desktop entry's command starting its editor on an
# image. Leaves a few files of its own in PREFIX.
#   check_prefix.sh PREFIX MAKE_DEMO_IMAGE
# Exit status 77 (a skip) when a validator is missing.
set -euo pipefail

prefix="$1"
make_demo_image="$2"

for tool in desktop-file-validate update-desktop-database appstreamcli man readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is missing (packages desktop-file-utils, appstream, man-db, binutils;" \
      "scripts/test.sh installs them)"
    exit 77
  fi
done
globs=/usr/share/mime/globs2
[ -f "$globs" ] || { echo "SKIPPED: $globs is missing (package shared-mime-info)"; exit 77; }

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

share="$prefix/share"
for path in bin/mapworks bin/blockworks bin/vanto \
  share/man/man1/mapworks.1 share/man/man1/blockworks.1 share/man/man1/vanto.1; do
  [ -e "$prefix/$path" ] || fail "$path was not installed"
done
for program in mapworks blockworks vanto; do
  ! readelf -S "$prefix/bin/$program" | grep -qE '\.(symtab|debug_info)' || fail "bin/$program is not stripped"
done

# The image type the editors declare is the one the database gives both
# extensions, and a desktop's cache of types offers both editors for it.
mime_type=application/vnd.nintendo.snes.rom
for extension in smc sfc; do
  grep -qx "[0-9]*:$mime_type:\*\.$extension" "$globs" || fail "*.$extension is not $mime_type in $globs"
done
update-desktop-database "$share/applications"
offered="$(sed -n "s|^$mime_type=||p" "$share/applications/mimeinfo.cache")"
for editor in mapworks blockworks; do
  [[ ";$offered" == *";org.vanto.$editor.desktop;"* ]] || fail "$editor is not offered for $mime_type: $offered"
done

export QT_QPA_PLATFORM=offscreen
runtime="$prefix/runtime"
mkdir -m 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
# The editors remember their zoom and images; the user's own settings stay out.
export XDG_CONFIG_HOME="$prefix/config"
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
echo "the install in $prefix validates and starts"
