#!/usr/bin/env bash
# Builds the sanitizer tree and runs every test; any failure or sanitizer
# report makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
zudavi_need_packages "${ZUDAVI_PACKAGES[@]}"
# House formatting: any drift from .clang-format fails the run before anything builds.
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror
# Layering: no file in a layer folder includes a higher layer's header.
bash tools/check_layers.sh
# The library builds as a unity build here: about 40% less compile time under the sanitizers. The plain build
# (ZUDAVI_UNITY off, the default) stays supported, so file-local names must not clash across files.
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUDAVI_SANITIZE=ON -DZUDAVI_TESTS=ON -DZUDAVI_FUZZ=ON \
      -DZUDAVI_BENCH=ON -DZUDAVI_UNITY=ON
cmake --build build-test
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export ASAN_OPTIONS=detect_leaks=1
ctest --test-dir build-test --output-on-failure -j"$(nproc)"
