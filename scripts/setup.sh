#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on a Debian 12 machine.
# Idempotent: a second run that finds everything in place only checks and returns.
# With --bench it also installs what the end-to-end benchmark's chart is drawn with.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cache="$here/build/_deps"

need_root() {
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then SUDO=sudo; else
            echo "setup: installing packages needs root (or sudo)" >&2; exit 1
        fi
    else
        SUDO=
    fi
}

packages=(
    cmake ninja-build g++ pkg-config
    g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
    libpugixml-dev libgtest-dev libgmock-dev googletest
    wine wine32:i386 fonts-wine xvfb xdotool x11-utils imagemagick
    nsis dpkg-dev
    clang-14 libclang-rt-14-dev time bc
)
if [ "${1:-}" = --bench ]; then packages+=(python3-matplotlib); fi

missing=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    need_root; $SUDO dpkg --add-architecture i386; updated_needed=1
fi
src_list=/etc/apt/sources.list.d/tovrinkits-src.sources
if [ ! -f "$src_list" ]; then
    need_root
    $SUDO tee "$src_list" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    updated_needed=1
fi
for p in "${packages[@]}"; do have_pkg "$p" || missing+=("$p"); done

if [ ${#missing[@]} -gt 0 ] || [ -n "${updated_needed:-}" ]; then
    need_root
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    if [ ${#missing[@]} -gt 0 ]; then
        echo "setup: installing ${missing[*]}"
        $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

# pugixml's own source, compiled into the Windows build (Debian ships no mingw build of it).
if [ ! -f "$cache/pugixml/src/pugixml.cpp" ]; then
    mkdir -p "$cache"
    tmp=$(mktemp -d "$cache/pugixml-src.XXXXXX")
    (cd "$tmp" && apt-get source --download-only -q pugixml >/dev/null && dpkg-source -x --skip-patches ./*.dsc src >/dev/null)
    rm -rf "$cache/pugixml"
    mv "$tmp/src" "$cache/pugixml"
    rm -rf "$tmp"
fi
echo "setup: ready"
