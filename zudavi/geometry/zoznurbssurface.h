#pragma once
// A NURBS surface with a flip-normals flag and curves on the surface: the ZozNode objects connected as its
// sources. It shares its description with ZozNurbs (zoznurbs.h).

#include "zudavi/geometry/zoznurbs.h"

namespace zudavi {

class ZozNode;

class ZozNurbsSurface : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozNurbsSurface, ZozGeometry)

public:
    enum EType : int { ePeriodic = 0, eClosed = 1, eOpen = 2 };

    ZozNodeAttribute::EType GetAttributeType() const override { return eNurbsSurface; }

    void SetOrder(unsigned int uOrder, unsigned int vOrder);
    void SetStep(int uStep, int vStep);
    void SetSurfaceMode(ZozGeometry::ESurfaceMode mode) { mGrid.mSurfaceMode = mode; }
    // As ZozNurbs::InitControlPoints, without multiplicities.
    void InitControlPoints(int uCount, EType uType, int vCount, EType vType);
    void InitControlPoints(int count) override { ParentClass::InitControlPoints(count); }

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
    // The knots of a direction that may be read: the knot count, never past the vector (an order set after
    // InitControlPoints changes the count but not the vector).
    int GetUKnotReadableCount() const { return ZozNurbsGrid::Readable(GetUKnotCount(), mGrid.mUKnots); }
    int GetVKnotReadableCount() const { return ZozNurbsGrid::Readable(GetVKnotCount(), mGrid.mVKnots); }
    double* GetUKnotVector() const
    {
        return mGrid.mUKnots.empty() ? nullptr : const_cast<double*>(mGrid.mUKnots.data());
    }
    double* GetVKnotVector() const
    {
        return mGrid.mVKnots.empty() ? nullptr : const_cast<double*>(mGrid.mVKnots.data());
    }
    int GetUSpanCount() const;
    int GetVSpanCount() const;

    void SetApplyFlipUV(bool flip) { mGrid.mApplyFlipUV = flip; }
    bool GetApplyFlipUV() const { return mGrid.mApplyFlipUV; }
    void SetApplyFlipLinks(bool flip) { mGrid.mApplyFlipLinks = flip; }
    bool GetApplyFlipLinks() const { return mGrid.mApplyFlipLinks; }
    void SetFlipNormals(bool flip) { mFlipNormals = flip; }
    bool GetFlipNormals() const { return mFlipNormals; }

    int GetCurveOnSurfaceCount() const;
    ZozNode* GetCurveOnSurface(int index);
    const ZozNode* GetCurveOnSurface(int index) const;
    // Connects the node unless it already is; answers whether it is connected.
    bool AddCurveOnSurface(ZozNode* curve);
    bool RemoveCurveOnSurface(ZozNode* curve);

    bool IsRational() const;
    // Each knot is compared with the k after it: none smaller, at most k - 1 within 1e-6.
    bool IsValidKnots() const;

    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    ZozNurbsSurface(ZozManager& manager, const char* name);
    ~ZozNurbsSurface() override;

private:
    ZozNurbsGrid mGrid;
    bool mFlipNormals = false;
};

} // namespace zudavi
