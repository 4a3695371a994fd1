// The bodies of the "Geometry" records of NURBS, NURBS surfaces, patches, NURBS curves, trimmed surfaces and
// lines in a ZOZ 7 read. Counts and orders from the file are checked against the arrays the record holds before
// any storage is sized: a few bytes never ask for gigabytes.

#include "zudavi/fileio/zoz7/zozreaderzoz7nurbs.h"

#include <cstdint>
#include <strings.h>

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7shapes.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozpatchtype.h"
#include "zudavi/fileio/zozsurfacerecords.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"

namespace zudavi {

namespace {

void NurbsFail(ZozReaderZoz7_Impl& reader, const char* message)
{
    reader.mStatus.SetCode(ZozStatus::eFailure, "%s", message);
}

// The "Points" array of the entered block into what Make gives; the count the record held (0 without one).
template <typename Make> int NurbsReadPoints(ZozIO& io, int width, Make make)
{
    ZozControlPointsTarget<Make> target(width, make);
    if (!io.FieldReadBegin("Points"))
        return 0;
    io.FieldReadArrayInto(target, static_cast<const double*>(nullptr));
    io.FieldReadEnd();
    return target.mCount;
}

// The named record's array into the vector when its count is exactly expected. A vector that does not exist yet
// (no "Dimensions" or "Points" sized it) skips the record; false for a wrong count.
template <typename T> bool NurbsReadVector(ZozIO& io, const char* name, T* vector, int expected)
{
    if (!vector || !io.FieldReadBegin(name))
        return true;
    int count = 0;
    const T* values = io.FieldReadArray(count, static_cast<const T*>(nullptr));
    const bool fits = count == expected;
    for (int i = 0; fits && i < count; ++i)
        vector[i] = values[i];
    io.FieldReadEnd();
    return fits;
}

// Knot vectors of this generation hold exactly the knots their counts imply.
const ZozGridRecordWords kNurbsWords = {"NurbVersion",
                                        "NurbOrder",
                                        "[Nurbs] Unknown U Type",
                                        "[Nurb] Unknown V Type",
                                        "[Nurbs] Bad number of elements in array (ControlPoints)",
                                        "[Nurbs] Invalid ControlPoint Weight component value",
                                        "[Nurbs] Bad number of elements in array (U Knot)",
                                        "[Nurbs] Bad number of elements in array (V Knots)",
                                        true,
                                        false};

bool NurbsReadMultiplicity(ZozReaderZoz7_Impl& reader, ZozNurbs& nurbs)
{
    ZozIO& io = *reader.mIO;
    bool ok = true;
    if (!NurbsReadVector(io, "MultiplicityU", nurbs.GetUMultiplicityVector(), nurbs.GetUCount())) {
        NurbsFail(reader, "[Nurbs] Bad number of elements in array (Multiplicity U)");
        ok = false;
    }
    if (!NurbsReadVector(io, "MultiplicityV", nurbs.GetVMultiplicityVector(), nurbs.GetVCount())) {
        NurbsFail(reader, "[Nurbs] Bad number of elements in array (Multiplicity V)");
        ok = false;
    }
    return ok;
}

bool NurbsReadMultiplicity(ZozReaderZoz7_Impl&, ZozNurbsSurface&)
{
    return true;
}

// The largest count of one direction an empty grid (no points) may give.
constexpr int64_t kEmptyGridMaxCount = 65536;

// The shared part of both NURBS surface readers, after the property block: order, forms, display, the grid,
// its points, multiplicities and knots. False when the record is refused.
template <typename Grid>
bool NurbsReadGrid(ZozReaderZoz7_Impl& reader, Grid& grid, const ZozGridRecordWords& words, int closedValue)
{
    using EType = typename Grid::EType;
    ZozIO& io = *reader.mIO;
    bool ok = true;
    int uOrder = 0;
    int vOrder = 0;
    const ZozGridForms forms = ZozReadGridOrderAndForms(io, grid, words.mOrder, closedValue, uOrder, vOrder);
    if (forms.mUnknownU) {
        NurbsFail(reader, words.mUnknownU);
        ok = false;
    }
    if (forms.mUnknownV) {
        NurbsFail(reader, words.mUnknownV);
        ok = false;
    }
    const int uType = forms.mUType;
    const int vType = forms.mVType;
    ZozReadSurfaceDisplay(io, grid);

    // The grid is sized only once the "Points" array is known to hold exactly its points, so that the counts
    // (and the knot vectors they imply) are bounded by the file itself.
    bool dimensions = false;
    int64_t uCount = grid.GetUCount();
    int64_t vCount = grid.GetVCount();
    if (io.FieldReadBegin("Dimensions")) {
        uCount = io.FieldReadI();
        vCount = io.FieldReadI();
        io.FieldReadEnd();
        dimensions = true;
    }
    const bool ordersFit = uOrder >= 1 && uOrder <= kZozMaxSurfaceOrder && vOrder >= 1 && vOrder <= kZozMaxSurfaceOrder;
    const bool countsFit = uCount >= 0 && vCount >= 0 && uCount * vCount <= INT32_MAX / 4;
    const int64_t expected = countsFit ? uCount * vCount * 4 : -1;
    bool sized = false;
    auto make = [&](int count) -> ZozVector4* {
        if (count != expected || (dimensions && !ordersFit))
            return nullptr;
        if (dimensions)
            grid.InitControlPoints(int(uCount), EType(uType), int(vCount), EType(vType));
        sized = grid.GetControlPointsCount() * int64_t(4) == count;
        return sized ? grid.GetControlPoints() : nullptr;
    };
    const int count = NurbsReadPoints(io, 4, make);
    // An empty grid still sizes its knot vectors from both counts: with one count 0 the other is backed by no
    // point of the file, so it is held to what a record may plausibly describe without points.
    const bool emptyFits = uCount <= kEmptyGridMaxCount && vCount <= kEmptyGridMaxCount;
    if (!sized && count == 0 && expected == 0 && (!dimensions || (ordersFit && emptyFits))) {
        // An empty grid: nothing to hold points, and nothing the file must back.
        if (dimensions)
            grid.InitControlPoints(int(uCount), EType(uType), int(vCount), EType(vType));
        sized = true;
    }
    if (!sized) {
        NurbsFail(reader, words.mPoints);
        ok = false;
    } else if (!ZozControlPointWeightsValid(grid.GetControlPoints(), grid.GetControlPointsCount())) {
        NurbsFail(reader, words.mWeight);
        ok = false;
    }

    if (words.mMultiplicity && !NurbsReadMultiplicity(reader, grid))
        ok = false;
    if (!NurbsReadVector(io, "KnotVectorU", grid.GetUKnotVector(), grid.GetUKnotCount())) {
        NurbsFail(reader, words.mUKnots);
        ok = false;
    }
    if (!NurbsReadVector(io, "KnotVectorV", grid.GetVKnotVector(), grid.GetVKnotCount())) {
        NurbsFail(reader, words.mVKnots);
        ok = false;
    }
    return ok;
}

// The layer elements, the legacy links and the nested shapes every surface kind ends with.
void NurbsReadGeometryTail(ZozReaderZoz7_Impl& reader, ZozGeometry& geometry)
{
    ZozIOReadLayerElements(reader.RecordContext(), geometry);
    ReadGeometryLinks(reader, geometry);
    ReadGeometryShapes(reader, geometry);
}

} // namespace

bool ReadNurb(ZozReaderZoz7_Impl& reader, ZozNurbs& nurbs)
{
    const int version = reader.mIO->FieldReadI(kNurbsWords.mVersion, 0);
    reader.ReadPropertiesAndFlags(nurbs);
    // Files before version 101 wrote "Closed" for what is periodic.
    const bool ok = NurbsReadGrid(reader, nurbs, kNurbsWords, version > 100 ? 1 : 0);
    NurbsReadGeometryTail(reader, nurbs);
    return ok;
}

bool ReadNurbsSurface(ZozReaderZoz7_Impl& reader, ZozNurbsSurface& surface)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI(kZozNurbsSurfaceRecordWords.mVersion, 0);
    reader.ReadPropertiesAndFlags(surface);
    const bool ok = NurbsReadGrid(reader, surface, kZozNurbsSurfaceRecordWords, 1);
    surface.SetFlipNormals(io.FieldReadI("FlipNormals", 0) != 0);
    NurbsReadGeometryTail(reader, surface);
    // A record with a second property block (the curve-like kinds write one) gives it here.
    reader.ReadPropertiesAndFlags(surface);
    return ok;
}

