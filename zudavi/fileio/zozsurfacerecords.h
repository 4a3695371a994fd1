#pragma once
// Records of the NURBS, NURBS surface and patch bodies the generations that keep one record per object read
// alike: display and step, closure and caps, the grid's dimensions, order and forms, and the control points read
// straight into the storage the surface gives.

#include <cstdint>

#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozNurbsCurve;
class ZozPatch;

// Orders above this make knot vectors no file of sensible size describes.
constexpr int kZozMaxSurfaceOrder = 32;
// Weights at or below this make the rational basis degenerate.
constexpr double kZozMinControlPointWeight = 0.00001;

// Whether word is expected, without regard to case; false for null.
bool ZozSurfaceWordIs(const char* word, const char* expected);
// A surface type word: 0 periodic, closedValue for closed, 2 open; -1 for any other word.
int ZozSurfaceGridTypeOf(const char* word, int closedValue);
// Whether every point's weight is above kZozMinControlPointWeight (a weight that is no number is not).
bool ZozControlPointWeightsValid(const ZozVector4* points, int count);

// The words and messages of a grid record that NURBS and NURBS surfaces differ in.
struct ZozGridRecordWords
{
    const char* mVersion;
    const char* mOrder;
    const char* mUnknownU;
    const char* mUnknownV;
    const char* mPoints;
    const char* mWeight;
    const char* mUKnots;
    const char* mVKnots;
    bool mMultiplicity;
    // Surplus knots are taken (the first ones), where a generation's NURBS allow them; else the count is exact.
    bool mKnotsAtLeast;
};

// A NURBS surface record's words, the same in every generation that has them.
extern const ZozGridRecordWords kZozNurbsSurfaceRecordWords;

// "SurfaceDisplay" (mode and steps) and "Step", where present.
template <typename Surface> void ZozReadSurfaceDisplay(ZozIO& io, Surface& surface)
{
    if (io.FieldReadBegin("SurfaceDisplay")) {
        surface.SetSurfaceMode(ZozGeometry::ESurfaceMode(io.FieldReadI()));
        const int uStep = io.FieldReadI();
        surface.SetStep(uStep, io.FieldReadI());
        io.FieldReadEnd();
    }
    if (io.FieldReadBegin("Step")) {
        const int uStep = io.FieldReadI();
        surface.SetStep(uStep, io.FieldReadI());
        io.FieldReadEnd();
    }
}

// A patch's "Closed", "UCapped" and "VCapped", where present.
void ZozReadPatchEnds(ZozIO& io, ZozPatch& patch);

// A NURBS curve's "Dimension" and "Rational", where present.
void ZozReadNurbsCurveDimensionAndRational(ZozIO& io, ZozNurbsCurve& curve);

// "Dimensions" into the two counts; false, counts untouched, without the record.
bool ZozReadGridDimensions(ZozIO& io, int64_t& uCount, int64_t& vCount);

// What the order and "Form" records of a grid gave: the types (0 where a word was unknown) and which words were.
struct ZozGridForms
{
    int mUType = 0;
    int mVType = 0;
    bool mUnknownU = false;
    bool mUnknownV = false;
};

// The grid's order record (taken when both orders are within bounds) and its "Form" words.
template <typename Grid>
ZozGridForms ZozReadGridOrderAndForms(ZozIO& io, Grid& grid, const char* orderWord, int closedValue, int& uOrder,
                                      int& vOrder)
{
    uOrder = int(grid.GetUOrder());
    vOrder = int(grid.GetVOrder());
    if (io.FieldReadBegin(orderWord)) {
        uOrder = io.FieldReadI();
        vOrder = io.FieldReadI();
        io.FieldReadEnd();
        if (uOrder >= 1 && uOrder <= kZozMaxSurfaceOrder && vOrder >= 1 && vOrder <= kZozMaxSurfaceOrder)
            grid.SetOrder(unsigned(uOrder), unsigned(vOrder));
    }
    ZozGridForms forms;
    if (io.FieldReadBegin("Form")) {
        // Both texts stay valid while the record is open.
        const char* uWord = io.FieldReadC();
        const char* vWord = io.FieldReadC();
        io.FieldReadEnd();
        forms.mUType = ZozSurfaceGridTypeOf(uWord, closedValue);
        forms.mVType = ZozSurfaceGridTypeOf(vWord, closedValue);
        forms.mUnknownU = forms.mUType < 0;
        forms.mUnknownV = forms.mVType < 0;
        if (forms.mUnknownU)
            forms.mUType = 0;
        if (forms.mUnknownV)
            forms.mVType = 0;
    }
    return forms;
}

// Control points as the record stream's target: items of width values, four doubles apart, into the points Make
// gives once it knows the value count (null refuses the values). The count the record held is kept either way.
template <typename Make> class ZozControlPointsTarget : public ZozIOArrayTarget
{
public:
    ZozControlPointsTarget(int width, Make make) : mMake(make)
    {
        mWidth = width;
        mStride = int(sizeof(ZozVector4));
    }
    void* Reserve(int count) override
    {
        mCount = count;
        ZozVector4* points = mMake(count);
        return points ? points->mData : nullptr;
    }
    int mCount = 0;

private:
    Make mMake;
};

} // namespace zudavi
