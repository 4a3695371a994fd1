/*
 * Finds deformers and blend-shape data by scanning the sources connected to the object's root
 * property, and keeps an optional pivot matrix beside them. Shape calls narrow in steps: a blend
 * shape by its rank among the blend-shape deformers, then one of its channels, then a target
 * shape. Where a call takes a status, the pointer is optional and receives the outcome of the
 * lookup. Copy and a deep Clone share one copying path, and the eCloneCopy flag decides which of
 * the two duplicates the deformers. Ranks are worked out again on each call, so an index held by a
 * caller can go stale once a deformer is disconnected.
 */
#include "zudavi/geometry/zozgeometry.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozGeometry)

void ZozAddCloneSetEntry(void* cloneSet, const ZozObject* source, ZozObject* clone)
{
    if (!cloneSet)
        return;
    // With no handler registered the call does nothing, and the clones are still made and
    // connected, only without an entry in the set.
    if (auto add = ZozServices<ZozGeometryServices>::Get().mAddCloneSetEntry)
        add(cloneSet, source, clone);
}

namespace {

void ClearStatus(ZozStatus* status)
{
    if (status)
        status->Clear();
}

void SetStatus(ZozStatus* status, ZozStatus::EStatusCode code)
{
    if (status)
        status->SetCode(code);
}

// Counting and indexed access share this one filter, so an index below GetDeformerCount() refers
// to the same sequence that GetSrcObject walks.
ZozCriteria DeformerCriteria()
{
    return ZozCriteria::ObjectType(ZozDeformer::ClassId);
}

} // namespace

ZozGeometry::ZozGeometry(ZozManager& manager, const char* name) : ZozGeometryBase(manager, name) {}

// The rows of the name tables own their strings, so the strings have to be freed here along with
// the arrays.
ZozGeometry::~ZozGeometry()
{
    ZozArrayDelete(mShapeNamesBeforeConversion);
    ZozArrayDelete(mShapeNamesZoz5);
    ZozArrayDelete(mShapeChannelNamesZoz5);
}

void ZozGeometry::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mPivot.reset();
}

void ZozGeometry::Destruct(bool recursive)
{
    mPivot.reset();
    ParentClass::Destruct(recursive);
}

// The count is read before connecting because the connection itself raises it: with two deformers
// present, a successful call returns 2.
int ZozGeometry::AddDeformer(ZozDeformer* deformer)
{
    if (!deformer)
        return -1;
    int count = GetDeformerCount();
    return mRootProperty.ConnectSrcObject(deformer) ? count : -1;
}

int ZozGeometry::GetDeformerCount() const
{
    return mRootProperty.GetSrcObjectCount(DeformerCriteria());
}

int ZozGeometry::GetDeformerCount(ZozDeformer::EDeformerType type) const
{
    int total = GetDeformerCount();
    if (type == ZozDeformer::eUnknown)
        return total;
    int count = 0;
    for (int i = 0; i < total; ++i) {
        ZozDeformer* deformer = static_cast<ZozDeformer*>(mRootProperty.GetSrcObject(DeformerCriteria(), i));
        if (deformer && deformer->GetDeformerType() == type)
            ++count;
    }
    return count;
}

// The index runs over deformers of all types. The status is cleared first, so an earlier error
// does not survive a successful call.
ZozDeformer* ZozGeometry::GetDeformer(int index, ZozStatus* status) const
{
    ClearStatus(status);
    if (index < 0 || index >= GetDeformerCount()) {
        SetStatus(status, ZozStatus::eIndexOutOfRange);
        return nullptr;
    }
    return static_cast<ZozDeformer*>(mRootProperty.GetSrcObject(DeformerCriteria(), index));
}

