#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (engine instrumented too) and runs each for SECONDS on a
# copy of its seed corpus. Any crash, leak, timeout or out-of-memory fails the script; what libFuzzer found is
# left under build-fuzz/findings/<target>/ to become a seed and a test.
#   bash tools/fuzz.sh 120            every target, two minutes each
#   bash tools/fuzz.sh 300 fuzz_xliff  only the named targets
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
case "$seconds" in
    '' | *[!0-9]*) echo "usage: bash tools/fuzz.sh SECONDS [TARGET...]" >&2; exit 2 ;;
esac
. tools/deps.sh
zudavi_need_packages "${ZUDAVI_PACKAGES[@]}" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZUDAVI_LIBFUZZER=ON \
    -DZUDAVI_TESTS=OFF -DZUDAVI_BENCH=OFF -DZUDAVI_FUZZ=ON >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
failed=()
for target in "${targets[@]}"; do
    corpus=${target#fuzz_}
    work=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    rm -rf "$work"
    mkdir -p "$work" "$findings"
    [ -d "fuzz/corpus/$corpus" ] && cp -R "fuzz/corpus/$corpus/." "$work/"
    echo "== $target: ${seconds}s"
    if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings/" -print_final_stats=1 "$work" >"build-fuzz/$target.log" 2>&1; then
        echo "FAILED: $target (see build-fuzz/$target.log and $findings/)"
        tail -n 30 "build-fuzz/$target.log"
        failed+=("$target")
    else
        grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log" || true
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]}"
    exit 1
fi
echo "fuzzing found nothing in ${#targets[@]} target(s)"
