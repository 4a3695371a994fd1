#!/usr/bin/env bash
# The console program: in a folder without the sample it ends with "is valid=false"; in the build folder, once
# the sample has been written there, with "is valid=true". Exit status 0 both times. Status 77 (skipped) when
# asked for the sample run and no sample exists yet.
#   console_check.sh <tolvane-console> <build dir> without|with
set -euo pipefail
console=$1 build=$2 mode=$3
# The program leaves its scene to the end of the process on purpose.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
if [ "$mode" = without ]; then
    folder=$(mktemp -d /tmp/tolvane_console.XXXXXX)
    trap 'rm -rf "$folder"' EXIT
    want="is valid=false"
else
    if [ ! -f "$build/TestFiles/zoz.zoz" ]; then
        echo "no sample scene: the engine has no ZOZ 7 writer yet"
        exit 77
    fi
    folder=$build
    want="is valid=true"
fi
output=$(cd "$folder" && "$console")
echo "$output"
[ "$(echo "$output" | head -n 1)" = "hello world" ] || { echo "first line is not hello world"; exit 1; }
[ "$(echo "$output" | tail -n 1)" = "$want" ] || { echo "last line is not $want"; exit 1; }
