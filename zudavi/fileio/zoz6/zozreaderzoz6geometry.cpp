// Geometry bodies of ZOZ 6 files besides meshes: subdivision surfaces, NURBS, NURBS surfaces, patches, NURBS
// curves, trimmed surfaces and boundaries, from a "Geometry" record or from the "Model" block of the node that
// holds them. Every count the file gives is checked against the values its records hold before it sizes
// anything, and point and knot lists are read as runs straight into the geometry's storage.

#include <cstdint>
#include <memory>
#include <strings.h>

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozsurfacerecords.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zozsubdiv.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/utilities/zozscenecheckutility.h"

namespace zudavi {

namespace {

void Zoz6GeometryFail(ZozReaderZoz6_Impl& reader, bool& valid, const char* message)
{
    reader.mStatus.SetCode(ZozStatus::eFailure, "%s", message);
    valid = false;
}

// The final check of a strict read in a scene.
bool Zoz6GeometryFinalCheck(ZozReaderZoz6_Impl& reader, ZozGeometry& geometry)
{
    if (!reader.mStrict || !reader.mSceneCheck)
        return true;
    return reader.mSceneCheck->Validate(&geometry, 0xf0000);
}

// A record's values held whole.
template <typename T> class Zoz6ValuesTarget : public ZozIOArrayTarget
{
public:
    void* Reserve(int count) override
    {
        mValues.reset(new T[size_t(count)]);
        return mValues.get();
    }
    std::unique_ptr<T[]> mValues;
};

// The entered record's values into the vector of expected entries: exactly that many (or, with atLeast, at
// least that many, the first ones taken); false for a wrong count.
template <typename T> bool Zoz6ReadEnteredVector(ZozIO& io, T* vector, int expected, bool atLeast)
{
    const int given = io.FieldReadGetRemain();
    const bool fits = atLeast ? given >= expected : given == expected;
    if (!fits || !vector || expected <= 0)
        return fits;
    Zoz6ValuesTarget<T> target;
    const int count = io.FieldReadRunInto(target, static_cast<const T*>(nullptr));
    for (int i = 0; i < expected && i < count; ++i)
        vector[i] = target.mValues[size_t(i)];
    return true;
}

// The same for a named record; an absent record reads nothing and passes.
template <typename T> bool Zoz6ReadVector(ZozIO& io, const char* name, T* vector, int expected, bool atLeast)
{
    if (!io.FieldReadBegin(name))
        return true;
    const bool fits = Zoz6ReadEnteredVector(io, vector, expected, atLeast);
    io.FieldReadEnd();
    return fits;
}

const ZozGridRecordWords kZoz6NurbsWords = {"NurbVersion",
                                            "NurbOrder",
                                            "[Nurbs] Unknown U Type",
                                            "[Nurbs] Unknown V Type",
                                            "[Nurbs] Unknown ControlPoints Type",
                                            "[Nurbs] Invalid ControlPoint Weight component value",
                                            "[Nurbs] Bad number of elements in array (U Knot)",
                                            "[Nurbs] Bad number of elements in array (V Knot)",
                                            true,
                                            true};

void Zoz6GridReadMultiplicity(ZozReaderZoz6_Impl& reader, ZozNurbs& nurbs, bool& valid)
{
    ZozIO& io = *reader.mIO;
    if (!Zoz6ReadVector(io, "MultiplicityU", nurbs.GetUMultiplicityVector(), nurbs.GetUCount(), false))
        Zoz6GeometryFail(reader, valid, "[Nurbs] Bad number of elements in array (Multiplicity U)");
    if (!Zoz6ReadVector(io, "MultiplicityV", nurbs.GetVMultiplicityVector(), nurbs.GetVCount(), false))
        Zoz6GeometryFail(reader, valid, "[Nurbs] Bad number of elements in array (Multiplicity V)");
}

void Zoz6GridReadMultiplicity(ZozReaderZoz6_Impl&, ZozNurbsSurface&, bool&) {}

// Display, order, forms, grid, points, multiplicities and knots of a NURBS or NURBS surface record; valid is
// cleared for each problem reported.
template <typename Grid>
void Zoz6ReadGrid(ZozReaderZoz6_Impl& reader, Grid& grid, const ZozGridRecordWords& words, bool& valid)
{
    using EType = typename Grid::EType;
    ZozIO& io = *reader.mIO;
    io.FieldReadI(words.mVersion, 0);
    int uOrder = 0;
    int vOrder = 0;
    const ZozGridForms forms = ZozReadGridOrderAndForms(io, grid, words.mOrder, 1, uOrder, vOrder);
    if (forms.mUnknownU)
        Zoz6GeometryFail(reader, valid, words.mUnknownU);
    if (forms.mUnknownV)
        Zoz6GeometryFail(reader, valid, words.mUnknownV);
    const int uType = forms.mUType;
    const int vType = forms.mVType;
    ZozReadSurfaceDisplay(io, grid);

    // The grid is sized only once "Points" is known to hold exactly four values for each of its points, so that
    // the counts (and the knot vectors they imply) are bounded by the file itself.
    int64_t uCount = 0;
    int64_t vCount = 0;
    const bool dimensions = ZozReadGridDimensions(io, uCount, vCount);
    const bool points = io.FieldReadBegin("Points");
    const int64_t given = points ? io.FieldReadGetRemain() : 0;
    if (dimensions) {
        const bool fits = uCount > 0 && vCount > 0 && uCount * vCount * 4 == given;
        bool sized = false;
        if (fits) {
            auto make = [&](int count) -> ZozVector4* {
                grid.InitControlPoints(int(uCount), EType(uType), int(vCount), EType(vType));
                sized = int64_t(grid.GetControlPointsCount()) * 4 == count;
                return sized ? grid.GetControlPoints() : nullptr;
            };
            ZozControlPointsTarget<decltype(make)> target(4, make);
            io.FieldReadRunInto(target, static_cast<const double*>(nullptr));
        }
        if (!sized) {
            Zoz6GeometryFail(reader, valid, words.mPoints);
        } else {
            const ZozVector4* stored = grid.GetControlPoints();
            for (int i = 0; i < grid.GetControlPointsCount(); ++i)
                if (!(stored[i].mData[3] > kZozMinControlPointWeight))
                    Zoz6GeometryFail(reader, valid, words.mWeight);
        }
    } else if (points && given != 0) {
        // Points without a grid to hold them.
        Zoz6GeometryFail(reader, valid, words.mPoints);
    }
    if (points)
        io.FieldReadEnd();

    if (words.mMultiplicity)
        Zoz6GridReadMultiplicity(reader, grid, valid);
    if (!Zoz6ReadVector(io, "KnotVectorU", grid.GetUKnotVector(), grid.GetUKnotCount(), words.mKnotsAtLeast))
        Zoz6GeometryFail(reader, valid, words.mUKnots);
    if (!Zoz6ReadVector(io, "KnotVectorV", grid.GetVKnotVector(), grid.GetVKnotCount(), words.mKnotsAtLeast))
        Zoz6GeometryFail(reader, valid, words.mVKnots);
}

} // namespace

bool ZozReaderZoz6_Impl::ReadSubdiv(ZozSubDiv& subdiv)
{
    ZozIO& io = *mIO;
    io.FieldReadI("GeometryVersion", 0);
    subdiv.InitSubdivLevel(io.FieldReadI("LevelCount", 0), ZozSubDiv::eCatmullClark, ZozSubDiv::ePower2);
    subdiv.SetCurrentLevel(io.FieldReadI("CurrentLevel", 0));
    subdiv.SetDisplaySmoothness(ZozSubDiv::EDisplaySmoothness(io.FieldReadI("Smoothness", 0)));
    return true;
}

bool ZozReaderZoz6_Impl::ReadNurb(ZozNurbs& nurbs)
{
    bool valid = true;
    Zoz6ReadGrid(*this, nurbs, kZoz6NurbsWords, valid);
    ReadLayerElements(nurbs);
    ReadGeometryLinks(nurbs);
    ReadGeometryShapes(nurbs);
    return valid && Zoz6GeometryFinalCheck(*this, nurbs);
}

bool ZozReaderZoz6_Impl::ReadNurbsSurface(ZozNurbsSurface& surface)
{
    bool valid = true;
    Zoz6ReadGrid(*this, surface, kZozNurbsSurfaceRecordWords, valid);
    surface.SetFlipNormals(mIO->FieldReadI("FlipNormals", 0) != 0);
    ReadLayerElements(surface);
    ReadGeometryLinks(surface);
    ReadGeometryShapes(surface);
    ReadPropertiesAndFlags(surface, true);
    return valid && Zoz6GeometryFinalCheck(*this, surface);
}

bool ZozReaderZoz6_Impl::ReadPatch(ZozPatch& patch)
{
    ZozIO& io = *mIO;
    io.FieldReadI("PatchVersion", 100);
    int uType = ZozPatch::eLinear;
    int vType = ZozPatch::eLinear;
    if (io.FieldReadBegin("PatchType")) {
        uType = ReadPatchType(patch);
        vType = ReadPatchType(patch);
        io.FieldReadEnd();
    }
    int64_t uCount = 0;
    int64_t vCount = 0;
    const bool dimensions = ZozReadGridDimensions(io, uCount, vCount);
    ZozReadSurfaceDisplay(io, patch);
    ZozReadPatchEnds(io, patch);

    const bool points = io.FieldReadBegin("Points");
    const int64_t given = points ? io.FieldReadGetRemain() : 0;
    bool valid = true;
    if (dimensions) {
        // The points are never padded: the grid must be backed by three values a point, surplus ones ignored.
        if (uCount <= 0 || vCount <= 0 || uCount * vCount * 3 > given) {
            Zoz6GeometryFail(*this, valid, "[Patch] Bad number of elements in array (ControlPoints)");
        } else {
            patch.InitControlPoints(int(uCount), ZozPatch::EType(uType), int(vCount), ZozPatch::EType(vType));
            // Surplus values go to a buffer of their own: the run read takes every value the record holds.
            Zoz6ValuesTarget<double> values;
            io.FieldReadRunInto(values, static_cast<const double*>(nullptr));
            ZozVector4* stored = patch.GetControlPoints();
            const int count = patch.GetControlPointsCount();
            for (int i = 0; stored && values.mValues && i < count && int64_t(i) * 3 + 2 < given; ++i)
                stored[i] = ZozVector4(values.mValues[size_t(i) * 3], values.mValues[size_t(i) * 3 + 1],
                                       values.mValues[size_t(i) * 3 + 2], 1.0);
        }
    }
    if (points)
        io.FieldReadEnd();
    if (!valid)
        return false;
    ReadLayerElements(patch);
    ReadGeometryLinks(patch);
    ReadGeometryShapes(patch);
    return Zoz6GeometryFinalCheck(*this, patch);
}

bool ZozReaderZoz6_Impl::ReadNurbsCurve(ZozNurbsCurve& curve)
{
    ZozIO& io = *mIO;
    bool valid = true;
    io.FieldReadI("NurbsCurveVersion", 0);
    if (io.FieldReadBegin("Order")) {
        // The knot count grows with the order: orders no file of sensible size describes are not taken.
        const int order = io.FieldReadI();
        if (order >= 1 && order <= kZozMaxSurfaceOrder)
            curve.SetOrder(order);
        io.FieldReadEnd();
    }
    // Without "Form" the curve is of none of the three types, and its knots follow the open rule.
    int type = -1;
    if (io.FieldReadBegin("Form")) {
        const char* word = io.FieldReadC();
        if (ZozSurfaceWordIs(word, "Open"))
            type = ZozNurbsCurve::eOpen;
        else if (ZozSurfaceWordIs(word, "Closed"))
            type = ZozNurbsCurve::eClosed;
        else if (ZozSurfaceWordIs(word, "Periodic"))
            type = ZozNurbsCurve::ePeriodic;
        else
            Zoz6GeometryFail(*this, valid, "[NurbsCurve] Unknown Type");
        io.FieldReadEnd();
    }
    ZozReadNurbsCurveDimensionAndRational(io, curve);
    if (valid && io.FieldReadBegin("Points")) {
        const int given = io.FieldReadGetRemain();
        if (given % 4 != 0) {
            Zoz6GeometryFail(*this, valid, "[NurbsCurve] Bad number of elements in array (ControlPoints)");
        } else {
            auto make = [&](int count) -> ZozVector4* {
                curve.InitControlPoints(count / 4, ZozNurbsCurve::EType(type));
                return curve.GetControlPointsCount() == count / 4 ? curve.GetControlPoints() : nullptr;
            };
            ZozControlPointsTarget<decltype(make)> target(4, make);
            io.FieldReadRunInto(target, static_cast<const double*>(nullptr));
            const ZozVector4* stored = curve.GetControlPoints();
            for (int i = 0; stored && i < curve.GetControlPointsCount(); ++i)
                if (!(stored[i].mData[3] > kZozMinControlPointWeight))
                    Zoz6GeometryFail(*this, valid, "[NurbsCurve] Invalid ControlPoint Weight component value");
        }
        io.FieldReadEnd();
    }
    if (valid && io.FieldReadBegin("KnotVector")) {
        if (!Zoz6ReadEnteredVector(io, curve.GetKnotVector(), curve.GetKnotCount(), false))
            Zoz6GeometryFail(*this, valid, "[NurbsCurve] Bad number of elements in array (KnotVector)");
        io.FieldReadEnd();
    }
    ReadPropertiesAndFlags(curve, true);
    return valid && Zoz6GeometryFinalCheck(*this, curve);
}

bool ZozReaderZoz6_Impl::ReadTrimNurbsSurface(ZozTrimNurbsSurface& surface)
{
    ZozIO& io = *mIO;
    io.FieldReadI("TrimmedNurbVersion", 0);
    const bool flip = io.FieldReadBegin("FlipNormals");
    if (flip) {
        surface.SetFlipNormals(io.FieldReadB());
        io.FieldReadEnd();
    }
    ReadLayerElements(surface);
    return flip;
}

bool ZozReaderZoz6_Impl::ReadBoundary(ZozBoundary& boundary)
{
    mIO->FieldReadI("BoundaryVersion", 0);
    ReadPropertiesAndFlags(boundary, true);
    return true;
}

} // namespace zudavi
