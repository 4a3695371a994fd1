// Shape names and shape-channel properties of the old property style: the ZOZ 5 writer's temporary renaming of
// target shapes and their curve nodes, and the ZOZ 5 reader's merging of duplicate shape channels.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

const char kShapeNamesSuffix[] = " (Shape)";

ZozString ShapeNamesNumbered(int shapeIndex, bool channel)
{
    if (shapeIndex < 0)
        return ZozString();
    char text[48];
    std::snprintf(text, sizeof(text), channel ? "Shape %02d (Shape)" : "Shape %02d", shapeIndex + 1);
    return ZozString(text);
}

ZozProperty ShapeNamesFind(const ZozObject* object, const char* name)
{
    if (!name || !*name)
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, true));
}

ZozAnimCurveNode* ShapeNamesCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    return property.IsValid() && layer ? property.GetCurveNode(layer, false) : nullptr;
}

// Row i of a table, null when the table is shorter.
const ZozString* ShapeNamesRow(const ZozArray<ZozString*>& table, int row)
{
    return row >= 0 && row < table.GetCount() ? table[row] : nullptr;
}

} // namespace

ZozString ZozGeometry::CreateShapeChannelName(const ZozString& name)
{
    const char* text = name.Buffer();
    size_t length = std::strlen(text);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
        --length;
    ZozString result;
    result.Append(text, length);
    const size_t suffix = sizeof(kShapeNamesSuffix) - 1;
    if (length >= suffix && std::strcmp(result.Buffer() + length - suffix, kShapeNamesSuffix) == 0)
        return result;
    result += kShapeNamesSuffix;
    return result;
}

ZozString ZozGeometry::CreateShapeChannelName(int shapeIndex)
{
    return ShapeNamesNumbered(shapeIndex, true);
}

void ZozGeometry::CreateShapeChannelProperties(ZozString& name)
{
    if (ShapeNamesFind(this, name.Buffer()).IsValid())
        return;
    ZozProperty property = ZozProperty::Create(this, ZozDoubleDT, name.Buffer());
    if (!property.IsValid())
        return;
    property.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    property.Set(0.0);
}

ZozShape* ZozGeometry::FindShapeByIndex(int shapeIndex, ZozBlendShapeChannel** channel) const
{
    if (channel)
        *channel = nullptr;
    if (shapeIndex < 0)
        return nullptr;
    int remaining = shapeIndex;
    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* shapeChannel = blendShape->GetBlendShapeChannel(c);
            int targets = shapeChannel ? shapeChannel->GetTargetShapeCount() : 0;
            if (remaining < targets) {
                if (channel)
                    *channel = shapeChannel;
                return shapeChannel->GetTargetShape(remaining);
            }
            remaining -= targets;
        }
    }
    return nullptr;
}

ZozProperty ZozGeometry::ShapeNameProperty(int shapeIndex, ZozShape** shape, ZozString& name) const
{
    ZozBlendShapeChannel* channel = nullptr;
    *shape = FindShapeByIndex(shapeIndex, &channel);
    name = *shape ? ZozString((*shape)->GetName()) : ZozString();
    ZozProperty property = ShapeNamesFind(this, name.Buffer());
    if (!property.IsValid() && *shape && channel)
        property = channel->DeformPercent;
    return property;
}

ZozAnimLayer* ZozGeometry::TakeLayer(const ZozString& takeName) const
{
    ZozNode* node = GetNode(0);
    ZozScene* scene = node ? node->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    ZozCriteria stacks = ZozCriteria::ObjectType(ZozAnimStack::ClassId);
    for (int i = 0; i < scene->mRootProperty.GetSrcObjectCount(stacks); ++i) {
        ZozAnimStack* stack = static_cast<ZozAnimStack*>(scene->mRootProperty.GetSrcObject(stacks, i));
        if (stack && std::strcmp(stack->GetName(), takeName.Buffer()) == 0)
            return stack->GetMember<ZozAnimLayer>(0);
    }
    return nullptr;
}

void ZozGeometry::ConvertShapeNamesToV5Format(ZozString takeName)
{
    if (!GetNode(0))
        return;
    for (int i = 0; i < GetShapeCount(); ++i)
        ConvertShapeNamesToV5Format(takeName, i);
}

