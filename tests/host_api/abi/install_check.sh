#!/usr/bin/env bash
# Installs the build tree to a temporary prefix, then builds and runs two small C consumers of it: one through
# find_package(Tolvane), one through pkg-config.
#   install_check.sh <cmake> <build dir> <consumer source dir> <C compiler> <generator>
set -euo pipefail
cmake_command=$1 build=$2 consumer=$3 compiler=$4 generator=$5
work=$(mktemp -d /tmp/tolvane_install.XXXXXX)
trap 'rm -rf "$work"' EXIT
"$cmake_command" --install "$build" --prefix "$work/prefix" >/dev/null
for file in include/tolvane.h lib/pkgconfig/tolvane.pc lib/cmake/Tolvane/TolvaneConfig.cmake; do
    [ -f "$work/prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
ls "$work/prefix"/lib/libtolvane.so* >/dev/null

"$cmake_command" -S "$consumer" -B "$work/cmake" -G "$generator" -DCMAKE_C_COMPILER="$compiler" \
    -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
"$cmake_command" --build "$work/cmake" >/dev/null
(cd "$work" && "$work/cmake/tolvane_consumer")

flags=$(PKG_CONFIG_PATH="$work/prefix/lib/pkgconfig" pkg-config --cflags --libs tolvane)
# shellcheck disable=SC2086
"$compiler" -std=c99 -Wall -Werror "$consumer/consumer.c" -o "$work/pkgconfig_consumer" $flags \
    -Wl,-rpath,"$work/prefix/lib"
(cd "$work" && "$work/pkgconfig_consumer")
echo "both consumers built and ran"
