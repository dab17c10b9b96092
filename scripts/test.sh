#!/usr/bin/env bash
# Builds and runs every test: the portable logic natively (with sanitizers), a short run of every
# fuzz target, then the program and all tests under Wine. Installs what it needs first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

cmake --preset native
cmake --build --preset native
ctest --preset native

# A short run of every fuzz target (a few seconds each; the long run is in the README).
bash scripts/fuzz.sh short 5

cmake --preset win32
cmake --build --preset win32
ctest --preset win32
