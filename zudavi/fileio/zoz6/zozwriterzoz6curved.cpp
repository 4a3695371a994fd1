// Curved geometry of a ZOZ 6 write: NURBS objects and surfaces, trimmed surfaces, patches, curves and
// boundaries, each into the record that is open (its node's "Model" block or its own "Geometry" record).

#include <algorithm>
#include <type_traits>
#include <vector>

#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozcontrolpointswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozsurfacegridwriter.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

template <typename T> void Zoz6WriteList(ZozIO& io, const char* name, int count, const T* values)
{
    if (count <= 0 || !values)
        return;
    io.FieldWriteBegin(name);
    if constexpr (std::is_same_v<T, int>)
        io.FieldWriteRunI(count, values);
    else
        io.FieldWriteRunD(count, values);
    io.FieldWriteEnd();
}

// "SurfaceDisplay" to "Points" of NURBS objects and surfaces.
template <typename Grid> void Zoz6WriteGrid(ZozIO& io, const Grid& grid, const char* orderWord)
{
    ZozWriteSurfaceGridFrame(io, grid, orderWord);
    ZozWriteControlPointRun(io, "Points", grid, true);
}

// A knot vector at its formula count: the knots the object holds, then zeros where an order changed after the
// points were made left the vector shorter than the count, so the record still matches its orders.
void Zoz6WriteKnotList(ZozIO& io, const char* name, int count, int readable, const double* knots)
{
    if (count <= 0 || !knots)
        return;
    if (readable >= count) {
        Zoz6WriteList(io, name, count, knots);
        return;
    }
    std::vector<double> padded(size_t(count), 0.0);
    std::copy(knots, knots + readable, padded.data());
    Zoz6WriteList(io, name, count, static_cast<const double*>(padded.data()));
}

template <typename Grid> void Zoz6WriteKnots(ZozIO& io, const Grid& grid)
{
    Zoz6WriteKnotList(io, "KnotVectorU", grid.GetUKnotCount(), grid.GetUKnotReadableCount(), grid.GetUKnotVector());
    Zoz6WriteKnotList(io, "KnotVectorV", grid.GetVKnotCount(), grid.GetVKnotReadableCount(), grid.GetVKnotVector());
}

} // namespace

// The copy a NURBS object or surface asking for flipped U and V or flipped links is written as, made with the
// writer's manager and destroyed when the body is written; null (the object asks for nothing, or the converter
// refuses it) writes the object itself.
template <typename Grid> struct Zoz6FlippedCopy
{
    Grid* mCopy = nullptr;
    ~Zoz6FlippedCopy()
    {
        if (mCopy)
            mCopy->Destroy();
    }
};

bool ZozWriterZoz6::WriteNurb(ZozNurbs& source)
{
    Zoz6FlippedCopy<ZozNurbs> flipped;
    if (source.GetApplyFlipUV() || source.GetApplyFlipLinks())
        flipped.mCopy = ZozGeometryConverter(&GetZozManager())
                            .FlipNurbs(&source, source.GetApplyFlipUV(), source.GetApplyFlipLinks());
    ZozNurbs& nurbs = flipped.mCopy ? *flipped.mCopy : source;
    if (nurbs.GetControlPointsCount() <= 0)
        return false;
    mStream->FieldWriteI("NurbVersion", 200);
    Zoz6WriteGrid(*mStream, nurbs, "NurbOrder");
    Zoz6WriteList(*mStream, "MultiplicityU", nurbs.GetUCount(),
                  static_cast<const int*>(nurbs.GetUMultiplicityVector()));
    Zoz6WriteList(*mStream, "MultiplicityV", nurbs.GetVCount(),
                  static_cast<const int*>(nurbs.GetVMultiplicityVector()));
    Zoz6WriteKnots(*mStream, nurbs);
    return WriteGeometry(nurbs);
}

bool ZozWriterZoz6::WriteNurbsSurface(ZozNurbsSurface& source)
{
    Zoz6FlippedCopy<ZozNurbsSurface> flipped;
    if (source.GetApplyFlipUV() || source.GetApplyFlipLinks())
        flipped.mCopy = ZozGeometryConverter(&GetZozManager())
                            .FlipNurbsSurface(&source, source.GetApplyFlipUV(), source.GetApplyFlipLinks());
    ZozNurbsSurface& surface = flipped.mCopy ? *flipped.mCopy : source;
    if (surface.GetControlPointsCount() <= 0)
        return false;
    mStream->FieldWriteS("Type", "NurbsSurface");
    mStream->FieldWriteI("NurbsSurfaceVersion", 100);
    Zoz6WriteGrid(*mStream, surface, "NurbsSurfaceOrder");
    Zoz6WriteKnots(*mStream, surface);
    WriteGeometry(surface);
    mStream->FieldWriteB("FlipNormals", surface.GetFlipNormals());
    return true;
}

bool ZozWriterZoz6::WriteTrimNurbsSurface(ZozTrimNurbsSurface& surface)
{
    const ZozBoundary* first = surface.GetBoundaryCount(0) > 0 ? surface.GetBoundary(0, 0) : nullptr;
    if (!surface.GetNurbsSurface() || !first || first->GetCurveCount() <= 0)
        return false;
    mStream->FieldWriteI("TrimmedNurbVersion", 100);
    mStream->FieldWriteS("Type", "TrimNurbsSurface");
    mStream->FieldWriteB("FlipNormals", surface.GetFlipNormals());
    return WriteGeometry(surface);
}

bool ZozWriterZoz6::WritePatch(ZozPatch& patch)
{
    if (patch.GetControlPointsCount() <= 0)
        return false;
    mStream->FieldWriteI("PatchVersion", 100);
    ZozWritePatchGridFrame(*mStream, patch);
    ZozWriteControlPointRun(*mStream, "Points", patch, false);
    return WriteGeometry(patch);
}

bool ZozWriterZoz6::WriteNurbsCurve(ZozNurbsCurve& curve)
{
    if (curve.GetControlPointsCount() <= 0)
        return false;
    WriteGeometry(curve);
    const int type = int(curve.GetType());
    mStream->FieldWriteS("Type", "NurbsCurve");
    mStream->FieldWriteI("NurbsCurveVersion", 100);
    mStream->FieldWriteI("Order", curve.GetOrder());
    mStream->FieldWriteI("Dimension", int(curve.GetDimension()));
    mStream->FieldWriteS("Form", type == 2 ? "Periodic" : (type == 1 ? "Closed" : "Open"));
    mStream->FieldWriteB("Rational", curve.IsRational());
    ZozWriteControlPointRun(*mStream, "Points", curve, true);
    Zoz6WriteKnotList(*mStream, "KnotVector", curve.GetKnotCount(), curve.ReadableKnotCount(), curve.GetKnotVector());
    return true;
}

bool ZozWriterZoz6::WriteBoundary(ZozBoundary& boundary)
{
    if (boundary.GetCurveCount() <= 0)
        return false;
    WriteGeometry(boundary);
    mStream->FieldWriteS("Type", "Boundary");
    mStream->FieldWriteI("BoundaryVersion", 100);
    return WriteObjectPropertiesAndFlags(&boundary);
}

} // namespace zudavi
