/*
 * Reads the small records of NURBS and patch bodies and checks the values that come with them. The
 * readers open a record by name, take its values in file order and leave it, so a missing record
 * leaves the object or the counts as they were. Type words and weights are judged apart from
 * reading, and their callers decide what a bad one means.
 */
#include "zudavi/fileio/zozsurfacerecords.h"

#include <strings.h>

#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

// The two flags at the end are mMultiplicity and mKnotsAtLeast; with the latter false, the knot
// count has to be exact.
const ZozGridRecordWords kZozNurbsSurfaceRecordWords = {
    "NurbsSurfaceVersion",
    "NurbsSurfaceOrder",
    "[NurbsSurface] Unknown U Type",
    "[NurbsSurface] Unknown V Type",
    "[NurbsSurface] Bad number of elements in array (ControlPoints)",
    "[NurbsSurface] Invalid ControlPoint Weight component value",
    "[NurbsSurface] Bad number of elements in array (U Knot)",
    "[NurbsSurface] Bad number of elements in array (V Knot)",
    false,
    false};

bool ZozSurfaceWordIs(const char* word, const char* expected)
{
    // strcasecmp may not be given null, so an absent text is ruled out first.
    return word && strcasecmp(word, expected) == 0;
}

int ZozSurfaceGridTypeOf(const char* word, int closedValue)
{
    if (ZozSurfaceWordIs(word, "Periodic"))
        return 0;
    // Callers choose the number for closed; with 1, the words "Periodic", "Closed" and "Open" give
    // 0, 1 and 2.
    if (ZozSurfaceWordIs(word, "Closed"))
        return closedValue;
    if (ZozSurfaceWordIs(word, "Open"))
        return 2;
    return -1;
}

bool ZozControlPointWeightsValid(const ZozVector4* points, int count)
{
    bool valid = true;
    // The comparison is false for a NaN, so it fails like a weight of 0.00001 or less; with no
    // points the result stays true.
    for (int i = 0; i < count; ++i)
        valid &= points[i].mData[3] > kZozMinControlPointWeight;
    return valid;
}

void ZozReadPatchEnds(ZozIO& io, ZozPatch& patch)
{
    if (io.FieldReadBegin("Closed")) {
        // The first flag is read into a variable because C++ does not fix the order in which
        // arguments are evaluated.
        const bool u = io.FieldReadB();
        patch.SetClosed(u, io.FieldReadB());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("UCapped")) {
        const bool first = io.FieldReadB();
        patch.SetUCapped(first, io.FieldReadB());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("VCapped")) {
        const bool first = io.FieldReadB();
        patch.SetVCapped(first, io.FieldReadB());
        io.FieldReadEnd();
    }
}

void ZozReadNurbsCurveDimensionAndRational(ZozIO& io, ZozNurbsCurve& curve)
{
    if (io.FieldReadBegin("Dimension")) {
        curve.SetDimension(io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Rational")) {
        curve.SetRational(io.FieldReadB());
        io.FieldReadEnd();
    }
}

bool ZozReadGridDimensions(ZozIO& io, int64_t& uCount, int64_t& vCount)
{
    if (!io.FieldReadBegin("Dimensions"))
        return false;
    uCount = io.FieldReadI();
    vCount = io.FieldReadI();
    io.FieldReadEnd();
    return true;
}

} // namespace zudavi