ZozDeformer* ZozGeometry::GetDeformer(int index, ZozDeformer::EDeformerType type, ZozStatus* status) const
{
    // This path reports eIndexOutOfRange for a bad index, while the typed search below reports
    // eFailure.
    if (type == ZozDeformer::eUnknown)
        return GetDeformer(index, status);
    int total = GetDeformerCount();
    int match = 0;
    for (int i = 0; i < total; ++i) {
        ZozDeformer* deformer = static_cast<ZozDeformer*>(mRootProperty.GetSrcObject(DeformerCriteria(), i));
        if (!deformer || deformer->GetDeformerType() != type)
            continue;
        // The index counts only deformers of the wanted type. With skin, blend shape, skin, blend
        // shape connected, index 1 of eBlendShape passes the match at i = 1 and returns the
        // deformer at i = 3. A negative index never equals match, which starts at 0, so it ends in
        // the failure below.
        if (match++ == index) {
            ClearStatus(status);
            return deformer;
        }
    }
    if (status)
        status->SetCode(ZozStatus::eFailure, "Cannot retrieve deformer");
    return nullptr;
}

// Takes an index over all deformer types, not a rank within one type. On a bad index nothing is
// disconnected and the status comes from GetDeformer.
ZozDeformer* ZozGeometry::RemoveDeformer(int index, ZozStatus* status)
{
    ZozDeformer* deformer = GetDeformer(index, status);
    if (deformer)
        mRootProperty.DisconnectSrcObject(deformer);
    return deformer;
}

// Only the blend-shape rank is checked here; the channel index is passed on to the blend shape as
// it is.
ZozBlendShapeChannel* ZozGeometry::FindChannel(int blendShape, int channel) const
{
    if (blendShape < 0 || blendShape >= GetDeformerCount(ZozDeformer::eBlendShape))
        return nullptr;
    ZozBlendShape* shape = static_cast<ZozBlendShape*>(GetDeformer(blendShape, ZozDeformer::eBlendShape));
    return shape ? shape->GetBlendShapeChannel(channel) : nullptr;
}

ZozBlendShapeChannel* ZozGeometry::ChannelOrStatus(int blendShape, int channel, ZozStatus* status) const
{
    ZozBlendShapeChannel* found = FindChannel(blendShape, channel);
    if (found)
        ClearStatus(status);
    else
        SetStatus(status, ZozStatus::eIndexOutOfRange);
    return found;
}

// The status covers the null check and the channel lookup only; whether the target shape was
// accepted is told by the return value alone.
bool ZozGeometry::AddShape(int blendShape, int channel, ZozShape* shape, double fullWeight, ZozStatus* status)
{
    if (!shape) {
        SetStatus(status, ZozStatus::eInvalidParameter);
        return false;
    }
    ZozBlendShapeChannel* target = ChannelOrStatus(blendShape, channel, status);
    return target ? target->AddTargetShape(shape, fullWeight) : false;
}

void ZozGeometry::ClearShape()
{
    // The blend shapes are collected before any is disconnected, because each disconnection shifts
    // the later ranks. With A and B connected, removing A at rank 0 would move B to rank 0 while
    // the loop went on to rank 1, leaving B attached.
    ZozArray<ZozDeformer*> blendShapes;
    for (int i = 0; i < GetDeformerCount(ZozDeformer::eBlendShape); ++i)
        blendShapes.Add(GetDeformer(i, ZozDeformer::eBlendShape));
    for (int i = 0; i < blendShapes.GetCount(); ++i)
        mRootProperty.DisconnectSrcObject(blendShapes[i]);
}

int ZozGeometry::GetShapeCount() const
{
    int count = 0;
    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* shape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int c = 0; shape && c < shape->GetBlendShapeChannelCount(); ++c)
            count += shape->GetBlendShapeChannel(c)->GetTargetShapeCount();
    }
    return count;
}

// Returns -1 for a missing channel, which keeps it apart from a channel that exists but has 0
// target shapes.
int ZozGeometry::GetShapeCount(int blendShape, int channel, ZozStatus* status) const
{
    ZozBlendShapeChannel* found = ChannelOrStatus(blendShape, channel, status);
    return found ? found->GetTargetShapeCount() : -1;
}

ZozShape* ZozGeometry::GetShape(int blendShape, int channel, int target, ZozStatus* status)
{
    return const_cast<ZozShape*>(static_cast<const ZozGeometry*>(this)->GetShape(blendShape, channel, target, status));
}