bool ReadPatch(ZozReaderZoz7_Impl& reader, ZozPatch& patch)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("PatchVersion", 100);
    reader.ReadPropertiesAndFlags(patch);
    int uType = ZozPatch::eLinear;
    int vType = ZozPatch::eLinear;
    if (io.FieldReadBegin("PatchType")) {
        const char* uWord = io.FieldReadC();
        const char* vWord = io.FieldReadC();
        io.FieldReadEnd();
        uType = ZozPatchTypeOf(uWord);
        vType = ZozPatchTypeOf(vWord);
    }
    int64_t uCount = 0;
    int64_t vCount = 0;
    const bool dimensions = ZozReadGridDimensions(io, uCount, vCount);
    ZozReadSurfaceDisplay(io, patch);
    ZozReadPatchEnds(io, patch);

    const bool points = io.FieldReadBegin("Points");
    int n = 0;
    const double* values = points ? io.FieldReadArrayD(n) : nullptr;
    const int64_t given = n / 3;
    bool ok = true;
    if (dimensions) {
        // Missing points are made up, but only as many as a file of that size may plausibly leave out.
        if (uCount < 0 || vCount < 0 || uCount * vCount > INT32_MAX || uCount * vCount - given > 65536) {
            reader.mStatus.SetCode(ZozStatus::eFailure, "%s",
                                   "[Patch] Bad number of elements in array (ControlPoints)");
            ok = false;
        } else {
            patch.InitControlPoints(int(uCount), ZozPatch::EType(uType), int(vCount), ZozPatch::EType(vType));
        }
    }
    if (ok && points) {
        const int count = patch.GetControlPointsCount();
        ZozVector4* out = patch.GetControlPoints();
        const int taken = given < count ? int(given) : count;
        for (int i = 0; i < taken; ++i)
            out[i] = ZozVector4(values[3 * i], values[3 * i + 1], values[3 * i + 2], 1.0);
        for (int i = taken; i < count; ++i)
            out[i] = ZozVector4(0.0, 0.0, 0.0, 1.0);
    }
    if (points)
        io.FieldReadEnd();
    if (!ok)
        return false;
    NurbsReadGeometryTail(reader, patch);
    return true;
}

