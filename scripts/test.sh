#!/usr/bin/env bash
# Builds and runs the whole test suite from scratch: once plainly, once under AddressSanitizer and
# UndefinedBehaviorSanitizer. The fuzz targets are built (clang, libFuzzer) and run briefly over their seed corpus,
# and every target is built with clang with warnings as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
jobs="${ORV_JOBS:-$(nproc)}"
export CTEST_OUTPUT_ON_FAILURE=1

rm -rf build/fuzz build/clang build/test build/asan

# Fuzz targets: built with clang and libFuzzer (AddressSanitizer and UndefinedBehaviorSanitizer; a UB report stops
# the target), each run over its seed corpus only. The grid target paints on the headless backend, whose font
# caches are suppressed as in the sanitized suite.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DORV_FUZZ=ON -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF -DORV_BUILD_DEMO=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target orv_fuzz_all
for target in build/fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="tests/fuzz/corpus/${name#fuzz_}"
  echo "fuzz: $name over $corpus"
  ORV_HEADLESS=1 LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
    "$target" -runs=0 "$corpus" >"build/fuzz/$name.log" 2>&1 ||
    { tail -n 40 "build/fuzz/$name.log"; echo "fuzz: $name failed on its seed corpus"; exit 1; }
done

# Every target built with clang as well, warnings as errors, so that neither compiler's warnings creep in.
cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS=-Werror -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/clang -j "$jobs"

cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
(cd build/test && ctest -j "$jobs" --timeout 300)

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Font and window libraries keep process-wide caches that look like leaks at exit.
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
cd build/asan && ctest -j "$jobs" --timeout 600
