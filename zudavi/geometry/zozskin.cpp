/*
 * Stores how a geometry is bound to nodes: clusters connect to the skin as sources, and the skin
 * connects to its geometry as a destination. Two parallel arrays give control point indices and
 * their blend weights, where entry i of one belongs to entry i of the other, so they are resized
 * and extended together. A plain Copy makes new clusters itself, while a deep Clone has Copy skip
 * them and clones them one by one.
 */
#include "zudavi/geometry/zozskin.h"

#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/objects/zozmanager.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozSkin)

const char* const ZozSkin::sTypeWords[4] = {"", "Linear", "DualQuaternion", "Blend"};
const char* ZozSkin::sDeformAccuracyWord = "Link_DeformAcuracy";
const double ZozSkin::sDefaultDeformAccuracy = 50.0;

ZozSkin::ZozSkin(ZozManager& manager, const char* name) : ZozDeformer(manager, name) {}

ZozSkin::~ZozSkin()
{
    mControlPointIndices.Clear();
    mControlPointBlendWeights.Clear();
}

void ZozSkin::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mDeformAccuracy = sDefaultDeformAccuracy;
    mSkinningType = eRigid;
}

ZozStringList ZozSkin::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("Deformer");
    return flags;
}

bool ZozSkin::SetGeometry(ZozGeometry* geometry)
{
    return ZozReplaceFirstDestination(*this, ZozGeometry::ClassId, geometry);
}

ZozGeometry* ZozSkin::GetGeometry() const
{
    return mRootProperty.GetDstObject<ZozGeometry>(0);
}

bool ZozSkin::AddCluster(ZozCluster* cluster)
{
    return cluster && mRootProperty.ConnectSrcObject(cluster);
}

ZozCluster* ZozSkin::RemoveCluster(ZozCluster* cluster)
{
    // The && binds tighter than the ?:, so a null cluster and a failed disconnect both give null.
    return cluster && mRootProperty.DisconnectSrcObject(cluster) ? cluster : nullptr;
}

int ZozSkin::GetClusterCount() const
{
    return mRootProperty.GetSrcObjectCount<ZozCluster>();
}

ZozCluster* ZozSkin::GetCluster(int index)
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozCluster>(index);
}

const ZozCluster* ZozSkin::GetCluster(int index) const
{
    return index < 0 ? nullptr : mRootProperty.GetSrcObject<ZozCluster>(index);
}

void ZozSkin::AddControlPointIndex(int index, double blendWeight)
{
    // Rejected before either array grows, which keeps indices and weights paired.
    if (index < 0)
        return;
    // Written so that a NaN passes unchanged.
    if (blendWeight <= 0.0)
        blendWeight = 0.0;
    else if (blendWeight >= 1.0)
        blendWeight = 1.0;
    mControlPointIndices.Add(index);
    mControlPointBlendWeights.Add(blendWeight);
}

void ZozSkin::SetControlPointIWCount(int count)
{
    // A negative count is ignored for both arrays, and growth adds index 0 with weight 0.0. Going
    // from 1 to 3 therefore yields two zero pairs for the caller to fill.
    ZozResizeExactly(mControlPointIndices, count);
    ZozResizeExactly(mControlPointBlendWeights, count);
}

void ZozSkin::Compact()
{
    mControlPointIndices.Compact();
    mControlPointBlendWeights.Compact();
    ParentClass::Compact();
}

ZozObject& ZozSkin::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozSkin& source = static_cast<const ZozSkin&>(other);
    ZozObject::Copy(other);
    mDeformAccuracy = source.mDeformAccuracy;
    mSkinningType = source.mSkinningType;
    mControlPointIndices = source.mControlPointIndices;
    mControlPointBlendWeights = source.mControlPointBlendWeights;
    // Clone sets this flag because it clones the clusters itself; copying them here too would give
    // the clone two sets.
    if (GetObjectFlags(eCloneCopy))
        return *this;
    for (int i = 0; i < source.GetClusterCount(); ++i) {
        ZozCluster* cluster = ZozCluster::Create(GetZozManager(), "");
        if (!cluster)
            continue;
        // The new cluster takes its content from the source's cluster, so the two skins do not
        // share cluster objects.
        cluster->Copy(*source.GetCluster(i));
        AddCluster(cluster);
    }
    return *this;
}

ZozObject* ZozSkin::Clone(ECloneType type, ZozObject* container, void* cloneSet) const
{
    if (type != eDeepClone)
        return ZozObject::Clone(type, container, cloneSet);
    ZozManager* manager = GetZozManager();
    ZozObject* created =
        manager ? manager->CreateNewObjectFromClassId(GetClassId(), GetName(), container, nullptr) : nullptr;
    if (!created || !created->GetClassId().Is(ZozSkin::ClassId))
        return nullptr;
    ZozSkin* clone = static_cast<ZozSkin*>(created);
    // Limits the flag to this one Copy, so that later copies into the clone bring their clusters
    // along again.
    clone->SetObjectFlags(eCloneCopy, true);
    clone->Copy(*this);
    clone->SetObjectFlags(eCloneCopy, false);
    for (int i = 0; i < GetClusterCount(); ++i) {
        const ZozCluster* cluster = GetCluster(i);
        // Container and clone set are handed on, so the clusters land beside the skin. A cluster
        // that fails to clone is left out and the rest still follow.
        ZozObject* copy = cluster->Clone(eDeepClone, container, cloneSet);
        if (!copy || !copy->GetClassId().Is(ZozCluster::ClassId))
            continue;
        clone->AddCluster(static_cast<ZozCluster*>(copy));
        ZozAddCloneSetEntry(cloneSet, cluster, copy);
    }
    return clone;
}

} // namespace zudavi
