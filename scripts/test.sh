#!/usr/bin/env bash
# Installs what is missing, builds Tarvex and runs the whole test suite twice:
# once in an optimised build and once under AddressSanitizer and
# UndefinedBehaviorSanitizer. In between: the install and Debian package
# checks, and a bounded run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# No function over 100 lines (clang-tidy, about half a minute).
scripts/check-function-size.sh -j "$jobs"

# The shipped build: installed tree, validators, Debian package.
scripts/package.sh

# Twenty seconds of fuzzing per target from the committed seeds, under both sanitizers.
scripts/fuzz.sh 20

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVEX_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
