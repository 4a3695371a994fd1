// Shape names and shape-channel properties of the old property style. The parts that reach the shapes' curve
// nodes (the ZOZ 5 writer's renaming, the ZOZ 5 reader's merge) are in zudavi/sceneops/zozgeometryshapechannels.cpp.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

namespace {

// Eight characters, the leading blank included; CreateShapeChannelName both appends it and tests
// for it.
const char kShapeNamesSuffix[] = " (Shape)";

// The printed number starts at 1: index 0 gives Shape 01 and index 11 gives Shape 12, while index
// 99 widens to Shape 100.
ZozString ShapeNamesNumbered(int shapeIndex, bool channel)
{
    if (shapeIndex < 0)
        return ZozString();
    char text[48];
    std::snprintf(text, sizeof(text), channel ? "Shape %02d (Shape)" : "Shape %02d", shapeIndex + 1);
    return ZozString(text);
}

// An empty name is never looked up, so the empty name that ShapeNameProperty uses for a missing
// shape ends in an invalid property.
ZozProperty ShapeNamesFind(const ZozObject* object, const char* name)
{
    if (!name || !*name)
        return ZozProperty();
    return ZozProperty(object->mRootProperty.GetPropertyHandle().Find(name, true));
}

} // namespace

// Trims trailing white space and appends the suffix unless the name already ends in it, so a
// second pass changes nothing: Smile followed by blanks becomes Smile (Shape), and that comes back
// as it is.
ZozString ZozGeometry::CreateShapeChannelName(const ZozString& name)
{
    const char* text = name.Buffer();
    size_t length = std::strlen(text);
    // isspace is undefined for negative values, which a signed char holds for bytes above 127,
    // hence the cast.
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
    // An existing property keeps its value and flags, so repeated calls do not reset it.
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
    // Cleared before any return, so a failed search cannot leave the caller a stale channel.
    if (channel)
        *channel = nullptr;
    if (shapeIndex < 0)
        return nullptr;
    // Indices run on across blend shapes and channels. With channels of 2 and 3 targets, index 3
    // leaves 3 - 2 = 1, the second target of the second channel.
    int remaining = shapeIndex;
    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* shapeChannel = blendShape->GetBlendShapeChannel(c);
            // A null channel counts as zero targets; since remaining is never negative, such a
            // channel is not chosen and not dereferenced below.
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
    // A property named after the shape wins; the channel's own DeformPercent stands in only when
    // there is none.
    if (!property.IsValid() && *shape && channel)
        property = channel->DeformPercent;
    return property;
}

void ZozGeometry::ClearTemporaryShapeNames()
{
    ZozArrayDelete(mShapeNamesBeforeConversion);
    ZozArrayDelete(mShapeNamesZoz5);
    ZozArrayDelete(mShapeChannelNamesZoz5);
}

} // namespace zudavi
