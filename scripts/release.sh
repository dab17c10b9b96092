#!/usr/bin/env bash
# Makes the release files from scratch: installs what the build needs, builds TovrinKits.exe in a
# new Release tree (build/release) and packs dist/TovrinKits-<version>.zip (the program folder as
# it runs) and dist/TovrinKits-<version>-setup.exe (the installer). The version is the file VERSION.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

version=$(head -n 1 VERSION)
if [ -n "$(git status --porcelain 2>/dev/null)" ]; then
    echo "release: note: the working tree has changes that are not committed; they go into the packages" >&2
fi

rm -rf build/release
cmake --preset release
cmake --build --preset release

mkdir -p dist
for file in "TovrinKits-$version.zip" "TovrinKits-$version-setup.exe"; do
    cp "build/release/dist/$file" "dist/$file"
    echo "release: dist/$file"
done
