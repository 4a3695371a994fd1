#!/usr/bin/env bash
# Fails on any include that reaches from a layer folder up into a higher layer. The layers, low to high:
#   base < objects < scenegraph < geometry, animation < fileio < utilities < fileio/zoz7, zoz6, zoz5 < host_api
# components/ sits beside geometry and is reached only from the cache objects. The registration unit and the
# umbrella header beside zudavi/zudavi.h stand above every layer and may include anything.
set -euo pipefail
cd "$(dirname "$0")/.."

# Includes that are allowed to go up, as "including-file -> included-file".
exceptions=(
    # The distance value holds a system unit; the unit type lives with the scene that converts by it.
    "zudavi/objects/zozdistance.h -> zudavi/scenegraph/zozsystemunit.h"
)

level_of() {
    case "$1" in
        zudavi/base/*) echo 0 ;;
        zudavi/objects/*) echo 1 ;;
        zudavi/scenegraph/*) echo 2 ;;
        zudavi/geometry/* | zudavi/animation/* | components/*) echo 3 ;;
        zudavi/fileio/zoz7/* | zudavi/fileio/zoz6/* | zudavi/fileio/zoz5/*) echo 6 ;;
        zudavi/fileio/*) echo 4 ;;
        zudavi/utilities/*) echo 5 ;;
        zudavi/host_api/* | host_api/*) echo 7 ;;
        *) echo 99 ;;
    esac
}

status=0
while IFS= read -r -d '' file; do
    from=$(level_of "$file")
    [ "$from" = 99 ] && continue
    while IFS= read -r target; do
        to=$(level_of "$target")
        ok=1
        if [ "$to" != 99 ] && [ "$to" -gt "$from" ]; then ok=0; fi
        # components/ is private to the cache objects.
        case "$target" in
            components/*) case "$file" in components/* | zudavi/geometry/zozcache*) ;; *) ok=0 ;; esac ;;
        esac
        if [ "$ok" = 0 ]; then
            allowed=0
            for e in "${exceptions[@]}"; do [ "$e" = "$file -> $target" ] && allowed=1; done
            if [ "$allowed" = 0 ]; then
                echo "layering: $file includes $target (a higher layer)" >&2
                status=1
            fi
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files -z 'zudavi/*.h' 'zudavi/*.cpp' 'components/*.h' 'components/*.cpp')
exit $status
