/*
 * Holds a blend shape target: the base geometry's control points plus a list of indices for a
 * sparse shape, and two style properties. The shape is joined to its channel by a destination
 * connection, and GetBaseGeometry follows that link through the channel and its blend shape to the
 * geometry. Copy and Clone share one path, with the eCloneCopy flag deciding whether the channel
 * connection is taken over as well.
 */
#include "zudavi/geometry/zozshape.h"

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozShape)

const char* ZozShape::sLegacyStyle = "LegacyStyle";
const char* ZozShape::sAbsoluteMode = "AbsoluteMode";
const bool ZozShape::sg_defaultLegacyStyle = true;
const bool ZozShape::sg_defaultAbsoluteMode = false;

ZozShape::ZozShape(ZozManager& manager, const char* name) : ZozGeometryBase(manager, name) {}

ZozShape::~ZozShape()
{
    mControlPointIndices.Clear();
}

void ZozShape::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    LegacyStyle.StaticInit(this, sLegacyStyle, ZozBoolDT, sg_defaultLegacyStyle, forceSet);
    AbsoluteMode.StaticInit(this, sAbsoluteMode, ZozBoolDT, sg_defaultAbsoluteMode, forceSet);
}

ZozStringList ZozShape::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Shape");
    return flags;
}

void ZozShape::SetLegacyStyle(bool legacy)
{
    if (LegacyStyle.Get() != legacy)
        LegacyStyle.Set(legacy);
}

void ZozShape::SetAbsoluteMode(bool absolute)
{
    if (AbsoluteMode.Get() != absolute)
        AbsoluteMode.Set(absolute);
}

bool ZozShape::IsAbsoluteMode() const
{
    // The legacy style masks the stored absolute mode. With the defaults (legacy true, absolute
    // false), SetAbsoluteMode(true) alone still gives false here; the stored value shows once
    // SetLegacyStyle(false) has run.
    return !LegacyStyle.Get() && AbsoluteMode.Get();
}

bool ZozShape::SetBlendShapeChannel(ZozBlendShapeChannel* channel)
{
    return ZozReplaceFirstDestination(*this, ZozBlendShapeChannel::ClassId, channel);
}

ZozBlendShapeChannel* ZozShape::GetBlendShapeChannel() const
{
    return mRootProperty.GetDstObject<ZozBlendShapeChannel>(0);
}

ZozGeometry* ZozShape::GetBaseGeometry()
{
    ZozBlendShapeChannel* channel = GetBlendShapeChannel();
    ZozBlendShape* blendShape = channel ? channel->GetBlendShapeDeformer() : nullptr;
    return blendShape ? blendShape->GetGeometry() : nullptr;
}

void ZozShape::SetControlPointIndicesCount(int count)
{
    if (count < 0)
        return;
    // Only entries past the former count are zeroed: growing from 2 to 5 writes entries 2, 3 and
    // 4. Zero is itself a usable index, so callers must fill the new entries.
    int old = mControlPointIndices.GetCount();
    mControlPointIndices.Resize(count);
    for (int i = old; i < count; ++i)
        mControlPointIndices[i] = 0;
}

void ZozShape::AddControlPointIndex(int index)
{
    if (index >= 0)
        mControlPointIndices.Add(index);
}

void ZozShape::Reset()
{
    // The parent's Reset is not called, so this touches nothing but the index list.
    mControlPointIndices.Clear();
}

void ZozShape::Compact()
{
    mControlPointIndices.Compact();
    ParentClass::Compact();
}

ZozObject& ZozShape::Copy(const ZozObject& other)
{
    // Must come before the cast below, which does no check of its own.
    if (!Copyable(other))
        return *this;
    const ZozShape& source = static_cast<const ZozShape&>(other);
    mControlPointIndices.Clear();
    ParentClass::Copy(other);
    // A plain copy becomes a further target of the source's channel. During a deep clone the flag
    // is set and the connection is left alone.
    if (!GetObjectFlags(eCloneCopy)) {
        ZozBlendShapeChannel* channel = source.GetBlendShapeChannel();
        // Nothing is reconnected when both shapes already share the channel; otherwise the current
        // channel is dropped first.
        if (channel && channel != GetBlendShapeChannel()) {
            // Joined from the shape's side, so the channel gains no full weight.
            if (ZozBlendShapeChannel* current = GetBlendShapeChannel())
                mRootProperty.DisconnectDstObject(current);
            mRootProperty.ConnectDstObject(channel);
        }
    }
    mControlPointIndices = source.mControlPointIndices;
    return *this;
}

ZozObject* ZozShape::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ZozObject::Clone(type, container, cloneSet);
    ZozManager* manager = GetZozManager();
    ZozObject* created =
        manager ? manager->CreateNewObjectFromClassId(GetClassId(), GetName(), container, nullptr) : nullptr;
    if (!created || !created->GetClassId().Is(ZozShape::ClassId))
        return nullptr;
    ZozShape* clone = static_cast<ZozShape*>(created);
    // The flag has to surround exactly this Copy: set later, the clone would join the source's
    // channel; left set, later copies would skip theirs.
    clone->SetObjectFlags(eCloneCopy, true);
    clone->Copy(*this);
    clone->SetObjectFlags(eCloneCopy, false);
    ZozAddCloneSetEntry(cloneSet, this, clone);
    return clone;
}

} // namespace zudavi
