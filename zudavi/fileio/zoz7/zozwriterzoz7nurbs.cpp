// The control-point geometry bodies of a ZOZ 7 write: NURBS and NURBS surfaces (of a flipped copy when the
// object asks for one), patches, NURBS curves, trimmed surfaces, boundaries and lines. The points go out of the
// objects' own storage in one array each.

#include "zudavi/fileio/zoz7/zozwriterzoz7nurbs.h"

#include <algorithm>
#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozsurfacegridwriter.h"
#include "zudavi/geometry/zozboundary.h"
#include "zudavi/geometry/zozline.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbscurve.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"
#include "zudavi/geometry/zoztrimnurbssurface.h"
#include "zudavi/utilities/zozgeometryconverter.h"

namespace zudavi {

namespace {

// The copy, made with the writer's manager, that an object asking for a flip is written as; null (a source the
// converter refuses) writes the object itself.
ZozNurbs* NurbsFlippedCopyForWrite(ZozWriterZoz7_Impl& writer, ZozNurbs& nurbs)
{
    return ZozGeometryConverter(writer.mManager).FlipNurbs(&nurbs, nurbs.GetApplyFlipUV(), nurbs.GetApplyFlipLinks());
}

ZozNurbsSurface* NurbsFlippedCopyForWrite(ZozWriterZoz7_Impl& writer, ZozNurbsSurface& surface)
{
    return ZozGeometryConverter(writer.mManager)
        .FlipNurbsSurface(&surface, surface.GetApplyFlipUV(), surface.GetApplyFlipLinks());
}

template <typename T> void NurbsWriteArray(ZozIO& io, const char* name, int count, const T* values)
{
    if (count <= 0 || !values)
        return;
    io.FieldWriteBegin(name);
    ZozIOWriteValueArray(io, count, values);
    io.FieldWriteEnd();
}

// A knot vector at its formula count: the knots the object holds, then zeros where an order changed after the
// points were made left the vector shorter than the count, so the record still matches its orders.
void NurbsWriteKnots(ZozIO& io, const char* name, int count, int readable, const double* knots)
{
    if (count <= 0 || !knots)
        return;
    if (readable >= count) {
        NurbsWriteArray(io, name, count, knots);
        return;
    }
    std::vector<double> padded(size_t(count), 0.0);
    std::copy(knots, knots + readable, padded.data());
    NurbsWriteArray(io, name, count, static_cast<const double*>(padded.data()));
}

void NurbsWritePoints(ZozWriterZoz7_Impl& writer, const ZozGeometry& geometry, bool withWeight)
{
    ZozAMatrix pivot;
    geometry.GetPivot(pivot);
    writer.WriteControlPoints("Points", geometry.GetControlPointsCount(), geometry.GetControlPoints(), pivot,
                              withWeight);
}

void NurbsWriteMultiplicity(ZozIO& io, const ZozNurbs& nurbs)
{
    NurbsWriteArray(io, "MultiplicityU", nurbs.GetUCount(), nurbs.GetUMultiplicityVector());
    NurbsWriteArray(io, "MultiplicityV", nurbs.GetVCount(), nurbs.GetVMultiplicityVector());
}

void NurbsWriteMultiplicity(ZozIO&, const ZozNurbsSurface&) {}

// The records NURBS and NURBS surfaces share, from "SurfaceDisplay" to the knots.
template <typename Grid>
void NurbsWriteGrid(ZozWriterZoz7_Impl& writer, const Grid& grid, const char* orderWord, bool multiplicity)
{
    ZozIO& io = *writer.mIO;
    ZozWriteSurfaceGridFrame(io, grid, orderWord);
    NurbsWritePoints(writer, grid, true);
    if (multiplicity)
        NurbsWriteMultiplicity(io, grid);
    NurbsWriteKnots(io, "KnotVectorU", grid.GetUKnotCount(), grid.GetUKnotReadableCount(), grid.GetUKnotVector());
    NurbsWriteKnots(io, "KnotVectorV", grid.GetVKnotCount(), grid.GetVKnotReadableCount(), grid.GetVKnotVector());
}

// The object itself, or its flipped copy while the write lasts.
template <typename Grid, typename Body> void NurbsWriteFlippable(ZozWriterZoz7_Impl& writer, Grid& grid, Body body)
{
    Grid* copy = nullptr;
    if (grid.GetApplyFlipUV() || grid.GetApplyFlipLinks())
        copy = NurbsFlippedCopyForWrite(writer, grid);
    Grid& written = copy ? *copy : grid;
    if (written.GetControlPointsCount() > 0)
        body(written);
    if (copy)
        copy->Destroy();
}

// The progress step of the curve-like kinds' second property block, then the block.
void NurbsWriteSecondProperties(ZozWriterZoz7_Impl& writer, ZozGeometry& geometry)
{
    writer.ProgressStep(geometry.GetName());
    writer.WriteObjectProperties(geometry);
}

} // namespace

bool WriteNurb(ZozWriterZoz7_Impl& writer, ZozNurbs& nurbs)
{
    NurbsWriteFlippable(writer, nurbs, [&writer](ZozNurbs& written) {
        writer.mIO->FieldWriteI("NurbVersion", 200);
        NurbsWriteGrid(writer, written, "NurbOrder", true);
        writer.WriteGeometry(written);
    });
    return true;
}

bool WriteNurbsSurface(ZozWriterZoz7_Impl& writer, ZozNurbsSurface& surface)
{
    NurbsWriteFlippable(writer, surface, [&writer](ZozNurbsSurface& written) {
        ZozIO& io = *writer.mIO;
        io.FieldWriteS("Type", "NurbsSurface");
        io.FieldWriteI("NurbsSurfaceVersion", 100);
        NurbsWriteGrid(writer, written, "NurbsSurfaceOrder", false);
        writer.WriteGeometry(written);
        io.FieldWriteI("FlipNormals", written.GetFlipNormals() ? 1 : 0);
    });
    return true;
}

bool WritePatch(ZozWriterZoz7_Impl& writer, ZozPatch& patch)
{
    if (patch.GetControlPointsCount() <= 0)
        return true;
    ZozIO& io = *writer.mIO;
    io.FieldWriteI("PatchVersion", 100);
    // A type outside the table gets no word: the record then holds fewer values.
    ZozWritePatchGridFrame(io, patch);
    NurbsWritePoints(writer, patch, false);
    writer.WriteGeometry(patch);
    return true;
}

bool WriteNurbsCurve(ZozWriterZoz7_Impl& writer, ZozNurbsCurve& curve)
{
    if (curve.GetControlPointsCount() <= 0)
        return true;
    ZozIO& io = *writer.mIO;
    writer.WriteGeometry(curve);
    io.FieldWriteS("Type", "NurbsCurve");
    io.FieldWriteI("NurbsCurveVersion", 100);
    io.FieldWriteI("Order", curve.GetOrder());
    io.FieldWriteI("Dimension", curve.GetDimension());
    const int type = int(curve.GetType());
    io.FieldWriteS("Form", type == ZozNurbsCurve::ePeriodic ? "Periodic"
                                                            : (type == ZozNurbsCurve::eClosed ? "Closed" : "Open"));
    io.FieldWriteB("Rational", curve.IsRational());
    NurbsWritePoints(writer, curve, true);
    NurbsWriteKnots(io, "KnotVector", curve.GetKnotCount(), curve.ReadableKnotCount(), curve.GetKnotVector());
    return true;
}

bool WriteTrimNurbsSurface(ZozWriterZoz7_Impl& writer, ZozTrimNurbsSurface& surface)
{
    const ZozBoundary* first = surface.GetBoundaryCount(0) > 0 ? surface.GetBoundary(0, 0) : nullptr;
    if (!surface.GetNurbsSurface() || !first || first->GetCurveCount() <= 0)
        return false;
    ZozIO& io = *writer.mIO;
    io.FieldWriteI("TrimmedNurbVersion", 100);
    io.FieldWriteS("Type", "TrimNurbsSurface");
    io.FieldWriteB("FlipNormals", surface.GetFlipNormals());
    writer.WriteGeometry(surface);
    return true;
}

bool WriteBoundary(ZozWriterZoz7_Impl& writer, ZozBoundary& boundary)
{
    if (boundary.GetCurveCount() <= 0)
        return false;
    writer.WriteGeometry(boundary);
    writer.mIO->FieldWriteS("Type", "Boundary");
    writer.mIO->FieldWriteI("BoundaryVersion", 100);
    NurbsWriteSecondProperties(writer, boundary);
    return true;
}

bool WriteLine(ZozWriterZoz7_Impl& writer, ZozLine& line)
{
    if (line.GetControlPointsCount() <= 0)
        return true;
    ZozIO& io = *writer.mIO;
    writer.WriteGeometry(line);
    io.FieldWriteS("Type", "Line");
    io.FieldWriteI("LineVersion", 100);
    NurbsWritePoints(writer, line, false);
    const int count = line.GetIndexArraySize();
    if (count > 0) {
        // End positions are stored complemented; a value already negative stays as it is.
        ZozArray<int> stored;
        stored.Resize(count);
        int* out = stored.GetArray();
        for (int i = 0; i < count; ++i)
            out[i] = line.GetPointIndexAt(i);
        for (int j = 0, ends = line.GetEndPointCount(); j < ends; ++j) {
            const int at = line.GetEndPointAt(j);
            if (at >= 0 && at < count && out[at] >= 0)
                out[at] = -out[at] - 1;
        }
        NurbsWriteArray(io, "PointsIndex", count, static_cast<const int*>(out));
    }
    NurbsWriteSecondProperties(writer, line);
    return true;
}

bool WriteCurvedGeometryBody(ZozWriterZoz7_Impl& writer, ZozNodeAttribute& attribute)
{
    switch (attribute.GetAttributeType()) {
    case ZozNodeAttribute::eNurbs:
        return WriteNurb(writer, static_cast<ZozNurbs&>(attribute));
    case ZozNodeAttribute::ePatch:
        return WritePatch(writer, static_cast<ZozPatch&>(attribute));
    case ZozNodeAttribute::eNurbsCurve:
        return WriteNurbsCurve(writer, static_cast<ZozNurbsCurve&>(attribute));
    case ZozNodeAttribute::eTrimNurbsSurface:
        return WriteTrimNurbsSurface(writer, static_cast<ZozTrimNurbsSurface&>(attribute));
    case ZozNodeAttribute::eBoundary:
        return WriteBoundary(writer, static_cast<ZozBoundary&>(attribute));
    case ZozNodeAttribute::eNurbsSurface:
        return WriteNurbsSurface(writer, static_cast<ZozNurbsSurface&>(attribute));
    case ZozNodeAttribute::eLine:
        return WriteLine(writer, static_cast<ZozLine&>(attribute));
    default:
        return false;
    }
}

} // namespace zudavi
