#!/usr/bin/env bash
# Builds and runs every test: the portable logic natively (with sanitizers), then the program and
# all tests under Wine. Installs what it needs first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh

cmake --preset native
cmake --build --preset native
ctest --preset native

cmake --preset win32
cmake --build --preset win32
ctest --preset win32
