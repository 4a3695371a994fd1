#!/usr/bin/env bash
# Fails on any reach from a layer folder up into a higher layer. The layers, low to high:
#   base < objects < scenegraph < geometry < animation < sceneops < fileio < utilities
#        < fileio/zoz7, zoz6, zoz5 < host_api
# components/ sits beside geometry and is reached only from the cache objects. The registration unit and the
# umbrella header beside zudavi/zudavi.h stand above every layer and may include anything.
#
# Four checks, none with an exception:
#   - an #include of a higher layer's header;
#   - an #include, in one generation folder (zudavi/fileio/zoz7, zoz6, zoz5), of another generation folder's
#     header: they share a level, and what two generations share lives in zudavi/fileio/ instead;
#   - a string literal naming a class that a higher layer declares (a class looked up by name in a lower folder
#     is a dependency the includes do not show: the lower code takes the class from ClassId a floor up instead);
#   - a literal spelling one of the constants of zudavi/base/zozconstants.h anywhere but there.
# The one link-level reach upwards is the manager calling ZozInstallServices() at start-up: the registration unit
# that defines it fills the tables of calls that go up a layer (zudavi/base/zozservices.h).
set -euo pipefail
cd "$(dirname "$0")/.."

# Files another change has open, left to the merge: the string and constant checks skip them and say so. Empty
# once the merge has moved their class lookups and constants over.
pending=()
is_pending() {
    local p
    for p in "${pending[@]}"; do [ "$p" = "$1" ] && return 0; done
    return 1
}
for p in "${pending[@]}"; do echo "layering: NOTE $p is pending: its strings and constants are not checked" >&2; done

level_of() {
    case "$1" in
        zudavi/base/*) echo 0 ;;
        zudavi/objects/*) echo 1 ;;
        zudavi/scenegraph/*) echo 2 ;;
        zudavi/geometry/* | components/*) echo 3 ;;
        zudavi/animation/*) echo 4 ;;
        zudavi/sceneops/*) echo 5 ;;
        zudavi/fileio/zoz7/* | zudavi/fileio/zoz6/* | zudavi/fileio/zoz5/*) echo 8 ;;
        zudavi/fileio/*) echo 6 ;;
        zudavi/utilities/*) echo 7 ;;
        zudavi/host_api/* | host_api/*) echo 9 ;;
        *) echo 99 ;;
    esac
}

# The generation folder a file lies in; empty outside them.
generation_of() {
    case "$1" in
        zudavi/fileio/zoz7/* | zudavi/fileio/zoz6/* | zudavi/fileio/zoz5/*)
            local rest=${1#zudavi/fileio/}
            echo "${rest%%/*}"
            ;;
    esac
}

status=0
mapfile -d '' files < <(git ls-files -z 'zudavi/*.h' 'zudavi/*.cpp' 'components/*.h' 'components/*.cpp' \
    'host_api/*.h' 'host_api/*.cpp')

# The layer of every class a layer folder's headers declare.
declare -A class_level
while IFS=: read -r file name; do
    level=$(level_of "$file")
    [ "$level" = 99 ] && continue
    class_level[$name]=$level
done < <(grep -HoE '^(class|struct) [A-Z][A-Za-z0-9_]*( final)?( :.*)?$|^(class|struct) [A-Z][A-Za-z0-9_]*$' \
    $(printf '%s\n' "${files[@]}" | grep '\.h$') | sed -E 's/^([^:]*):(class|struct) ([A-Za-z0-9_]+).*/\1:\3/')

for file in "${files[@]}"; do
    from=$(level_of "$file")
    [ "$from" = 99 ] && continue
    generation=$(generation_of "$file")
    while IFS= read -r target; do
        to=$(level_of "$target")
        ok=1
        if [ "$to" != 99 ] && [ "$to" -gt "$from" ]; then ok=0; fi
        # components/ is private to the cache objects.
        case "$target" in
            components/*) case "$file" in components/* | zudavi/geometry/zozcache*) ;; *) ok=0 ;; esac ;;
        esac
        if [ "$ok" = 0 ]; then
            echo "layering: $file includes $target (a higher layer)" >&2
            status=1
        fi
        if [ -n "$generation" ]; then
            case "$target" in
                zudavi/fileio/zoz7/* | zudavi/fileio/zoz6/* | zudavi/fileio/zoz5/*)
                    if [ "$(generation_of "$target")" != "$generation" ]; then
                        echo "layering: $file includes $target (another generation's folder)" >&2
                        status=1
                    fi
                    ;;
            esac
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
    is_pending "$file" && continue
    while IFS=: read -r line name; do
        to=${class_level[$name]:-}
        if [ -n "$to" ] && [ "$to" -gt "$from" ]; then
            echo "layering: $file:$line names the class $name of a higher layer in a string" >&2
            status=1
        fi
    done < <(grep -noE '"[A-Z][A-Za-z0-9_]*"' "$file" | tr -d '"')
done

# The constants are spelled once, so every file computes with the same bits.
skipped=()
for p in "${pending[@]}"; do skipped+=(":!$p"); done
if git grep -nE '2\.220446049250313e-16|57\.29577951308232|0\.017453292519943295|3\.14159265358979' -- \
    'zudavi/*' 'components/*' 'host_api/*' ':!zudavi/base/zozconstants.h' \
    "${skipped[@]}" >&2; then
    echo "layering: the lines above spell a constant of zudavi/base/zozconstants.h; use the constant" >&2
    status=1
fi
exit $status
