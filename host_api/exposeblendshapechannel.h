#pragma once
// The host's handle on one blend-shape channel: its deform percentage and its target shapes with their full
// weights and absolute mode. It holds nothing once the channel is forgotten (its mesh replaced under it).

#include "host_api/exposebase.h"
#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozBlendShapeChannel;
class ZozShape;
} // namespace zudavi

class ExposeShape;

class ExposeBlendshapeChannel : public ExposeBase
{
public:
    // A null channel prints its line and leaves a handle without channel.
    ExposeBlendshapeChannel(ExposeContext* scene, zudavi::ZozBlendShapeChannel* channel);

    zudavi::ZozBlendShapeChannel* GetZozBlendshapeChannel() const { return _blendshapeChannel; }

    int GetBlendshapeNameLength() const;
    bool GetBlendshapeName(char* buffer, int size) const;
    float GetDeformValue() const;
    // 0 to 100 inclusive; anything else is refused with a line.
    void SetDeformValue(double percent);
    int GetTargetShapeCount() const;
    ExposeShape* GetTargetShape(int index);
    // Absolute mode, or no base geometry to be relative to.
    bool IsTargetShapeAbsolute(int index) const;
    void SetTargetShapeAbsolute(int index, bool absolute);
    float GetWeights(int index) const;
    void SetWeightsCount(int count);
    bool AddTargetShape(ExposeShape* shape, double fullWeight, bool absolute);

private:
    // Quiet, for the stand-in (exposecontext.h).
    ExposeBlendshapeChannel();
    template <typename Handle, typename... Nothing> friend Handle& ExposeStandIn(Nothing...);

    // The target shape at the index, or null after the method's line.
    zudavi::ZozShape* TargetFor(const char* method, int index) const;

    ExposeHeld<zudavi::ZozBlendShapeChannel> _blendshapeChannel;
};
