/*
 * Turns a patch type word into its number, which is its place in a fixed list: "bspline" gives 3.
 */
#include "zudavi/fileio/zozpatchtype.h"

#include <strings.h>

#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

int ZozPatchTypeOf(const char* word)
{
    static const char* const kWords[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline"};
    for (int i = 0; i < 4; ++i)
        if (word && strcasecmp(word, kWords[i]) == 0)
            return i;
    return ZozPatch::eLinear;
}

} // namespace zudavi
