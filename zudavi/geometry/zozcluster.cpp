#include "zudavi/geometry/zozcluster.h"

#include <strings.h>

#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozCluster)

const char* const ZozCluster::sLinkModeWords[3] = {"", "Additive", "Total1"};
const char* ZozCluster::sSrcModelReference = "SrcModelReference";

namespace {

ZozMatrix Stored(const ZozAMatrix& matrix)
{
    return ZozMatrix(matrix);
}

ZozAMatrix& Rebuilt(const ZozMatrix& stored, ZozAMatrix& matrix)
{
    ZozAMatrix raw;
    for (int i = 0; i < 16; ++i)
        static_cast<double*>(raw)[i] = static_cast<const double*>(stored)[i];
    matrix.SetTRS(raw.GetT(), raw.GetR(), raw.GetS());
    return matrix;
}

} // namespace

ZozCluster::ZozCluster(ZozManager& manager, const char* name) : ZozSubDeformer(manager, name) {}

ZozCluster::~ZozCluster()
{
    mControlPointIndices.Clear();
    mControlPointWeights.Clear();
}

void ZozCluster::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    SrcModelReference.StaticInit(this, sSrcModelReference, ZozReferenceObjectDT, nullptr, forceSet);
}

void ZozCluster::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

ZozStringList ZozCluster::GetTypeFlags() const
{
    ZozStringList flags;
    flags.Add("SubDeformer");
    return flags;
}

void ZozCluster::SetLink(const ZozNode* node)
{
    if (!node)
        return;
    ZozNode* link = const_cast<ZozNode*>(node);
    mRootProperty.ConnectSrcObject(link);
    mLinkName = link->GetName();
}

ZozNode* ZozCluster::GetLink()
{
    return mRootProperty.GetSrcObject<ZozNode>(0);
}

const ZozNode* ZozCluster::GetLink() const
{
    return mRootProperty.GetSrcObject<ZozNode>(0);
}

void ZozCluster::SetAssociateModel(ZozNode* node)
{
    SrcModelReference.Set(node);
    mAssociateModelName = node ? node->GetName() : "";
}

ZozNode* ZozCluster::GetAssociateModel() const
{
    ZozObject* model = SrcModelReference.Get();
    return model && model->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(model) : nullptr;
}

void ZozCluster::SetUserData(const char* id, const char* data)
{
    mUserDataId = id ? id : "";
    mUserData = data ? data : "";
}

const char* ZozCluster::GetUserData(const char* id) const
{
    return strcasecmp(mUserDataId, id ? id : "") == 0 ? static_cast<const char*>(mUserData) : "";
}

void ZozCluster::SetTransformMatrix(const ZozAMatrix& matrix)
{
    mTransform = Stored(matrix);
}

void ZozCluster::SetTransformLinkMatrix(const ZozAMatrix& matrix)
{
    mTransformLink = Stored(matrix);
}

void ZozCluster::SetTransformAssociateModelMatrix(const ZozAMatrix& matrix)
{
    mTransformAssociateModel = Stored(matrix);
}

void ZozCluster::SetTransformParentMatrix(const ZozAMatrix& matrix)
{
    mTransformParent = Stored(matrix);
    mTransformParentSet = true;
}

ZozAMatrix& ZozCluster::GetTransformMatrix(ZozAMatrix& matrix) const
{
    return Rebuilt(mTransform, matrix);
}

ZozAMatrix& ZozCluster::GetTransformLinkMatrix(ZozAMatrix& matrix) const
{
    return Rebuilt(mTransformLink, matrix);
}

ZozAMatrix& ZozCluster::GetTransformAssociateModelMatrix(ZozAMatrix& matrix) const
{
    return Rebuilt(mTransformAssociateModel, matrix);
}

ZozAMatrix& ZozCluster::GetTransformParentMatrix(ZozAMatrix& matrix) const
{
    return Rebuilt(mTransformParent, matrix);
}

void ZozCluster::AddControlPointIndex(int index, double weight)
{
    if (index < 0)
        return;
    mControlPointIndices.Add(index);
    mControlPointWeights.Add(weight);
}

namespace {

// Exactly count entries, those past the former count zero. Resize zero-fills the slots it allocates anew, so
// only spare capacity it reuses (which may hold earlier items) is written here: each new entry is filled once.
template <typename T> void ClusterResizeExactly(ZozArray<T>& array, int count)
{
    if (count < 0)
        return;
    int old = array.GetCount();
    bool reusesSpareSlots = array.GetCapacity() >= count;
    array.Resize(count);
    if (reusesSpareSlots)
        for (int i = old; i < count; ++i)
            array[i] = T();
}

} // namespace

void ZozCluster::SetControlPointIWCount(int count)
{
    ClusterResizeExactly(mControlPointIndices, count);
    ClusterResizeExactly(mControlPointWeights, count);
}

void ZozCluster::Reset()
{
    mUserDataId = "";
    mUserData = "";
    mLinkMode = eAdditive;
    mTransform.SetIdentity();
    mTransformLink.SetIdentity();
    mTransformAssociateModel.SetIdentity();
    mTransformParent.SetIdentity();
    mTransformParentSet = false;
    mControlPointIndices.Clear();
    mControlPointWeights.Clear();
    mLinkName = "";
    mAssociateModelName = "";
    if (ZozNode* link = GetLink())
        mRootProperty.DisconnectSrcObject(link);
    SrcModelReference.Set(nullptr);
}

ZozObject& ZozCluster::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozCluster& source = static_cast<const ZozCluster&>(other);
    Reset();
    ZozObject::Copy(other);
    if (const ZozNode* link = source.GetLink())
        SetLink(link);
    SetAssociateModel(source.GetAssociateModel());
    mUserDataId = source.mUserDataId;
    mUserData = source.mUserData;
    mLinkMode = source.mLinkMode;
    mTransform = source.mTransform;
    mTransformLink = source.mTransformLink;
    mTransformAssociateModel = source.mTransformAssociateModel;
    mTransformParent = source.mTransformParent;
    mTransformParentSet = source.mTransformParentSet;
    mControlPointIndices = source.mControlPointIndices;
    mControlPointWeights = source.mControlPointWeights;
    return *this;
}

} // namespace zudavi
