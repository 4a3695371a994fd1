/*
 * Manages the target shapes of one channel and the full weight that goes with each. The shapes are
 * source connections and the weights sit in mFullWeights; the two are matched by index alone, so
 * AddTargetShape and RemoveTargetShape change both. SetFullWeightsCount alters only the weights,
 * so code that reads them must allow for the two counts to differ. Copy and a deep Clone fill both
 * sides anew with duplicated shapes.
 */
#include "zudavi/geometry/zozblendshapechannel.h"

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozBlendShapeChannel)

const char* ZozBlendShapeChannel::sDeformPercent = "DeformPercent";
const double ZozBlendShapeChannel::sDeformPercentDefault = 0.0;

ZozBlendShapeChannel::ZozBlendShapeChannel(ZozManager& manager, const char* name) : ZozSubDeformer(manager, name) {}

ZozBlendShapeChannel::~ZozBlendShapeChannel()
{
    mFullWeights.Clear();
}

void ZozBlendShapeChannel::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    DeformPercent.StaticInit(this, sDeformPercent, ZozDoubleDT, sDeformPercentDefault, forceSet,
                             ZozPropertyFlags::eAnimatable);
}

void ZozBlendShapeChannel::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // Runs after the parent's Construct, so a channel starts without targets or weights even when
    // it is built from another object.
    Reset();
}

ZozStringList ZozBlendShapeChannel::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("SubDeformer");
    return flags;
}

bool ZozBlendShapeChannel::SetBlendShapeDeformer(ZozBlendShape* blendShape)
{
    return ZozReplaceFirstDestination(*this, ZozBlendShape::ClassId, blendShape);
}

ZozBlendShape* ZozBlendShapeChannel::GetBlendShapeDeformer() const
{
    return mRootProperty.GetDstObject<ZozBlendShape>(0);
}

bool ZozBlendShapeChannel::AddTargetShape(ZozShape* shape, double fullWeight)
{
    if (!shape)
        return false;
    // The position is kept so that a refused connection can take back exactly this weight; a
    // negative one means that no weight was stored.
    int position = mFullWeights.Add(fullWeight);
    if (position < 0)
        return false;
    if (mRootProperty.ConnectSrcObject(shape))
        return true;
    // The weights stay one per target.
    mFullWeights.RemoveAt(position);
    return false;
}

ZozShape* ZozBlendShapeChannel::RemoveTargetShape(ZozShape* shape)
{
    // The index must be found while the shape is still connected, because it also locates the
    // weight to remove.
    int index = GetTargetShapeIndex(shape);
    if (index < 0)
        return nullptr;
    // There may be fewer weights than targets after SetFullWeightsCount: with 3 targets and 1
    // weight, removing target 2 leaves the weights alone.
    if (index < mFullWeights.GetCount())
        mFullWeights.RemoveAt(index);
    return mRootProperty.DisconnectSrcObject(shape) ? shape : nullptr;
}

int ZozBlendShapeChannel::GetTargetShapeIndex(const ZozShape* shape) const
{
    if (!shape)
        return -1;
    for (int i = 0; i < GetTargetShapeCount(); ++i) {
        // Compares addresses, so a duplicate with the same contents is not found.
        if (GetTargetShape(i) == shape)
            return i;
    }
    return -1;
}

int ZozBlendShapeChannel::GetTargetShapeCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozShape>();
}

ZozShape* ZozBlendShapeChannel::GetTargetShape(int index)
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozShape>(index);
}

const ZozShape* ZozBlendShapeChannel::GetTargetShape(int index) const
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozShape>(index);
}

void ZozBlendShapeChannel::SetFullWeightsCount(int count)
{
    if (count < 0)
        return;
    int old = mFullWeights.GetCount();
    mFullWeights.Resize(count);
    // Only added entries are zeroed: growing from 2 to 4 writes entries 2 and 3, and shrinking
    // writes none.
    for (int i = old; i < count; ++i)
        mFullWeights[i] = 0.0;
}

void ZozBlendShapeChannel::Reset()
{
    DeformPercent.Set(0.0);
    mFullWeights.Clear();
    // Only shape sources are disconnected, so the channel stays attached to its blend shape.
    mRootProperty.DisconnectAllSrcObject(ZozCriteria::ObjectType(ZozShape::ClassId));
}

ZozObject& ZozBlendShapeChannel::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozBlendShapeChannel& source = static_cast<const ZozBlendShapeChannel&>(other);
    Reset();
    ZozObject::Copy(other);
    DeformPercent.Set(source.DeformPercent.Get());
    // AddTargetShape appends a weight for each shape in the loop, so the list must be empty here
    // for weight 0 to belong to shape 0.
    mFullWeights.Clear();
    for (int i = 0; i < source.GetTargetShapeCount(); ++i) {
        ZozShape* shape = ZozShape::Create(GetZozManager(), "");
        // Skipping a shape also skips its weight, which keeps the two sides in step.
        if (!shape)
            continue;
        // Under the clone flag the duplicate joins no channel but this one.
        shape->SetObjectFlags(eCloneCopy, true);
        shape->Copy(*source.GetTargetShape(i));
        shape->SetObjectFlags(eCloneCopy, false);
        // A target without a stored weight gets 100: with 3 targets and the weights 50 and 75, the
        // copies get 50, 75 and 100.
        double weight = i < source.mFullWeights.GetCount() ? source.mFullWeights[i] : 100.0;
        AddTargetShape(shape, weight);
    }
    return *this;
}

ZozObject* ZozBlendShapeChannel::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ZozObject::Clone(type, container, cloneSet);
    ZozManager* manager = GetZozManager();
    ZozObject* created =
        manager ? manager->CreateNewObjectFromClassId(GetClassId(), GetName(), container, nullptr) : nullptr;
    if (!created || !created->GetClassId().Is(ZozBlendShapeChannel::ClassId))
        return nullptr;
    ZozBlendShapeChannel* clone = static_cast<ZozBlendShapeChannel*>(created);
    clone->Reset();
    clone->ZozObject::Copy(*this);
    for (int i = 0; i < GetTargetShapeCount(); ++i) {
        const ZozShape* shape = GetTargetShape(i);
        ZozObject* copy = shape->Clone(eDeepClone, container, cloneSet);
        if (!copy || !copy->GetClassId().Is(ZozShape::ClassId))
            continue;
        // The 100 is provisional, since the assignment after the loop replaces the whole weight
        // list.
        clone->AddTargetShape(static_cast<ZozShape*>(copy), 100.0);
        ZozAddCloneSetEntry(cloneSet, shape, copy);
    }
    clone->DeformPercent.Set(DeformPercent.Get());
    // Takes the weights over as they are, even if their count differs from that of the targets;
    // Copy instead fills gaps with 100.
    clone->mFullWeights = mFullWeights;
    return clone;
}

} // namespace zudavi
