#pragma once
// The gimbal killer: between two keys whose Euler triples are far apart, walks along the shortest rotation and
// inserts intermediate keys, each the triple nearest the previous one, until every step is small or the keys are
// too close in time; then puts the rebuilt keys of the span back. Three curves of an Euler rotation node, or four
// of a quaternion rotation node.

#include "zudavi/animation/zozanimcurvefilter.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozrotationorder.h"

namespace zudavi {

class ZozAnimCurveFilterGimbleKiller : public ZozAnimCurveFilter
{
public:
    ZozAnimCurveFilterGimbleKiller();
    ~ZozAnimCurveFilterGimbleKiller() override;
    ZozAnimCurveFilterGimbleKiller(const ZozAnimCurveFilterGimbleKiller&) = delete;
    ZozAnimCurveFilterGimbleKiller& operator=(const ZozAnimCurveFilterGimbleKiller&) = delete;

    const char* GetName() const override;

    // The stack, object and single-curve levels do nothing.
    bool NeedApply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    // True exactly for three curves.
    bool NeedApply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool NeedApply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozObject* object, ZozAnimStack* stack, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurveNode& node, ZozStatus* status = nullptr) override;
    // X, Y, Z, and W after a quaternion node was seen.
    bool Apply(ZozAnimCurve** curves, int count, ZozStatus* status = nullptr) override;
    bool Apply(ZozAnimCurve& curve, ZozStatus* status = nullptr) override;
    // The rotation order is kept.
    void Reset() override;

    bool GetApplyKeySyncFilter() const { return mApplyKeySyncFilter; }
    void SetApplyKeySyncFilter(bool apply) { mApplyKeySyncFilter = apply; }

private:
    // The node checks of both families; the legacy node's rotation order is taken when asked.
    bool CheckNode(ZozAnimCurveNode& node, ZozStatus* status, bool takeOrder);
    int ExpectedCurves() const { return mNodeLayerType == 4 ? 4 : 3; }

    ZozOwned<ZozRotationOrder> mRotationOrder;
    bool mApplyKeySyncFilter = true;
    int mNodeLayerType = 0;
};

} // namespace zudavi