void ZozGeometry::ConvertShapeNamesToV5Format(ZozString takeName, int shapeIndex)
{
    if (takeName.Buffer()[0] == '\0')
        return;
    ZozShape* shape = nullptr;
    ZozString name;
    ZozProperty property = ShapeNameProperty(shapeIndex, &shape, name);
    if (!property.IsValid())
        return;
    const bool mesh = GetAttributeType() == eMesh;
    ZozString zoz5Name = mesh ? name : ShapeNamesNumbered(shapeIndex, false);
    ZozString zoz5Channel = mesh ? CreateShapeChannelName(name) : ShapeNamesNumbered(shapeIndex, true);
    // One row per shape, made by the first take: a later take finds the shape already renamed, and overwriting
    // the row would make the revert keep the ZOZ 5 name.
    if (mShapeNamesBeforeConversion.GetCount() <= shapeIndex) {
        mShapeNamesBeforeConversion.Reserve(mShapeNamesBeforeConversion.GetCount() + 1);
        mShapeNamesZoz5.Reserve(mShapeNamesZoz5.GetCount() + 1);
        mShapeChannelNamesZoz5.Reserve(mShapeChannelNamesZoz5.GetCount() + 1);
        ZozOwned<ZozString> before = ZozMakeOwned<ZozString>(name);
        ZozOwned<ZozString> zoz5 = ZozMakeOwned<ZozString>(zoz5Name);
        ZozOwned<ZozString> channel = ZozMakeOwned<ZozString>(zoz5Channel);
        mShapeNamesBeforeConversion.Add(before.release());
        mShapeNamesZoz5.Add(zoz5.release());
        mShapeChannelNamesZoz5.Add(channel.release());
    }
    if (shape)
        shape->SetName(zoz5Name.Buffer());
    if (ZozAnimCurveNode* curveNode = ShapeNamesCurveNode(property, TakeLayer(takeName)))
        curveNode->SetName(name.Buffer());
}

void ZozGeometry::RevertShapeNamesToV6Format(ZozString takeName)
{
    if (!GetNode(0))
        return;
    for (int i = 0; i < GetShapeCount(); ++i)
        RevertShapeNamesToV6Format(takeName, i);
}

void ZozGeometry::RevertShapeNamesToV6Format(ZozString takeName, int shapeIndex)
{
    const ZozString* before = ShapeNamesRow(mShapeNamesBeforeConversion, shapeIndex);
    const ZozString* channelName = ShapeNamesRow(mShapeChannelNamesZoz5, shapeIndex);
    if (shapeIndex >= GetShapeCount() || !before || !ShapeNamesRow(mShapeNamesZoz5, shapeIndex) || !channelName ||
        takeName.Buffer()[0] == '\0')
        return;
    ZozShape* shape = nullptr;
    ZozString name;
    ZozProperty property = ShapeNameProperty(shapeIndex, &shape, name);
    ZozAnimCurveNode* curveNode = ShapeNamesCurveNode(property, TakeLayer(takeName));
    if (!curveNode)
        return;
    if (shape)
        shape->SetName(before->Buffer());
    curveNode->SetName(channelName->Buffer());
}

void ZozGeometry::ClearTemporaryShapeNames()
{
    ZozArrayDelete(mShapeNamesBeforeConversion);
    ZozArrayDelete(mShapeNamesZoz5);
    ZozArrayDelete(mShapeChannelNamesZoz5);
}

void ZozGeometry::CleanShapeChannels(ZozAnimLayer* layer)
{
    if (!GetNode(0))
        return;
    for (int i = 0; i < GetShapeCount(); ++i)
        CleanShapeChannel(layer, i);
}

void ZozGeometry::CleanShapeChannel(ZozAnimLayer* layer, int shapeIndex)
{
    if (!layer)
        return;
    ZozBlendShapeChannel* channel = nullptr;
    ZozShape* shape = FindShapeByIndex(shapeIndex, &channel);
    ZozString name = shape ? ZozString(shape->GetName()) : ZozString();
    ZozProperty property = ShapeNamesFind(this, name.Buffer());
    ZozAnimCurveNode* kept = ShapeNamesCurveNode(property, layer);
    if (!kept || GetAttributeType() == eMesh)
        return;
    ZozProperty duplicate = ShapeNamesFind(this, CreateShapeChannelName(name).Buffer());
    if (!duplicate.IsValid())
        duplicate = ShapeNamesFind(this, CreateShapeChannelName(shapeIndex).Buffer());
    if (!duplicate.IsValid() || duplicate == property)
        return;
    ZozAnimCurveNode* merged = ShapeNamesCurveNode(duplicate, layer);
    if (!merged)
        return;
    if (merged->GetChannelsCount() == kept->GetChannelsCount()) {
        for (unsigned int c = 0; c < merged->GetChannelsCount(); ++c)
            for (int j = 0; j < merged->GetCurveCount(c); ++j)
                kept->ConnectToChannel(merged->GetCurve(c, unsigned(j)), c);
    }
    merged->Destroy();
}

} // namespace zudavi
