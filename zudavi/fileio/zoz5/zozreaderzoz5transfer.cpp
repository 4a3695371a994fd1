// From the legacy curve-node tree of a record to one property: the default values, and the keys on the current
// animation layer unless only the defaults are wanted.

#include "zudavi/animation/kfcurvenodenameindex.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/fileio/zoz5/zoz5plainchannels.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

namespace {

// The value type that c channels hand over; any other count is refused by the property's conversion.
EZozType Zoz5ChannelValueType(unsigned int count)
{
    switch (count) {
    case 1:
        return eZozDouble;
    case 2:
        return eZozDouble2;
    case 3:
        return eZozDouble3;
    case 4:
        return eZozDouble4;
    case 16:
        return eZozDouble4x4;
    default:
        return eZozUndefined;
    }
}

// The curve node's curve on the channel, made when it has none; the legacy keys go into it.
void Zoz5CopyKeys(ZozAnimCurveNode& curveNode, unsigned int channel, ZozAnimUtilities::CurveIntfce& legacy)
{
    ZozAnimCurve* curve = curveNode.GetCurve(channel, 0);
    if (!curve)
        curve = curveNode.CreateCurve(curveNode.GetName(), channel);
    if (curve)
        ZozAnimUtilities::CopyFrom(curve, legacy);
}

} // namespace

void ZozReaderZoz5::TransferAnimation(const KFCurveNodeNameIndex& legacyNodes, ZozProperty& property, bool defaultsOnly)
{
    if (property.IsValid())
        TransferAnimation(legacyNodes, property, property.GetNameAsCStr(), defaultsOnly);
}

void ZozReaderZoz5::TransferAnimation(const KFCurveNodeNameIndex& legacyNodes, ZozProperty& property, const char* name,
                                      bool defaultsOnly)
{
    if (!property.IsValid())
        return;
    ZozAnimUtilities::CurveNodeIntfce legacy(legacyNodes.Find(ZozAnimCurveNode::CurveNodeNameFrom(name)));
    if (!legacy.GetHandle())
        return;
    const unsigned int n = unsigned(legacy.GetCount());
    ZozAnimCurveNode* curveNode = nullptr;
    if (!defaultsOnly && mAnimLayer)
        curveNode = property.GetCurveNode(mAnimLayer, true);
    const unsigned int channels = curveNode ? curveNode->GetChannelsCount() : n;

    if (n == 0) {
        void* handle = legacy.GetCurveHandle(-1);
        if (!handle)
            return;
        ZozAnimUtilities::CurveIntfce curve(handle);
        const double value = curve.GetValue();
        property.Set(&value, eZozDouble, true);
        if (!defaultsOnly && curveNode && curve.KeyGetCount() > 0)
            Zoz5CopyKeys(*curveNode, 0, curve);
        return;
    }
    // A matrix has the most channels a property can take; a legacy node with more is no property's value.
    double values[16] = {};
    const unsigned int stored = channels < 16 ? channels : 16;
    for (unsigned int i = 0; i < stored; ++i) {
        void* handle = i < n ? legacy.GetCurveHandle(int(i)) : nullptr;
        if (!handle)
            continue;
        ZozAnimUtilities::CurveIntfce curve(handle);
        values[i] = curve.GetValue();
        if (!defaultsOnly && curveNode && curve.KeyGetCount() > 0)
            Zoz5CopyKeys(*curveNode, i, curve);
    }
    const EZozType type = Zoz5ChannelValueType(channels);
    if (type != eZozUndefined)
        property.Set(values, type, true);
}

void ZozReaderZoz5::TransferAnimation(const Zoz5PlainChannels& channels, ZozProperty& property, const char* name)
{
    if (!property.IsValid())
        return;
    const Zoz5PlainChannels::Channel* legacy = channels.Find(ZozAnimCurveNode::CurveNodeNameFrom(name));
    if (!legacy)
        return;
    if (legacy->mChildCount == 0) {
        if (!legacy->mHasCurve)
            return;
        const double value = legacy->mValue;
        property.Set(&value, eZozDouble, true);
        return;
    }
    double values[16] = {};
    int stored = 0;
    for (int child = legacy->mFirstChild; child >= 0 && stored < 16; child = channels.Get(child).mNextSibling) {
        const Zoz5PlainChannels::Channel& channel = channels.Get(child);
        if (channel.mHasCurve)
            values[stored] = channel.mValue;
        ++stored;
    }
    const EZozType type = Zoz5ChannelValueType(unsigned(legacy->mChildCount));
    if (type != eZozUndefined)
        property.Set(values, type, true);
}

} // namespace zudavi
