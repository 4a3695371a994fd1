#!/usr/bin/env bash
# The console program, with the leak check on (it destroys its scene): in a folder without the sample it says
# "File not found", ends with "is valid=false" and exits 1; with a folder where the sample should be, it gives the
# system's reason the same way; in the build folder, once the sample has been written there, it ends with
# "is valid=true" and exits 0. Status 77 (skipped) when asked for the sample run and no sample exists yet.
#   console_check.sh <tolvane-console> <build dir> without|folder|with
set -uo pipefail
console=$1 build=$2 mode=$3
case "$mode" in
    without | folder)
        folder=$(mktemp -d /tmp/tolvane_console.XXXXXX)
        trap 'rm -rf "$folder"' EXIT
        want="is valid=false" status=1 reason="TestFiles/zoz.zoz: File not found"
        if [ "$mode" = folder ]; then
            mkdir -p "$folder/TestFiles/zoz.zoz"
            reason="TestFiles/zoz.zoz: Is a directory"
        fi
        ;;
    *)
        if [ ! -f "$build/TestFiles/zoz.zoz" ]; then
            echo "no sample scene: the engine has no ZOZ 7 writer yet"
            exit 77
        fi
        folder=$build want="is valid=true" status=0 reason=""
        ;;
esac
output=$(cd "$folder" && "$console")
got=$?
echo "$output"
[ "$got" = "$status" ] || { echo "exit status $got, $status expected"; exit 1; }
[ "$(echo "$output" | head -n 1)" = "hello world" ] || { echo "first line is not hello world"; exit 1; }
[ "$(echo "$output" | tail -n 1)" = "$want" ] || { echo "last line is not $want"; exit 1; }
if [ -n "$reason" ]; then
    echo "$output" | grep -qxF "$reason" || { echo "no line $reason"; exit 1; }
fi
exit 0
