#pragma once
// A subdivision surface: it subdivides nothing itself, it records one ZozMesh per level (level 0 the base, the
// last the finest), the scheme, the tessellation pattern, the current level and a display smoothness. The
// meshes are separate objects of the scene and are never owned.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozgeometry.h"

namespace zudavi {

class ZozMesh;

class ZozSubDiv : public ZozGeometry
{
    ZOZOBJECT_DECLARE(ZozSubDiv, ZozGeometry)

public:
    enum EScheme : int { eCatmullClark = 0, eDooSabin = 1, eLoop = 2, eLinear = 3 };
    enum ETesselationPattern : int { eOddFractional = 0, eEvenFractional = 1, eInteger = 2, ePower2 = 3 };
    enum EDisplaySmoothness : int { eHull = 0, eRough = 1, eMedium = 2, eFine = 3 };

    // Level counts above this change nothing: the level array is sized from file values.
    static constexpr int kMaxLevelCount = 1024;

    ZozNodeAttribute::EType GetAttributeType() const override { return eSubDiv; }

    // Count 0 frees the array; a negative count stores the count and keeps the array.
    void InitSubdivLevel(int count, EScheme scheme = eCatmullClark, ETesselationPattern pattern = ePower2);
    void SetSubdivScheme(EScheme scheme) { mScheme = scheme; }
    EScheme GetSubdivScheme() const { return mScheme; }
    void SetTessPattern(ETesselationPattern pattern) { mPattern = pattern; }
    ETesselationPattern GetTessPattern() const { return mPattern; }
    void SetDisplaySmoothness(EDisplaySmoothness smoothness) { mSmoothness = smoothness; }
    EDisplaySmoothness GetDisplaySmoothness() const { return mSmoothness; }
    void SetCurrentLevel(int level) { mCurrentLevel = level; }
    int GetCurrentLevel() const { return mCurrentLevel; }
    int GetLevelCount() const { return mLevelCount; }

    // Nothing at all for level >= the level count; otherwise stores within the array and makes level current.
    void SetSubdivLevelMesh(int level, ZozMesh* mesh);
    // Levels 1 to count - 1; level 0 is read with GetBaseMesh.
    ZozMesh* GetMesh(int level) const;
    ZozMesh* GetBaseMesh() const;
    ZozMesh* GetFinestMesh() const;
    // The finest mesh when one is set, else the base.
    ZozMesh* GetCurrentMesh() const;
    bool SetFinestMesh(ZozMesh* mesh);
    bool SetBaseMesh(ZozMesh* mesh);

    void Construct(const ZozObject* from) override;

protected:
    ZozSubDiv(ZozManager& manager, const char* name);
    ~ZozSubDiv() override;

private:
    ZozMesh* Entry(int index) const { return index >= 0 && index < mLevels.GetCount() ? mLevels[index] : nullptr; }

    ZozArray<ZozMesh*> mLevels;
    ZozMesh* mBaseMesh = nullptr;
    ZozMesh* mFinestMesh = nullptr;
    int mCurrentLevel = -1;
    int mLevelCount = 0;
    EScheme mScheme = eCatmullClark;
    ETesselationPattern mPattern = ePower2;
    EDisplaySmoothness mSmoothness = eFine;
};

} // namespace zudavi