// A missing blend shape, channel or target all give the same code, so the status does not tell
// which index was wrong.
const ZozShape* ZozGeometry::GetShape(int blendShape, int channel, int target, ZozStatus* status) const
{
    ZozBlendShapeChannel* found = FindChannel(blendShape, channel);
    ZozShape* shape = found ? found->GetTargetShape(target) : nullptr;
    if (shape)
        ClearStatus(status);
    else
        SetStatus(status, ZozStatus::eIndexOutOfRange);
    return shape;
}

ZozAnimCurve* ZozGeometry::GetShapeChannel(int blendShape, int channel, ZozAnimLayer* layer, bool create,
                                           ZozStatus* status)
{
    // A null layer is refused before the channel lookup and gives eFailure, so eIndexOutOfRange
    // here means the indices. A null curve from a channel that was found leaves the status
    // cleared.
    if (!layer) {
        SetStatus(status, ZozStatus::eFailure);
        return nullptr;
    }
    ZozBlendShapeChannel* found = ChannelOrStatus(blendShape, channel, status);
    if (!found)
        return nullptr;
    return found->DeformPercent.GetCurve(layer, found->DeformPercent.GetNameAsCStr(), nullptr, create);
}

void ZozGeometry::SetDefaultShape(int blendShape, int channel, double percent)
{
    SetDefaultShape(FindChannel(blendShape, channel), percent);
}

void ZozGeometry::SetDefaultShape(ZozBlendShapeChannel* channel, double percent)
{
    if (channel)
        channel->DeformPercent.Set(percent);
}

double ZozGeometry::GetDefaultShape(int blendShape, int channel) const
{
    return GetDefaultShape(FindChannel(blendShape, channel));
}

// A missing channel reads as 0.0, the same as a channel set to 0 percent; callers who need the
// difference must check the channel first.
double ZozGeometry::GetDefaultShape(ZozBlendShapeChannel* channel) const
{
    return channel ? channel->DeformPercent.Get() : 0.0;
}

ZozGeometryWeightedMap* ZozGeometry::GetSourceGeometryWeightedMap()
{
    return mRootProperty.GetSrcObject<ZozGeometryWeightedMap>(0);
}

int ZozGeometry::GetDestinationGeometryWeightedMapCount()
{
    return mRootProperty.GetDstObjectCount<ZozGeometryWeightedMap>();
}

ZozGeometryWeightedMap* ZozGeometry::GetDestinationGeometryWeightedMap(int index)
{
    return mRootProperty.GetDstObject<ZozGeometryWeightedMap>(index);
}

// Fills the caller's matrix and returns that same reference, so the result lives only as long as
// the argument.
ZozAMatrix& ZozGeometry::GetPivot(ZozAMatrix& pivot) const
{
    if (mPivot)
        pivot = *mPivot;
    else
        pivot.SetIdentity();
    return pivot;
}

void ZozGeometry::SetPivot(ZozAMatrix& pivot)
{
    if (!mPivot)
        mPivot = ZozMakeOwned<ZozAMatrix>();
    *mPivot = pivot;
}

void ZozGeometry::CopyPivot(const ZozGeometry* source)
{
    ZozAMatrix pivot;
    if (source)
        source->GetPivot(pivot);
    // An existing pivot is overwritten even by an identity value and stays allocated. Only a
    // geometry without one avoids the allocation when there is nothing to store.
    if (mPivot) {
        *mPivot = pivot;
        return;
    }
    ZozAMatrix identity;
    if (pivot != identity)
        SetPivot(pivot);
}

