#pragma once
// A skin deformer: its clusters (ZozCluster sources) bind control points to nodes; for blend skinning each listed
// control point carries a blend weight between the linear and the dual-quaternion result.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozdeformer.h"

namespace zudavi {

class ZozCluster;
class ZozGeometry;

class ZozSkin : public ZozDeformer
{
    ZOZOBJECT_DECLARE(ZozSkin, ZozDeformer)

public:
    // The ZOZ words of the types; eRigid writes none.
    enum EType : int { eRigid = 0, eLinear = 1, eDualQuaternion = 2, eBlend = 3 };
    static const char* const sTypeWords[4];
    // The file word keeps its historical spelling.
    static const char* sDeformAccuracyWord;
    static const double sDefaultDeformAccuracy;

    EDeformerType GetDeformerType() const override { return eSkin; }
    ZozStringList GetTypeFlags() const override;

    void SetSkinningType(EType type) { mSkinningType = type; }
    EType GetSkinningType() const { return mSkinningType; }
    void SetDeformAccuracy(double accuracy) { mDeformAccuracy = accuracy; }
    double GetDeformAccuracy() const { return mDeformAccuracy; }

    bool SetGeometry(ZozGeometry* geometry);
    ZozGeometry* GetGeometry() const;

    bool AddCluster(ZozCluster* cluster);
    // The cluster when a connection was removed, else null.
    ZozCluster* RemoveCluster(ZozCluster* cluster);
    int GetClusterCount() const;
    ZozCluster* GetCluster(int index);
    const ZozCluster* GetCluster(int index) const;

    int GetControlPointIndicesCount() const { return mControlPointIndices.GetCount(); }
    // Null while empty; callers may write up to the count.
    int* GetControlPointIndices() { return mControlPointIndices.GetArray(); }
    double* GetControlPointBlendWeights() { return mControlPointBlendWeights.GetArray(); }
    // A negative index is ignored; the weight is clamped to [0, 1] (a NaN is kept).
    void AddControlPointIndex(int index, double blendWeight);
    // Both arrays exactly n entries (0 frees them).
    void SetControlPointIWCount(int count);

    ZozObject& Copy(const ZozObject& other) override;
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Compact() override;
    void Construct(const ZozObject* from) override;

protected:
    ZozSkin(ZozManager& manager, const char* name);
    ~ZozSkin() override;

    double mDeformAccuracy = sDefaultDeformAccuracy;
    EType mSkinningType = eRigid;
    ZozArray<int> mControlPointIndices;
    ZozArray<double> mControlPointBlendWeights;
};

// Exactly n entries; entries past the former count are zero.
template <typename T> void ZozResizeExactly(ZozArray<T>& array, int count)
{
    if (count < 0)
        return;
    int old = array.GetCount();
    array.Resize(count);
    for (int i = old; i < count; ++i)
        array[i] = T();
}

} // namespace zudavi
