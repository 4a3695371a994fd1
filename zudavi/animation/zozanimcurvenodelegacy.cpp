// The curve node's legacy view: a legacy curve-node tree named like the node whose curves are the engines of the
// channel curves themselves, so the older writers and the quaternion evaluation see the current keys without a
// copy. The view never destroys an engine that a channel curve owns: those are detached before the view goes.

#include "zudavi/animation/kdatatypes.h"
#include "zudavi/animation/kfcurvenode.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/base/zozalloc.h"

namespace zudavi {

namespace {

// The engine of a channel's first curve when it is a keyed curve; null otherwise.
KFCurve* CurveNodeLegacyChannelEngine(const ZozProperty& channel)
{
    if (!channel.IsValid())
        return nullptr;
    auto* keyed = dynamic_cast<ZozAnimCurveKFCurve*>(channel.GetSrcObject<ZozAnimCurve>(0));
    return keyed ? keyed->GetKFCurve() : nullptr;
}

KDataType* CurveNodeLegacyDataType(int layerType)
{
    switch (layerType) {
    case 1:
        return KDataTypeTranslation::DataType;
    case 2:
    case 4:
        return KDataTypeLclRotation::DataType;
    case 3:
        return KDataTypeScaling::DataType;
    default:
        return KDataTypeNumber::DataType;
    }
}

} // namespace

KFCurveNode* ZozAnimCurveNode::GetKFCurveNode(bool noCreate)
{
    if (noCreate)
        return mKFCurveNode;
    if (!mKFCurveNode) {
        KDataType* type = CurveNodeLegacyDataType(mLayerType);
        mKFCurveNode = KFCurveNodeCreate(GetName(), type, mLayerType, 0);
        if (mKFCurveNode && type == KDataTypeLclRotation::DataType)
            mKFCurveNode->SetUseQuaternion(mQuaternionInterpolation);
    }
    ResetKFCurveNode();
    if (!mKFCurveNode)
        return nullptr;

    unsigned int channels = GetChannelsCount();
    if (channels > 0) {
        mOwnedKFCurve = static_cast<unsigned char*>(ZozCalloc(channels, 1));
        mOwnedKFCurveCount = int(channels);
    }
    if (channels == 1) {
        ZozProperty channel = GetChannel(0u);
        KFCurve* engine = CurveNodeLegacyChannelEngine(channel);
        if (!engine) {
            engine = KFCurveCreate();
            mOwnedKFCurve[0] = 1;
        }
        engine->SetValue(float(channel.Get<double>()));
        mKFCurveNode->FCurveSet(engine, false);
        return mKFCurveNode;
    }
    for (unsigned int i = 0; i < channels; ++i) {
        ZozProperty channel = GetChannel(i);
        if (!channel.IsValid())
            continue;
        ZozOwnedNode child(KFCurveNodeCreate(channel.GetNameAsCStr(), KDataTypeNumber::DataType, 0, 0));
        KFCurve* engine = CurveNodeLegacyChannelEngine(channel);
        if (!engine) {
            engine = KFCurveCreate();
            mOwnedKFCurve[i] = 1;
        }
        engine->SetValue(float(channel.Get<double>()));
        child->FCurveSet(engine, false);
        mKFCurveNode->Add(child.release());
    }
    return mKFCurveNode;
}

void ZozAnimCurveNode::ResetKFCurveNode()
{
    if (!mKFCurveNode)
        return;
    unsigned int channels = GetChannelsCount();
    bool hasChildren = mKFCurveNode->GetCount() > 0;
    for (unsigned int i = 0; i < channels; ++i) {
        ZozProperty channel = GetChannel(i);
        if (!channel.IsValid())
            continue;
        KFCurveNode* legacy = hasChildren ? mKFCurveNode->Get(int(i)) : mKFCurveNode;
        if (!legacy)
            continue;
        KFCurve* held = legacy->FCurveGet();
        if (!held)
            continue;
        bool owned = mOwnedKFCurve && int(i) < mOwnedKFCurveCount && mOwnedKFCurve[i] != 0;
        // A channel curve's engine, or one handed to another owner, is detached; owned ones die with the view.
        if (held == CurveNodeLegacyChannelEngine(channel) || !owned)
            legacy->FCurveSet(nullptr, false);
        if (!hasChildren)
            break;
    }
    ZozFree(mOwnedKFCurve);
    mOwnedKFCurve = nullptr;
    mOwnedKFCurveCount = 0;
    mKFCurveNode->TimeWarpDetach();
    mKFCurveNode->Clear();
}

KFCurveNode* ZozAnimCurveNode::ReleaseKFCurveNode()
{
    if (!mKFCurveNode)
        return nullptr;
    ResetKFCurveNode();
    mKFCurveNode->Destroy(0);
    mKFCurveNode = nullptr;
    // The node is gone: nothing is left to hand back.
    return nullptr;
}

void ZozAnimCurveNode::EvaluateLegacy(double* values, ZozTime time)
{
    KFCurveNode* legacy = mKFCurveNode ? mKFCurveNode : GetKFCurveNode(false);
    if (!legacy)
        return;
    legacy->GeneralEvaluate(values, time, nullptr, true);
}

bool ZozAnimCurveNode::SetQuaternionInterpolation(unsigned short mode)
{
    if (mode > 4)
        return false;
    mQuaternionInterpolation = mode;
    if (mKFCurveNode)
        mKFCurveNode->SetUseQuaternion(mode);
    return true;
}

unsigned int ZozAnimCurveNode::SyncChannelsWithKFCurve()
{
    unsigned int channels = GetChannelsCount();
    for (unsigned int i = 0; i < channels; ++i) {
        ZozProperty channel = GetChannel(i);
        if (KFCurve* engine = CurveNodeLegacyChannelEngine(channel)) {
            channel.Set(double(engine->GetValue()));
            continue;
        }
        KFCurveNode* child = mKFCurveNode && int(i) < mKFCurveNode->GetCount() ? mKFCurveNode->Get(int(i)) : nullptr;
        if (child && child->FCurveGet())
            channel.Set(double(child->FCurveGet()->GetValue()));
    }
    return channels;
}

} // namespace zudavi