void ZozGeometry::ApplyPivot()
{
    if (!mPivot)
        return;
    const ZozAMatrix pivot = *mPivot;
    int count = GetControlPointsCount();
    ZozVector4* points = GetControlPoints();
    for (int i = 0; i < count; ++i)
        points[i] = pivot.MultT(points[i]);

    for (int b = 0; b < GetDeformerCount(ZozDeformer::eBlendShape); ++b) {
        ZozBlendShape* blendShape = static_cast<ZozBlendShape*>(GetDeformer(b, ZozDeformer::eBlendShape));
        for (int c = 0; blendShape && c < blendShape->GetBlendShapeChannelCount(); ++c) {
            ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            for (int t = 0; t < channel->GetTargetShapeCount(); ++t) {
                ZozShape* shape = channel->GetTargetShape(t);
                // The loop below runs to the geometry's own point count, so a shape of another
                // size is left untouched rather than indexed past its end.
                if (count == 0 || shape->GetControlPointsCount() != count)
                    continue;
                ZozVector4* shapePoints = shape->GetControlPoints();
                for (int i = 0; i < count; ++i)
                    shapePoints[i] = pivot.MultT(shapePoints[i]);
            }
        }
    }

    ZozLayer* layer = GetLayer(0);
    ZozLayerElementNormal* normals = layer ? layer->GetNormals() : nullptr;
    if (!normals)
        return;
    // Normals turn with the pivot but neither move nor scale.
    ZozAMatrix rotation;
    // Only the rotation is taken over, so a pivot that just translates by (5, 0, 0) shifts the
    // points and leaves the normals as they were.
    rotation.SetR(pivot.GetR());
    ZozLayerElementArrayTemplate<ZozVector4>& direct = normals->GetDirectArray();
    int normalCount = direct.GetCount();
    // The lock may yield null, in which case the loop is skipped; Release ends the access that
    // GetLocked began.
    ZozVector4* values = direct.GetLocked(ZozLayerElementArray::eReadWriteLock);
    for (int i = 0; values && i < normalCount; ++i)
        values[i] = rotation.MultT(values[i]);
    direct.Release(&values);
}

void ZozGeometry::CopyDeformers(const ZozGeometry* source)
{
    // Index 0 is taken each time because the list shrinks with every disconnection. The source
    // must be another geometry, since this one's deformers are gone before cloning starts. A null
    // source just empties the list.
    while (GetDeformerCount() > 0) {
        ZozDeformer* deformer = GetDeformer(0);
        mRootProperty.DisconnectSrcObject(deformer);
        deformer->Destroy(false);
    }
    if (!source)
        return;
    for (int i = 0; i < source->GetDeformerCount(); ++i) {
        // These clones get neither a container nor a clone set, so no source-to-clone pairs are
        // recorded for them, unlike in Clone.
        ZozObject* clone = source->GetDeformer(i)->Clone(eDeepClone, nullptr, nullptr);
        if (clone && clone->GetClassId().Is(ZozDeformer::ClassId))
            mRootProperty.ConnectSrcObject(clone);
    }
}

ZozObject& ZozGeometry::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    ParentClass::Copy(other);
    const ZozGeometry& source = static_cast<const ZozGeometry&>(other);
    CopyPivot(&source);
    // During a deep Clone the flag is set and the deformers are skipped here, because Clone
    // duplicates them itself with its container and clone set. Without this check each deformer
    // would be cloned twice.
    if (!GetObjectFlags(eCloneCopy))
        CopyDeformers(&source);
    return *this;
}

ZozObject* ZozGeometry::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ParentClass::Clone(type, container, cloneSet);
    ZozManager* manager = GetZozManager();
    ZozObject* created =
        manager ? manager->CreateNewObjectFromClassId(GetClassId(), GetName(), container, nullptr) : nullptr;
    // The class is checked before the cast below, as the manager returns a plain ZozObject.
    if (!created || !created->GetClassId().Is(ZozGeometry::ClassId))
        return nullptr;
    ZozGeometry* clone = static_cast<ZozGeometry*>(created);
    // The flag must be on only around this Copy; left set, it would make later copies into the
    // clone skip their deformers.
    clone->SetObjectFlags(eCloneCopy, true);
    clone->Copy(*this);
    clone->SetObjectFlags(eCloneCopy, false);
    for (int i = 0; i < GetDeformerCount(); ++i) {
        ZozDeformer* deformer = GetDeformer(i);
        ZozObject* copy = deformer->Clone(eDeepClone, container, cloneSet);
        // A deformer that cannot be cloned is left out and the rest go on, so the clone may have
        // fewer deformers than its source, with later ones at lower indices.
        if (!copy || !copy->GetClassId().Is(ZozDeformer::ClassId))
            continue;
        clone->mRootProperty.ConnectSrcObject(copy);
        // Recording the pair lets code that works on the clone set find the copy that belongs to
        // this source deformer.
        ZozAddCloneSetEntry(cloneSet, deformer, copy);
    }
    return clone;
}

} // namespace zudavi
