// The parts of the old-style shape names that reach curve nodes: the ZOZ 5 writer's temporary renaming of target
// shapes and their curve nodes, and the ZOZ 5 reader's merging of duplicate shape channels. They stand above the
// animation layer, which the geometry layer cannot reach.

#include <cstdio>
#include <cstring>

#include "zudavi/animation/zozanimcurvenode.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// The printed number is one more than the index and is padded to two digits: index 0 gives "Shape
// 01", index 11 gives "Shape 12" and index 99 gives "Shape 100". A negative index gives the empty
// string.
ZozString ShapeChannelsNumbered(int shapeIndex)
{
    if (shapeIndex < 0)
        return ZozString();
    char text[48];
    std::snprintf(text, sizeof(text), "Shape %02d", shapeIndex + 1);
    return ZozString(text);
}

// A null or empty name gives an invalid property without a search, so callers can pass the name of
// a shape that was not found and test only IsValid.
ZozProperty ShapeChannelsFind(const ZozObject* object, const char* name)
{
    if (!name || !*name)
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, true));
}

// An invalid property, a null layer and a property without a curve node there all end in null, so
// callers have one test to make.
ZozAnimCurveNode* ShapeChannelsCurveNode(ZozProperty& property, ZozAnimLayer* layer)
{
    return property.IsValid() && layer ? property.GetCurveNode(layer, false) : nullptr;
}

// Row i of a table, null when the table is shorter.
const ZozString* ShapeChannelsRow(const ZozArray<ZozString*>& table, int row)
{
    return row >= 0 && row < table.GetCount() ? table[row] : nullptr;
}

} // namespace

// The scene is reached through the first node that holds the geometry. Stack names are compared
// byte for byte, so case matters, and the first match decides: its layer 0 is returned, and a
// later stack of the same name is not tried. Without a node, a scene or a match the result is
// null.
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
    // Ascending order matters because the per-shape overload appends its rows: shape 2 gets row 2
    // only when rows 0 and 1 are already there.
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
    // A mesh keeps its shape name and builds the channel name from it. Other geometry goes by
    // position, so the shape at index 2 becomes "Shape 03" and its channel name is built from the
    // index.
    const bool mesh = GetAttributeType() == eMesh;
    ZozString zoz5Name = mesh ? name : ShapeChannelsNumbered(shapeIndex);
    ZozString zoz5Channel = mesh ? CreateShapeChannelName(name) : CreateShapeChannelName(shapeIndex);
    // One row per shape, made by the first take: a later take finds the shape already renamed, and overwriting
    // the row would make the revert keep the ZOZ 5 name.
    if (mShapeNamesBeforeConversion.GetCount() <= shapeIndex) {
        // Space is reserved in all three tables and all three strings are made before the first
        // Add. If one of these steps throws, no table has gained a row, and the three stay equally
        // long.
        mShapeNamesBeforeConversion.Reserve(mShapeNamesBeforeConversion.GetCount() + 1);
        mShapeNamesZoz5.Reserve(mShapeNamesZoz5.GetCount() + 1);
        mShapeChannelNamesZoz5.Reserve(mShapeChannelNamesZoz5.GetCount() + 1);
        ZozOwned<ZozString> before = ZozMakeOwned<ZozString>(name);
        ZozOwned<ZozString> zoz5 = ZozMakeOwned<ZozString>(zoz5Name);
        ZozOwned<ZozString> channel = ZozMakeOwned<ZozString>(zoz5Channel);
        // The tables hold raw pointers, so release hands each string over; until then the owners
        // free the strings on an early exit.
        mShapeNamesBeforeConversion.Add(before.release());
        mShapeNamesZoz5.Add(zoz5.release());
        mShapeChannelNamesZoz5.Add(channel.release());
    }
    if (shape)
        shape->SetName(zoz5Name.Buffer());
    if (ZozAnimCurveNode* curveNode = ShapeChannelsCurveNode(property, TakeLayer(takeName)))
        curveNode->SetName(name.Buffer());
}

void ZozGeometry::RevertShapeNamesToV6Format(ZozString takeName)
{
    if (!GetNode(0))
        return;
    for (int i = 0; i < GetShapeCount(); ++i)
        RevertShapeNamesToV6Format(takeName, i);
}

// Needs the rows that the conversion stored, a take name and a curve node on the take's layer; if
// one is absent, neither name changes. The rows stay in the tables afterwards, so a further take
// can be reverted from them.
void ZozGeometry::RevertShapeNamesToV6Format(ZozString takeName, int shapeIndex)
{
    // The row lookup also turns a negative index into null, which is why the test below compares
    // the index only with the upper limit.
    const ZozString* before = ShapeChannelsRow(mShapeNamesBeforeConversion, shapeIndex);
    const ZozString* channelName = ShapeChannelsRow(mShapeChannelNamesZoz5, shapeIndex);
    if (shapeIndex >= GetShapeCount() || !before || !ShapeChannelsRow(mShapeNamesZoz5, shapeIndex) || !channelName ||
        takeName.Buffer()[0] == '\0')
        return;
    ZozShape* shape = nullptr;
    ZozString name;
    ZozProperty property = ShapeNameProperty(shapeIndex, &shape, name);
    ZozAnimCurveNode* curveNode = ShapeChannelsCurveNode(property, TakeLayer(takeName));
    if (!curveNode)
        return;
    if (shape)
        shape->SetName(before->Buffer());
    curveNode->SetName(channelName->Buffer());
}

void ZozGeometry::CleanShapeChannels(ZozAnimLayer* layer)
{
    if (!GetNode(0))
        return;
    for (int i = 0; i < GetShapeCount(); ++i)
        CleanShapeChannel(layer, i);
}

// Joins two properties that animate the same shape: the one named like the shape keeps its curve
// node, and the curves of the one with a channel-style name are connected to it. Meshes are left
// alone, and so is a shape without a curve node to keep.
void ZozGeometry::CleanShapeChannel(ZozAnimLayer* layer, int shapeIndex)
{
    if (!layer)
        return;
    ZozBlendShapeChannel* channel = nullptr;
    ZozShape* shape = FindShapeByIndex(shapeIndex, &channel);
    ZozString name = shape ? ZozString(shape->GetName()) : ZozString();
    ZozProperty property = ShapeChannelsFind(this, name.Buffer());
    ZozAnimCurveNode* kept = ShapeChannelsCurveNode(property, layer);
    if (!kept || GetAttributeType() == eMesh)
        return;
    // The channel name built from the shape's name is tried first, and the one built from its
    // index only if that finds nothing.
    ZozProperty duplicate = ShapeChannelsFind(this, CreateShapeChannelName(name).Buffer());
    if (!duplicate.IsValid())
        duplicate = ShapeChannelsFind(this, CreateShapeChannelName(shapeIndex).Buffer());
    // Both lookups can end at the same property. Going on would then destroy the very node that is
    // to be kept.
    if (!duplicate.IsValid() || duplicate == property)
        return;
    ZozAnimCurveNode* merged = ShapeChannelsCurveNode(duplicate, layer);
    if (!merged)
        return;
    // Curves are paired by channel index, which fits only when both nodes have the same number of
    // channels: each curve of channel 1 joins channel 1 of the kept node.
    if (merged->GetChannelsCount() == kept->GetChannelsCount()) {
        for (unsigned int c = 0; c < merged->GetChannelsCount(); ++c)
            for (int j = 0; j < merged->GetCurveCount(c); ++j)
                kept->ConnectToChannel(merged->GetCurve(c, unsigned(j)), c);
    }
    // This has to come last, since the loop above reads the curves through this node.
    merged->Destroy();
}

} // namespace zudavi
