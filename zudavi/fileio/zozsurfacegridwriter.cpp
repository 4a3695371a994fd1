/*
 * Writes the leading records of NURBS, NURBS surface and patch bodies, in a fixed order up to the
 * points. The NURBS kinds share one template, which takes the word for the order record from the
 * caller, while patches have their own function because they carry types, closure and caps in
 * place of orders and forms. Both start with the same display record and write their pairs U
 * first, then V.
 */
#include "zudavi/fileio/zozsurfacegridwriter.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zoznurbssurface.h"
#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

namespace {

template <typename Grid> void SurfaceGridWriteDisplay(ZozIO& io, const Grid& grid)
{
    io.FieldWriteBegin("SurfaceDisplay");
    io.FieldWriteI(int(grid.GetSurfaceMode()));
    io.FieldWriteI(grid.GetUStep());
    io.FieldWriteI(grid.GetVStep());
    io.FieldWriteEnd();
}

} // namespace

const char* ZozGridFormWord(int type)
{
    // The type goes out as a word: 0 gives "Periodic", 1 "Closed", and 2 or any other number
    // "Open".
    return type == 0 ? "Periodic" : (type == 1 ? "Closed" : "Open");
}

const char* ZozPatchTypeWord(int type)
{
    static const char* const kWords[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    // The range test comes before the table is indexed; 4 is the last entry, "Linear", and 5 or -1
    // gives null.
    return type >= 0 && type <= 4 ? kWords[type] : nullptr;
}

void ZozWriteIntPair(ZozIO& io, const char* name, int first, int second)
{
    io.FieldWriteBegin(name);
    io.FieldWriteI(first);
    io.FieldWriteI(second);
    io.FieldWriteEnd();
}

template <typename Grid> void ZozWriteSurfaceGridFrame(ZozIO& io, const Grid& grid, const char* orderWord)
{
    SurfaceGridWriteDisplay(io, grid);
    ZozWriteIntPair(io, orderWord, int(grid.GetUOrder()), int(grid.GetVOrder()));
    ZozWriteIntPair(io, "Dimensions", grid.GetUCount(), grid.GetVCount());
    // The steps repeat those in "SurfaceDisplay"; a reader that takes both records ends with
    // these.
    ZozWriteIntPair(io, "Step", grid.GetUStep(), grid.GetVStep());
    io.FieldWriteBegin("Form");
    io.FieldWriteS(ZozGridFormWord(grid.GetUType()));
    io.FieldWriteS(ZozGridFormWord(grid.GetVType()));
    io.FieldWriteEnd();
}

// The template body is visible only in this source, so each grid type used elsewhere needs an
// instantiation here, or linking fails.
template void ZozWriteSurfaceGridFrame<ZozNurbs>(ZozIO&, const ZozNurbs&, const char*);
template void ZozWriteSurfaceGridFrame<ZozNurbsSurface>(ZozIO&, const ZozNurbsSurface&, const char*);

void ZozWritePatchGridFrame(ZozIO& io, const ZozPatch& patch)
{
    SurfaceGridWriteDisplay(io, patch);
    io.FieldWriteBegin("PatchType");
    // A type without a word adds no value, but the record is still opened and closed.
    if (const char* word = ZozPatchTypeWord(int(patch.GetUType())))
        io.FieldWriteS(word);
    if (const char* word = ZozPatchTypeWord(int(patch.GetVType())))
        io.FieldWriteS(word);
    io.FieldWriteEnd();
    ZozWriteIntPair(io, "Dimensions", patch.GetUCount(), patch.GetVCount());
    ZozWriteIntPair(io, "Step", patch.GetUStep(), patch.GetVStep());
    // Flags are written as the integers 1 and 0, so they fit the two-integer record.
    ZozWriteIntPair(io, "Closed", patch.GetUClosed() ? 1 : 0, patch.GetVClosed() ? 1 : 0);
    ZozWriteIntPair(io, "UCapped", patch.GetUCappedFirst() ? 1 : 0, patch.GetUCappedSecond() ? 1 : 0);
    ZozWriteIntPair(io, "VCapped", patch.GetVCappedFirst() ? 1 : 0, patch.GetVCappedSecond() ? 1 : 0);
}

} // namespace zudavi
