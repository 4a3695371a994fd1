// The legacy roll encoding of a character property, on its value and on its animation in every stack and layer of
// the character's scene.

#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozcharacter.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Channel 0 of the property's curve node (none is created) and every key of channel 0: 100 minus the value for a
// double; for a bool the channel negated and keys 0.0 to 1.0, anything else to 0.0.
void InvertCurveNode(ZozAnimCurveNode& curveNode, bool isBool)
{
    // An invalid channel counts as zero or false and is not written.
    ZozProperty channel = curveNode.GetChannel(0u);
    if (channel.IsValid()) {
        if (isBool)
            channel.Set(!channel.Get<bool>());
        else
            channel.Set(100.0 - channel.Get<double>());
    }
    const int curveCount = curveNode.GetCurveCount(0);
    for (int c = 0; c < curveCount; ++c) {
        ZozAnimCurve* curve = curveNode.GetCurve(0, static_cast<unsigned int>(c));
        if (!curve)
            continue;
        curve->KeyModifyBegin();
        for (int k = 0; k < curve->KeyGetCount(); ++k) {
            const float value = curve->KeyGetValue(k);
            curve->KeySetValue(k, isBool ? (value == 0.0f ? 1.0f : 0.0f) : 100.0f - value);
        }
        curve->KeyModifyEnd();
    }
}

} // namespace

bool ZozCharacter::InverseProperty(ZozProperty& property)
{
    if (!property.IsValid())
        return false;
    const ZozDataType type = property.GetPropertyDataType();
    const bool isDouble = type == ZozDoubleDT;
    const bool isBool = type == ZozBoolDT;
    if (isDouble)
        property.Set(100.0 - property.Get<double>());
    else if (isBool)
        property.Set(!property.Get<bool>());
    ZozScene* scene = isDouble || isBool ? GetScene() : nullptr;
    const int stackCount = scene ? scene->mRootProperty.GetSrcObjectCount<ZozAnimStack>() : 0;
    for (int s = 0; s < stackCount; ++s) {
        ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(s);
        const int layerCount = stack ? stack->GetMemberCount<ZozAnimLayer>() : 0;
        for (int l = 0; l < layerCount; ++l)
            if (ZozAnimCurveNode* curveNode = property.GetCurveNode(stack->GetMember<ZozAnimLayer>(l), false))
                InvertCurveNode(*curveNode, isBool);
    }
    return true;
}

} // namespace zudavi