bool ReadNurbsCurve(ZozReaderZoz7_Impl& reader, ZozNurbsCurve& curve)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("NurbsCurveVersion", 0);
    reader.ReadPropertiesAndFlags(curve);
    bool ok = true;
    if (io.FieldReadBegin("Order")) {
        curve.SetOrder(io.FieldReadI());
        io.FieldReadEnd();
    }
    // Without "Form" the curve is of none of the three types; its knots follow the open rule.
    int type = -1;
    if (io.FieldReadBegin("Form")) {
        const char* word = io.FieldReadC();
        if (ZozSurfaceWordIs(word, "Periodic")) {
            type = ZozNurbsCurve::ePeriodic;
        } else if (ZozSurfaceWordIs(word, "Closed")) {
            type = ZozNurbsCurve::eClosed;
        } else if (ZozSurfaceWordIs(word, "Open")) {
            type = ZozNurbsCurve::eOpen;
        } else {
            NurbsFail(reader, "[NurbsCurve] Unknown Type");
            ok = false;
        }
        io.FieldReadEnd();
    }
    ZozReadNurbsCurveDimensionAndRational(io, curve);
    if (ok) {
        const int order = curve.GetOrder();
        bool orderFits = true;
        auto make = [&](int count) -> ZozVector4* {
            if (count % 4 != 0)
                return nullptr;
            // The knot count grows with the order: it is bounded before the knots are sized.
            orderFits = order >= 1 && order <= kZozMaxSurfaceOrder;
            if (!orderFits)
                return nullptr;
            curve.InitControlPoints(count / 4, ZozNurbsCurve::EType(type));
            return curve.GetControlPointsCount() == count / 4 ? curve.GetControlPoints() : nullptr;
        };
        const int count = NurbsReadPoints(io, 4, make);
        if (count % 4 != 0 || (count > 0 && orderFits && curve.GetControlPointsCount() != count / 4)) {
            NurbsFail(reader, "[NurbsCurve] Bad number of elements in array (ControlPoints)");
            ok = false;
        } else if (!orderFits) {
            NurbsFail(reader, "[NurbsCurve] Bad number of elements in array (KnotVector)");
            ok = false;
        } else if (!ZozControlPointWeightsValid(curve.GetControlPoints(), curve.GetControlPointsCount())) {
            NurbsFail(reader, "[NurbsCurve] Invalid ControlPoint Weight component value");
            ok = false;
        }
    }
    if (ok && !NurbsReadVector(io, "KnotVector", curve.GetKnotVector(), curve.GetKnotCount())) {
        NurbsFail(reader, "[NurbsCurve] Bad number of elements in array (KnotVector)");
        ok = false;
    }
    reader.ReadPropertiesAndFlags(curve);
    return ok;
}

