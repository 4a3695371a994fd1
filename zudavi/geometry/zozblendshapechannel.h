#pragma once
// A blend shape channel: its target shapes are its ZozShape sources, each with a full weight (the "DeformPercent"
// at which that target is fully reached); its blend shape is its first ZozBlendShape destination.

#include "zudavi/base/zozarray.h"
#include "zudavi/geometry/zozsubdeformer.h"

namespace zudavi {

class ZozBlendShape;
class ZozShape;

class ZozBlendShapeChannel : public ZozSubDeformer
{
    ZOZOBJECT_DECLARE(ZozBlendShapeChannel, ZozSubDeformer)

public:
    static const char* sDeformPercent;
    static const double sDeformPercentDefault;

    ZozPropertyT<double> DeformPercent;

    ESubDeformerType GetSubDeformerType() const override { return eBlendShapeChannel; }
    ZozStringList GetTypeFlags() const override;

    bool SetBlendShapeDeformer(ZozBlendShape* blendShape);
    ZozBlendShape* GetBlendShapeDeformer() const;

    // Appends the full weight, then connects the shape; a refused connection takes the weight back.
    bool AddTargetShape(ZozShape* shape, double fullWeight = 100.0);
    // Removes the shape's full weight with it; null when it is not a target.
    ZozShape* RemoveTargetShape(ZozShape* shape);
    int GetTargetShapeIndex(const ZozShape* shape) const;
    int GetTargetShapeCount() const;
    ZozShape* GetTargetShape(int index);
    const ZozShape* GetTargetShape(int index) const;
    // Null while there is none; callers may write up to the count.
    double* GetTargetShapeFullWeights() { return mFullWeights.GetArray(); }
    int GetFullWeightsCount() const { return mFullWeights.GetCount(); }
    // Exactly n entries (0 frees them); the targets are not touched.
    void SetFullWeightsCount(int count);
    // "DeformPercent" 0, no full weights, no targets (the shapes stay alive).
    void Reset();

    ZozObject& Copy(const ZozObject& other) override;
    ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;

protected:
    ZozBlendShapeChannel(ZozManager& manager, const char* name);
    ~ZozBlendShapeChannel() override;

    ZozArray<double> mFullWeights;
};

} // namespace zudavi
