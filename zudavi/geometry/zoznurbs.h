#pragma once
// NURBS surfaces: ZozNurbs (with a multiplicity vector per direction) and, in zoznurbssurface.h, ZozNurbsSurface
// (with flip normals and curves on the surface). Both hold the same description, ZozNurbsGrid: orders, control
// point counts, types and knot vectors in U and V, steps, the display mode and the two apply-flip flags.
// Point (u, v) is control point v x U count + u, w its weight.

#include <cstdint>
#include <vector>

#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

// The surface description shared by both NURBS surface classes. Types: 0 periodic, 1 closed, 2 open.
struct ZozNurbsGrid
{
    unsigned int mUOrder = 0;
    unsigned int mVOrder = 0;
    int mUCount = 0;
    int mVCount = 0;
    int mUStep = 0;
    int mVStep = 0;
    int mUType = 2;
    int mVType = 2;
    std::vector<double> mUKnots;
    std::vector<double> mVKnots;
    ZozGeometry::ESurfaceMode mSurfaceMode = ZozGeometry::eHighWithNormals;
    bool mApplyFlipUV = false;
    bool mApplyFlipLinks = false;

    static int64_t KnotCount(int64_t count, int64_t order, int type)
    {
        if (type == 1)
            return count + order + 1;
        if (type == 0)
            return count + 2 * order - 1;
        return count + order;
    }
    int GetUKnotCount() const { return int(KnotCount(mUCount, mUOrder, mUType)); }
    int GetVKnotCount() const { return int(KnotCount(mVCount, mVOrder, mVType)); }
    static int SpanCount(int count, unsigned int order, int type, int controlPoints)
    {
        if (controlPoints <= 0)
            return -1;
        if (type == 0)
            return count;
        if (type == 1)
            return int(int64_t(count) - order + 2);
        return int(int64_t(count) - order + 1);
    }
    // False (nothing changed) for negative counts, or counts whose product or knot counts leave the 32-bit range.
    static bool Fits(int uCount, int uType, unsigned int uOrder, int vCount, int vType, unsigned int vOrder)
    {
        if (uCount < 0 || vCount < 0)
            return false;
        if (int64_t(uCount) * vCount > INT32_MAX)
            return false;
        return KnotCount(uCount, uOrder, uType) <= INT32_MAX && KnotCount(vCount, vOrder, vType) <= INT32_MAX;
    }
    void AllocateKnots()
    {
        int64_t u = KnotCount(mUCount, mUOrder, mUType);
        int64_t v = KnotCount(mVCount, mVOrder, mVType);
        mUKnots.assign(u > 0 ? size_t(u) : 0, 0.0);
        mVKnots.assign(v > 0 ? size_t(v) : 0, 0.0);
    }
    // Knots of one direction that may be read: the formula count, never past what is allocated.
    static int Readable(int formula, const std::vector<double>& knots)
    {
        int allocated = int(knots.size());
        return formula < allocated ? (formula > 0 ? formula : 0) : allocated;
    }
    void Reset() { *this = ZozNurbsGrid(); }
};

class ZozNurbs : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbs, ZozGeometry)

public:
    enum EType : int { ePeriodic = 0, eClosed = 1, eOpen = 2 };

    ZozNodeAttribute::EType GetAttributeType() const override { return eNurbs; }

    // Orders whose knot counts would leave the 32-bit range are refused.
    void SetOrder(unsigned int uOrder, unsigned int vOrder);
    void SetStep(int uStep, int vStep);
    void SetSurfaceMode(ZozGeometry::ESurfaceMode mode) { mGrid.mSurfaceMode = mode; }
    // U x V points, zero-filled knot vectors sized with the orders stored now, multiplicities all 1. Negative
    // counts and overflowing products change nothing.
    void InitControlPoints(int uCount, EType uType, int vCount, EType vType);
    void InitControlPoints(int count) override { ParentClass::InitControlPoints(count); }
    void SetControlPointAt(const ZozVector4& point, int index) override
    {
        ParentClass::SetControlPointAt(point, index);
    }
    using ParentClass::SetControlPointAt;

    unsigned int GetUOrder() const { return mGrid.mUOrder; }
    unsigned int GetVOrder() const { return mGrid.mVOrder; }
    int GetUCount() const { return mGrid.mUCount; }
    int GetVCount() const { return mGrid.mVCount; }
    int GetUStep() const { return mGrid.mUStep; }
    int GetVStep() const { return mGrid.mVStep; }
    EType GetUType() const { return EType(mGrid.mUType); }
    EType GetVType() const { return EType(mGrid.mVType); }
    ZozGeometry::ESurfaceMode GetSurfaceMode() const { return mGrid.mSurfaceMode; }

    int GetUKnotCount() const { return mGrid.GetUKnotCount(); }
    int GetVKnotCount() const { return mGrid.GetVKnotCount(); }
    double* GetUKnotVector() const { return Data(mGrid.mUKnots); }
    double* GetVKnotVector() const { return Data(mGrid.mVKnots); }
    // The knots of a direction that may be read: the knot count, never past the vector (an order set after
    // InitControlPoints changes the count but not the vector).
    int GetUKnotReadableCount() const { return ZozNurbsGrid::Readable(GetUKnotCount(), mGrid.mUKnots); }
    int GetVKnotReadableCount() const { return ZozNurbsGrid::Readable(GetVKnotCount(), mGrid.mVKnots); }
    int* GetUMultiplicityVector() const { return Data(mUMultiplicity); }
    int* GetVMultiplicityVector() const { return Data(mVMultiplicity); }
    int GetUSpanCount() const;
    int GetVSpanCount() const;

    void SetApplyFlipUV(bool flip) { mGrid.mApplyFlipUV = flip; }
    bool GetApplyFlipUV() const { return mGrid.mApplyFlipUV; }
    void SetApplyFlipLinks(bool flip) { mGrid.mApplyFlipLinks = flip; }
    bool GetApplyFlipLinks() const { return mGrid.mApplyFlipLinks; }

    // Frees the vectors and restores the defaults; points and layers stay.
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozNurbs(ZozManager& manager, const char* name);
    ~ZozNurbs() override;

private:
    template <typename T> static T* Data(const std::vector<T>& values)
    {
        return values.empty() ? nullptr : const_cast<T*>(values.data());
    }

    ZozNurbsGrid mGrid;
    std::vector<int> mUMultiplicity;
    std::vector<int> mVMultiplicity;
};

} // namespace zudavi
