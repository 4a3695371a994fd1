#!/usr/bin/env bash
# Builds the optimised library and programs, then runs the console program on
# the sample scene in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/deps.sh
zudavi_need_packages "${ZUDAVI_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DZUDAVI_TESTS=OFF -DZUDAVI_FUZZ=OFF -DZUDAVI_BENCH=ON
cmake --build build
# The console reads TestFiles/zoz.zoz from the current folder: the build folder, where the sample is written.
cd build && ./tolvane-console
