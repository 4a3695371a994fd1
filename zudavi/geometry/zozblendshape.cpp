/*
 * Ties a blend shape to its geometry and channels purely through object connections: the geometry
 * is a destination of the root property and the channels are sources. No list is kept beside them,
 * so counts and indices are read from the connections at each call. Copy and a deep Clone both
 * empty the receiver first, then give it duplicates of the source's channels.
 */
#include "zudavi/geometry/zozblendshape.h"

#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBlendShape)

bool ZozReplaceFirstDestination(ZozObject& object, const ZozClassId& classId, ZozObject* target)
{
    ZozCriteria criteria = ZozCriteria::ObjectType(classId);
    ZozObject* current = object.mRootProperty.GetDstObject(criteria, 0);
    // Setting the target that is already in place touches no connection.
    if (current && current == target)
        return true;
    // The old link is cut before the new one is tried, so when the new connection is refused the
    // result is false and the old target is already detached.
    if (current)
        object.mRootProperty.DisconnectDstObject(current);
    return target ? object.mRootProperty.ConnectDstObject(target) : true;
}

ZozBlendShape::ZozBlendShape(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozBlendShape::~ZozBlendShape() = default;

ZozStringList ZozBlendShape::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Deformer");
    return flags;
}

bool ZozBlendShape::SetGeometry(ZozGeometry* geometry)
{
    return ZozReplaceFirstDestination(*this, ZozGeometry::ClassId, geometry);
}

ZozGeometry* ZozBlendShape::GetGeometry() const
{
    return mRootProperty.GetDstObject<ZozGeometry>(0);
}

bool ZozBlendShape::AddBlendShapeChannel(ZozBlendShapeChannel* channel)
{
    return channel && mRootProperty.ConnectSrcObject(channel);
}

ZozBlendShapeChannel* ZozBlendShape::RemoveBlendShapeChannel(ZozBlendShapeChannel* channel)
{
    // The && binds tighter than the ?:, so the channel comes back only when it is not null and its
    // disconnection succeeded.
    return channel && mRootProperty.DisconnectSrcObject(channel) ? channel : nullptr;
}

int ZozBlendShape::GetBlendShapeChannelCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozBlendShapeChannel>();
}

ZozBlendShapeChannel* ZozBlendShape::GetBlendShapeChannel(int index)
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozBlendShapeChannel>(index);
}

const ZozBlendShapeChannel* ZozBlendShape::GetBlendShapeChannel(int index) const
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozBlendShapeChannel>(index);
}

void ZozBlendShape::Reset()
{
    mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozBlendShapeChannel::ClassId));
}

ZozObject& ZozBlendShape::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozBlendShape& source = static_cast<const ZozBlendShape&>(other);
    // Makes Copy replace the channels instead of adding to those already there.
    Reset();
    ZozObject::Copy(other);
    for (int i = 0; i < source.GetBlendShapeChannelCount(); ++i) {
        ZozBlendShapeChannel* channel = ZozBlendShapeChannel::Create(GetZozManager(), "");
        if (!channel)
            continue;
        // The channel's Copy duplicates its target shapes as well, so the new channel gets shapes
        // of its own.
        channel->Copy(*source.GetBlendShapeChannel(i));
        AddBlendShapeChannel(channel);
    }
    return *this;
}

ZozObject* ZozBlendShape::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    // Other clone types are left to ZozObject; the channel duplication below belongs to the deep
    // clone alone.
    if (type != eDeepClone)
        return ZozObject::Clone(type, container, cloneSet);
    ZozManager* manager = GetZozManager();
    ZozObject* created =
        manager ? manager->CreateNewObjectFromClassId(GetClassId(), GetName(), container, nullptr) : nullptr;
    // The object is created by class id and comes back as a plain ZozObject, so its class is
    // checked before the downcast.
    if (!created || !created->GetClassId().Is(ZozBlendShape::ClassId))
        return nullptr;
    ZozBlendShape* clone = static_cast<ZozBlendShape*>(created);
    clone->Reset();
    clone->ZozObject::Copy(*this);
    for (int i = 0; i < GetBlendShapeChannelCount(); ++i) {
        const ZozBlendShapeChannel* channel = GetBlendShapeChannel(i);
        ZozObject* copy = channel->Clone(eDeepClone, container, cloneSet);
        // A channel that could not be cloned is left out, and the clone then has fewer channels
        // than this blend shape.
        if (!copy || !copy->GetClassId().Is(ZozBlendShapeChannel::ClassId))
            continue;
        clone->AddBlendShapeChannel(static_cast<ZozBlendShapeChannel*>(copy));
        ZozAddCloneSetEntry(cloneSet, channel, copy);
    }
    return clone;
}

} // namespace zudavi
