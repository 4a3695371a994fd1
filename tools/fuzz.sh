#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer (engine instrumented too) and runs each for SECONDS on a
# copy of its seed corpus, then runs every input of the grown corpus once more with a leak check after each.
# Any crash, leak, timeout or out-of-memory fails the script; what libFuzzer found is left under
# build-fuzz/findings/<target>/ to become a seed and a test.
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
# -O1 as in the sanitizer tree, assertions kept: unoptimised code ran the readers several times slower.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DZUDAVI_LIBFUZZER=ON -DZUDAVI_TESTS=OFF -DZUDAVI_BENCH=OFF \
    -DZUDAVI_FUZZ=ON >/dev/null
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
    # The targets keep their manager and scene from one input to the next, so most inputs end holding more
    # blocks than they began with; a leak search after each of those took two thirds of the time, and the
    # entropic schedule's bookkeeping over the readers' many features half of the rest. The timed run goes
    # without both; the replay below searches for leaks after every input that the run kept.
    if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -entropic=0 \
        -detect_leaks=0 -artifact_prefix="$findings/" -print_final_stats=1 "$work" >"build-fuzz/$target.log" 2>&1; then
        echo "FAILED: $target (see build-fuzz/$target.log and $findings/)"
        tail -n 30 "build-fuzz/$target.log"
        failed+=("$target")
    elif ! "build-fuzz/fuzz/$target" -runs=0 -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 \
        -artifact_prefix="$findings/" "$work" >"build-fuzz/$target.replay.log" 2>&1; then
        echo "FAILED: $target, replaying its corpus (see build-fuzz/$target.replay.log and $findings/)"
        tail -n 30 "build-fuzz/$target.replay.log"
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
