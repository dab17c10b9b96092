#!/usr/bin/env bash
# Runs the release tests (tk_release_tests.exe) in a Wine prefix of their own: a fresh copy of the
# harness's booted template, with its own wineserver, on the harness's display. The zip is
# unpacked into the prefix, into a folder whose name holds spaces and letters beyond ASCII.
# Nothing of the prefix leaves it: Wine's menu builder, which would copy Start-menu shortcuts into
# the host's desktop menus, is switched off, and the user's folders that a new prefix links to the
# host's home are made plain folders.
#
# usage: release_test.sh HARNESS_DIR WORK_DIR ZIP SETUP TEST_EXE VERSION [gtest arguments]
set -euo pipefail

harness=$(realpath -m "$1")
work=$(realpath -m "$2")
zip=$(realpath "$3")
setup=$(realpath "$4")
tests=$(realpath "$5")
version=$6
shift 6

if [ "$(cat "$harness/template/.booted" 2>/dev/null)" = "" ] || [ ! -f "$harness/display" ]; then
    echo "release_test: the Wine harness is not running (ctest starts it with the 'wine' fixture)" >&2
    exit 1
fi

prefix="$work/prefix"
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
DISPLAY=$(cat "$harness/display")
export DISPLAY

finish() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${TK_KEEP_RELEASE_PREFIX:-}" ] || rm -rf "$work"
}
trap finish EXIT

if [ -d "$prefix" ]; then WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true; fi
rm -rf "$work"
mkdir -p "$work"
cp -a "$harness/template" "$prefix"

# The first account folder of the prefix (Wine names it after the host's user).
profile=
for candidate in "$prefix"/drive_c/users/*; do
    [ "$(basename "$candidate")" = Public ] && continue
    profile=$candidate
    break
done
[ -n "$profile" ] || { echo "release_test: no user folder in the prefix" >&2; exit 1; }
for link in "$profile"/*; do
    if [ -L "$link" ]; then rm "$link" && mkdir "$link"; fi
done

unpacked_name='Tovrin Kits – Ünïcode 菜单'
mkdir -p "$profile/$unpacked_name"
(cd "$profile/$unpacked_name" && cmake -E tar xf "$zip")
[ -f "$profile/$unpacked_name/TovrinKits/TovrinKits.exe" ] || { echo "release_test: the zip holds no TovrinKits/TovrinKits.exe" >&2; exit 1; }

# Everything started here writes to /dev/null: ctest waits for whoever holds its output pipe.
setsid wineserver -p </dev/null >/dev/null 2>&1 &
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

export TK_SETUP="Z:${setup//\//\\}"
export TK_UNPACKED="C:\\users\\$(basename "$profile")\\$unpacked_name\\TovrinKits\\TovrinKits.exe"
export TK_VERSION="$version"
wine "$tests" "$@"
