// The curve node's legacy view. The legacy curve-node tree is not part of the engine yet: until it is, no view
// is built, a quaternion-interpolated node evaluates to nothing and the view calls answer null.

#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"

namespace zudavi {

KFCurveNode* ZozAnimCurveNode::GetKFCurveNode(bool)
{
    return mKFCurveNode;
}

void ZozAnimCurveNode::ResetKFCurveNode() {}

KFCurveNode* ZozAnimCurveNode::ReleaseKFCurveNode()
{
    ResetKFCurveNode();
    return nullptr;
}

void ZozAnimCurveNode::EvaluateLegacy(double*, ZozTime) {}

bool ZozAnimCurveNode::SetQuaternionInterpolation(unsigned short mode)
{
    if (mode > 4)
        return false;
    mQuaternionInterpolation = mode;
    return true;
}

unsigned int ZozAnimCurveNode::SyncChannelsWithKFCurve()
{
    unsigned int channels = GetChannelsCount();
    for (unsigned int i = 0; i < channels; ++i) {
        ZozProperty channel = GetChannel(i);
        auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(channel.GetSrcObject<ZozAnimCurve>(0));
        KFCurve* engine = keyed ? keyed->GetKFCurve() : nullptr;
        if (engine)
            channel.Set(double(engine->GetValue()));
    }
    return channels;
}

} // namespace zudavi
