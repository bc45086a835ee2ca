#!/usr/bin/env bash
# Builds the demo (in build/demo) and runs it. Arguments pass to orvdbgrid-demo (try --help).
# Under a display it opens a window; without one it renders a PNG snapshot and says where.
# The whole tree is built (tests and benchmarks off): the demo, orvstream and the libraries, so that
# `cmake --install build/demo --prefix DIR` finds everything it installs. The build is incremental: the first run
# configures and builds everything, later runs rebuild only what changed (and Ninja configures again by itself when
# a CMake file changed), so a second call, --help included, starts at once.
# ORV_JOBS caps the build's parallel jobs (default: all cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh demo
if [ ! -f build/demo/build.ninja ]; then
  cmake -S . -B build/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null
fi
cmake --build build/demo -j "${ORV_JOBS:-$(nproc)}" >&2
exec build/demo/demo/orvdbgrid-demo "$@"
