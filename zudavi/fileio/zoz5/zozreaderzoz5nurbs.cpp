// NURBS and patch records. A surface's "Dimensions" size its control points, knots and multiplicities, so they
// are checked against the "Points" the record holds before anything is allocated; a surface whose definition
// does not fit is left empty.

#include <cstdint>

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozsurfacerecords.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zoznurbs.h"
#include "zudavi/geometry/zozpatch.h"

namespace zudavi {

namespace {

const char* const kZoz5PointsError = "Control point definition error (wrong number of data)";

// "Dimensions" against "Points": both counts above 0 and the grid no larger than the values hold (in 64 bits,
// width values a point). Without "Dimensions" the surface stays empty and nothing is checked.
bool Zoz5ReadDimensions(ZozIO& io, int width, int& u, int& v, bool& given)
{
    u = v = 0;
    given = io.FieldReadBegin("Dimensions");
    if (given) {
        u = io.FieldReadI();
        v = io.FieldReadI();
        io.FieldReadEnd();
    }
    if (!given)
        return true;
    int values = 0;
    // Begun only to count it: not ended, the record is read again from its first value below.
    if (io.FieldReadBegin("Points"))
        values = io.FieldReadGetCount();
    // With no "Points" record values stays 0 and a positive grid fails. The division rounds down:
    // a 4 by 4 grid at width 4 needs 64 values, since 63 / 4 gives 15, which is less than 16. The
    // 64-bit product keeps two large counts, such as 65536 by 65536, from overflowing int.
    return u > 0 && v > 0 && int64_t(u) * int64_t(v) <= int64_t(values) / width;
}

// Doubles or ints of the named record into n slots, when it holds exactly n values; a missing record leaves
// the slots as they are.
template <typename T> bool Zoz5ReadExact(ZozIO& io, const char* name, T* values, int n)
{
    if (!io.FieldReadBegin(name))
        return true;
    const bool fits = io.FieldReadGetCount() == n;
    // Nothing is read on a count mismatch or when values is null; the result still tells only
    // whether the count matched.
    for (int i = 0; fits && values && i < n; ++i) {
        if constexpr (sizeof(T) == sizeof(double))
            values[i] = io.FieldReadD();
        else
            values[i] = io.FieldReadI();
    }
    io.FieldReadEnd();
    return fits;
}

} // namespace

// From version 6 on, layer elements, links and shapes are read from the file. Earlier files go
// through ReadGeometry and then have their layer set up here in code.
bool ZozReaderZoz5::ReadSurfaceGeometry(ZozGeometry& geometry)
{
    if (!mIO->IsBeforeVersion6()) {
        ReadLayerElements(geometry);
        ReadGeometryLinks(geometry);
        ReadGeometryShapes(geometry);
        return true;
    }
    ReadGeometry(geometry);
    return GenerateParametricGeometryLayer(geometry);
}

bool ZozReaderZoz5::GenerateParametricGeometryLayer(ZozGeometry& geometry)
{
    geometry.CreateLayer();
    ZozLayer* layer = geometry.GetLayer(0);
    if (!layer)
        return true;
    // Materials and textures get the same two modes, and an element the layer does not have is
    // skipped without an error.
    if (ZozLayerElementMaterial* materials = layer->GetMaterials()) {
        materials->SetMappingMode(ZozLayerElement::eAllSame);
        materials->SetReferenceMode(ZozLayerElement::eDirect);
    }
    if (ZozLayerElementTexture* textures = layer->GetTextures(ZozLayerElement::eTextureDiffuse)) {
        textures->SetMappingMode(ZozLayerElement::eAllSame);
        textures->SetReferenceMode(ZozLayerElement::eDirect);
    }
    return true;
}

// Reads order, form, grid size, points, multiplicities and knots in turn. Only a bad grid or order
// stops it early; other errors set mStatus and make the result false while reading continues.
bool ZozReaderZoz5::ReadNurb(ZozNurbs& nurbs)
{
    ZozIO& io = *mIO;
    bool result = true;
    const int version = io.FieldReadI("NurbVersion", 0);
    // The orders already held by the surface stand in when "NurbOrder" is missing, so the range
    // check further down has values to compare.
    int uOrder = int(nurbs.GetUOrder()), vOrder = int(nurbs.GetVOrder());
    if (io.FieldReadBegin("NurbOrder")) {
        uOrder = io.FieldReadI();
        vOrder = io.FieldReadI();
        io.FieldReadEnd();
        nurbs.SetOrder(unsigned(uOrder), unsigned(vOrder));
    }
    // Periodic is the starting value for both directions, so it also applies when "Form" is
    // missing or holds an unknown word.
    ZozNurbs::EType types[2] = {ZozNurbs::ePeriodic, ZozNurbs::ePeriodic};
    if (io.FieldReadBegin("Form")) {
        for (ZozNurbs::EType& type : types) {
            const ZozString word(io.FieldReadC());
            if (word.CompareNoCase("Open") == 0) {
                type = ZozNurbs::eOpen;
            } else if (word.CompareNoCase("Closed") == 0) {
                // Files of version 100 and before call periodic surfaces closed.
                type = version > 100 ? ZozNurbs::eClosed : ZozNurbs::ePeriodic;
            } else if (word.CompareNoCase("Periodic") != 0) {
                mStatus.SetCode(ZozStatus::eInvalidParameter, "%s", "Type of nurb unknown");
                result = false;
            }
        }
        io.FieldReadEnd();
    }
    ZozReadSurfaceDisplay(io, nurbs);

    int uCount = 0, vCount = 0;
    bool given = false;
    const bool fits = Zoz5ReadDimensions(io, 4, uCount, vCount, given);
    // Each order must lie between 1 and the count in its direction: order 4 with 3 control points
    // is rejected. This has to come before InitControlPoints, so that nothing is sized from
    // rejected numbers.
    if (!fits || (given && (uOrder < 1 || uOrder > uCount || vOrder < 1 || vOrder > vCount))) {
        mStatus.SetCode(ZozStatus::eFailure, "%s", kZoz5PointsError);
        return false;
    }
    nurbs.InitControlPoints(uCount, types[0], vCount, types[1]);

    const int points = nurbs.GetControlPointsCount();
    if (io.FieldReadBegin("Points")) {
        // Stricter than the check on "Dimensions", which accepts surplus values: for a 4 by 4
        // grid, 80 values pass there because 80 / 4 is 20, but only exactly 64 pass here.
        if (io.FieldReadGetCount() == 4 * points) {
            ZozVector4* values = nurbs.GetControlPoints();
            bool weightless = false;
            for (int i = 0; values && i < points; ++i) {
                io.FieldRead4D(values[i].mData);
                // The flag is only collected here, so the remaining points are still read and a
                // surface with several bad weights reports the error once.
                weightless = weightless || values[i].mData[3] <= 0.00001;
            }
            if (weightless) {
                mStatus.SetCode(ZozStatus::eFailure, "%s", "Weight must be greater than 0 (invalid data)");
                result = false;
            }
        } else {
            mStatus.SetCode(ZozStatus::eFailure, "%s", kZoz5PointsError);
            result = false;
        }
        io.FieldReadEnd();
    } else if (points > 0) {
        mStatus.SetCode(ZozStatus::eFailure, "%s", kZoz5PointsError);
        result = false;
    }

    const struct
    {
        const char* mName;
        const char* mError;
    } vectors[] = {
        {"MultiplicityU", "Multiplicity U definition error (wrong number of data)"},
        {"MultiplicityV", "Multiplicity V definition error (wrong number of data)"},
        {"KnotVectorU", "U knot vector definition error (wrong number of data)"},
        {"KnotVectorV", "V knot vector definition error (wrong number of data)"},
    };
    // A braced list is evaluated left to right, so the records are read in this order. Each slot
    // must line up with the same index in vectors, which supplies its error text.
    const bool read[] = {
        Zoz5ReadExact(io, vectors[0].mName, nurbs.GetUMultiplicityVector(), nurbs.GetUCount()),
        Zoz5ReadExact(io, vectors[1].mName, nurbs.GetVMultiplicityVector(), nurbs.GetVCount()),
        Zoz5ReadExact(io, vectors[2].mName, nurbs.GetUKnotVector(), nurbs.GetUKnotCount()),
        Zoz5ReadExact(io, vectors[3].mName, nurbs.GetVKnotVector(), nurbs.GetVKnotCount()),
    };
    for (int i = 0; i < 4; ++i) {
        if (!read[i]) {
            mStatus.SetCode(ZozStatus::eFailure, "%s", vectors[i].mError);
            result = false;
        }
    }

    // Runs even when an earlier record failed, and its return value is not used: result speaks
    // only for the NURBS records.
    ReadSurfaceGeometry(nurbs);
    return result;
}

// Consumes one word from the open "PatchType" record, so each call moves on to the next direction.
int ZozReaderZoz5::ReadPatchType(ZozPatch& /*patch*/)
{
    // The index of a word is cast to ZozPatch::EType by ReadPatch, so the order here must follow
    // that enum's values.
    static const char* const kWords[] = {"Bezier", "BezierQuadric", "Cardinal", "BSpline", "Linear"};
    const ZozString word(mIO->FieldReadC());
    for (int i = 0; i < 5; ++i)
        if (word.CompareNoCase(kWords[i]) == 0)
            return i;
    // An unknown word becomes linear without setting mStatus, unlike an unknown "Form" word in
    // ReadNurb.
    return ZozPatch::eLinear;
}

bool ZozReaderZoz5::ReadPatch(ZozPatch& patch)
{
    ZozIO& io = *mIO;
    io.FieldReadI("PatchVersion", 100);
    ZozPatch::EType uType = ZozPatch::eLinear, vType = ZozPatch::eLinear;
    if (io.FieldReadBegin("PatchType")) {
        uType = ZozPatch::EType(ReadPatchType(patch));
        vType = ZozPatch::EType(ReadPatchType(patch));
        io.FieldReadEnd();
    }
    int uCount = 0, vCount = 0;
    bool given = false;
    // Patch points carry three values each, so a 4 by 4 grid needs at least 48. On failure the
    // patch is left before InitControlPoints and its geometry is not read; the error is reported
    // through mStatus.
    if (!Zoz5ReadDimensions(io, 3, uCount, vCount, given)) {
        mStatus.SetCode(ZozStatus::eFailure, "%s", kZoz5PointsError);
        return true;
    }
    patch.InitControlPoints(uCount, uType, vCount, vType);
    ZozReadSurfaceDisplay(io, patch);
    ZozReadPatchEnds(io, patch);
    if (io.FieldReadBegin("Points")) {
        ZozVector4* values = patch.GetControlPoints();
        for (int i = 0, n = patch.GetControlPointsCount(); values && i < n; ++i) {
            io.FieldRead3D(values[i].mData);
            // The file holds no weight for patch points, but they are stored as four-component
            // vectors, so the fourth component is filled in here.
            values[i].mData[3] = 1.0;
        }
        io.FieldReadEnd();
    }
    ReadSurfaceGeometry(patch);
    return true;
}

} // namespace zudavi