bool ReadTrimNurbsSurface(ZozReaderZoz7_Impl& reader, ZozTrimNurbsSurface& surface)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("TrimmedNurbVersion", 0);
    reader.ReadPropertiesAndFlags(surface);
    const bool flip = io.FieldReadBegin("FlipNormals");
    if (flip) {
        surface.SetFlipNormals(io.FieldReadB());
        io.FieldReadEnd();
    }
    ZozIOReadLayerElements(reader.RecordContext(), surface);
    return flip;
}

namespace {

// The control point a stored index names: end positions are stored complemented, the most negative int
// standing for 2147483646.
int NurbsLinePoint(int v)
{
    return v >= 0 ? v : (v == INT32_MIN ? 2147483646 : -v - 1);
}

} // namespace

bool ReadLine(ZozReaderZoz7_Impl& reader, ZozLine& line)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("LineVersion", 0);
    bool ok = true;
    bool pointsFit = true;
    if (io.FieldReadBegin("Points")) {
        auto make = [&line](int count) -> ZozVector4* {
            if (count % 3 != 0)
                return nullptr;
            line.SetControlPointCount(count / 3);
            return line.GetControlPointsCount() == count / 3 ? line.GetControlPoints() : nullptr;
        };
        ZozControlPointsTarget<decltype(make)> target(3, make);
        io.FieldReadArrayInto(target, static_cast<const double*>(nullptr));
        io.FieldReadEnd();
        if (target.mCount % 3 != 0 || line.GetControlPointsCount() != target.mCount / 3) {
            reader.mStatus.SetCode(ZozStatus::eFailure, "%s", "[Line] Bad number of elements in array (ControlPoints)");
            ok = pointsFit = false;
        }
    }
    if (pointsFit && io.FieldReadBegin("PointsIndex")) {
        line.GetIndexArray()->Clear();
        line.GetEndPoints()->Clear();
        int n = 0;
        const int* values = io.FieldReadArrayI(n);
        if (n > 0)
            line.SetIndexArraySize(n);
        const int points = line.GetControlPointsCount();
        bool reported = false;
        for (int i = 0; i < n && line.GetIndexArraySize() == n; ++i) {
            const int v = values[i];
            const int index = NurbsLinePoint(v);
            // Checked in every mode: the indices address the control points wherever the line is used. A strict
            // read refuses the line, a relaxed one skips the position.
            if (index >= points) {
                if (!reported)
                    reader.mStatus.SetCode(ZozStatus::eIndexOutOfRange, "%s",
                                           "[Line] Bad value in array (IndexArray) would cause an out of bounds "
                                           "access");
                reported = true;
                if (reader.mStrict)
                    ok = false;
                continue;
            }
            if (v < 0)
                line.AddEndPoint(i);
            line.SetPointIndexAt(index, i, false);
        }
        io.FieldReadEnd();
    }
    reader.ReadPropertiesAndFlags(line);
    return ok;
}

} // namespace zudavi
