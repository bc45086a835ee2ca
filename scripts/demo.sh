#!/usr/bin/env bash
# Builds the demo from scratch (in build/demo) and runs it. Arguments pass to orvdbgrid-demo (try --help).
# Under a display it opens a window; without one it renders a PNG snapshot and says where.
# The whole tree is built (tests and benchmarks off): the demo, orvstream and the libraries, so that
# `cmake --install build/demo --prefix DIR` finds everything it installs.
# ORV_JOBS caps the build's parallel jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
rm -rf build/demo
cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build/demo -j "${ORV_JOBS:-$(nproc)}"
exec build/demo/demo/orvdbgrid-demo "$@"
