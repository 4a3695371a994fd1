#!/usr/bin/env bash
# The shared library exports exactly the functions of its header (toolchain symbols, which begin with an
# underscore, aside), and dlsym finds each of them.
#   exports_check.sh <tolvane.h> <libtolvane.so> <dlsym_check>
set -euo pipefail
. "$(dirname "$0")/header_functions.sh"
header=$1 library=$2 checker=$3
expected=$(header_functions "$header")
exported=$(nm -D --defined-only "$library" | awk '{print $NF}' | grep -v '^_' | sort)
if [ "$expected" != "$exported" ]; then
    echo "exports differ from the header (< header, > library):"
    diff <(echo "$expected") <(echo "$exported") || true
    exit 1
fi
echo "$(echo "$expected" | wc -l) functions exported, as declared"
# Families whose size the interface fixes, counted among the exports.
# The mesh family lacks its triangulation and smoothing generation until the geometry converter exists.
for family in "ExposeNode_ 27" "SetShadingMode 1" "ExposeMesh_ 42" "ExposeLayer_ 12" "ExposeZozLayerElementUV_ 10" \
    "ExposeGeometryElementUV_ 13" "ExposeLayerElementNormal_ 13" "ExposeElementMaterial_ 3" "ExposeSurfMat_ 19" \
    "ExposeSurfaceMaterialPhong_ 10" "ExposeSurfaceMaterialLambert_ 5" "ExposeZozFileTexture_ 9" \
    "ExposeZozProperty_ 8" "ExposeAnimationStack_ 4" "ExposeAnimationLayer_ 2" "ExposeAnimationCurve_ 3" \
    "ExposeAnimationCurveKey_ 3" "ExposeBlendshape_ 6" "ExposeBlendshapeChannel_ 11" "ExposeShape_ 13" \
    "ExposeZozGeometry_ 4" "ExposeScene_ 33" "ExposeStatus_ 2" "CloneAnimator_ 30"; do
    read -r prefix want <<<"$family"
    count=$(echo "$exported" | grep -c "^$prefix" || true)
    [ "$count" = "$want" ] || { echo "$prefix: $count functions exported, $want expected"; exit 1; }
done
# shellcheck disable=SC2086
"$checker" "$library" $expected
