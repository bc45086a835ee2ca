#!/usr/bin/env bash
# Installs the Debian packages that are missing, and says which and what for.
#   bash scripts/setup.sh demo   what building and running the demo and the library needs
#   bash scripts/setup.sh        the same, plus what the test suite, the benchmarks and the API reference need
set -euo pipefail
what="${1:-test}"
case "$what" in demo | test) ;; *) echo "usage: setup.sh [demo|test]" >&2; exit 2 ;; esac

# The library and the demo: compilers and build tools, drawing and text (Cairo, FreeType, Fontconfig, HarfBuzz,
# FriBidi and the fonts the demo shows), windows (SDL2, and Xlib for the window hints SDL2 lacks), data (SQLite,
# libpq).
demo_packages=(
  build-essential g++ cmake ninja-build pkg-config
  libcairo2-dev libfreetype-dev libfontconfig-dev libpng-dev
  libharfbuzz-dev libfribidi-dev fonts-dejavu-core fonts-wqy-microhei fonts-noto-color-emoji fonts-lohit-deva
  libsdl2-dev libx11-dev libsqlite3-dev libpq-dev
)
# The tests: GoogleTest and Google Benchmark, clang with its sanitizer and fuzzer runtimes, a PostgreSQL server
# for the throw-away cluster, Pango as the reference renderer of the text tests, a private X server with XTest
# and a small window manager for the real-window tests, doxygen.
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  postgresql libpango1.0-dev
  xvfb xauth libxtst-dev openbox
  doxygen
)
packages=("${demo_packages[@]}")
[ "$what" = test ] && packages+=("${test_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing for the $what: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
