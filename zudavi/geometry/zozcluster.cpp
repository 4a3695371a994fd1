/*
 * Ties one link node to the control points it influences and keeps the matrices taken at binding.
 * The link is a source of the root property and the associate model a source of SrcModelReference,
 * while their names are stored beside them as text. Matrices go in through Stored as plain values
 * and come out through Rebuilt as a fresh translation, rotation and scaling. Pairs grows its index
 * and weight blocks together, so both halves of a pair share one position. Reset supplies the
 * starting state for Construct and for Copy.
 */
#include "zudavi/geometry/zozcluster.h"

#include <strings.h>

#include <cstdint>
#include <cstring>
#include <new>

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

// Loads the sixteen stored values into a temporary affine matrix, splits that into its three parts
// and sets the caller's matrix from them. The returned reference is the caller's own argument, so
// nothing here needs to outlive the call.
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

ZozCluster::~ZozCluster() = default;

void ZozCluster::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    SrcModelReference.StaticInit(this, sSrcModelReference, ZozReferenceObjectDT, nullptr, forceSet);
}

void ZozCluster::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    // Runs after the parent's construction because it already works on the root property and
    // SrcModelReference.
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
    // The property accepts any ZozObject, so the class is tested before the cast; a model that is
    // not a node is answered as null.
    return model && model->GetClassId().Is(ZozNode::ClassId) ? static_cast<ZozNode*>(model) : nullptr;
}

void ZozCluster::SetUserData(const char* id, const char* data)
{
    mUserDataId = id ? id : "";
    mUserData = data ? data : "";
}

const char* ZozCluster::GetUserData(const char* id) const
{
    // strcasecmp must not be given null, so a null id is replaced by a text before the comparison.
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
    mPairs.Add(index, weight);
}

void ZozCluster::SetControlPointIWCount(int count)
{
    if (count >= 0)
        mPairs.Resize(count);
}

void ZozCluster::SetControlPointIW(const int* indices, const double* weights, int count, int pointCount)
{
    mPairs.AssignWithin(indices, weights, count, pointCount);
}

// Both new blocks are allocated and filled before a member changes, so an exception on the way
// leaves the held pairs and their capacity as they were. Callers pass a count no larger than the
// capacity.
void ZozCluster::Pairs::Reallocate(int capacity, int count)
{
    ZozOwnedBlock<int> indices(static_cast<int*>(ZozMalloc(size_t(ZozAllocSize(uint64_t(capacity), sizeof(int))))));
    ZozOwnedBlock<double> weights(
        static_cast<double*>(ZozMalloc(size_t(ZozAllocSize(uint64_t(capacity), sizeof(double))))));
    // With nothing to carry over the old blocks may be null, which memcpy does not allow even for
    // zero bytes.
    if (count > 0) {
        std::memcpy(indices.get(), mIndices.get(), size_t(count) * sizeof(int));
        std::memcpy(weights.get(), mWeights.get(), size_t(count) * sizeof(double));
    }
    mIndices = std::move(indices);
    mWeights = std::move(weights);
    mCapacity = capacity;
}

void ZozCluster::Pairs::Add(int index, double weight)
{
    if (mCount == mCapacity) {
        // Doubling past 2^30 entries would leave the signed 32-bit range.
        if (mCapacity > INT32_MAX / 2)
            throw std::bad_alloc();
        // Capacity runs 0, 4, 8, 16: the fifth pair finds 4 of 4 slots used, moves four pairs into
        // blocks of eight and lands in slot 4.
        Reallocate(mCapacity > 0 ? mCapacity * 2 : 4, mCount);
    }
    mIndices.get()[mCount] = index;
    mWeights.get()[mCount] = weight;
    ++mCount;
}

// Growth allocates exactly the count asked for, while shrinking only lowers mCount and keeps the
// blocks.
void ZozCluster::Pairs::Resize(int count)
{
    if (count == 0) {
        Clear();
        return;
    }
    if (count > mCapacity)
        Reallocate(count, mCount);
    // Slots past the old count may hold pairs from before a shrink or memory never written, so
    // they are zeroed even when no new block was needed. Going from 3 to 6 entries clears slots 3,
    // 4 and 5.
    if (count > mCount) {
        std::memset(mIndices.get() + mCount, 0, size_t(count - mCount) * sizeof(int));
        std::memset(mWeights.get() + mCount, 0, size_t(count - mCount) * sizeof(double));
    }
    mCount = count;
}

void ZozCluster::Pairs::MakeRoomAnew(int count)
{
    // What the blocks held is replaced whole, so nothing is carried over into fresh ones.
    if (count > mCapacity) {
        // Freeing first means old and new blocks are not held at the same time, and leaves a
        // consistent empty state should the allocation throw. Callers set mCount once the entries
        // are written.
        Clear();
        Reallocate(count, 0);
    }
}

void ZozCluster::Pairs::Assign(const int* indices, const double* weights, int count)
{
    if (count <= 0 || !indices || !weights) {
        Clear();
        return;
    }
    MakeRoomAnew(count);
    // memmove rather than memcpy, as the given arrays may overlap the blocks being reused.
    std::memmove(mIndices.get(), indices, size_t(count) * sizeof(int));
    std::memmove(mWeights.get(), weights, size_t(count) * sizeof(double));
    mCount = count;
}

void ZozCluster::Pairs::AssignWithin(const int* indices, const double* weights, int count, int pointCount)
{
    if (count <= 0 || !indices || !weights || pointCount <= 0) {
        Clear();
        return;
    }
    MakeRoomAnew(count);
    int* toIndices = mIndices.get();
    double* toWeights = mWeights.get();
    // The indices are copied and tested in one vector pass: an index lies inside when neither it nor
    // (pointCount - 1 - it) has the top bit set, so or-ing both over all pairs needs no branch.
    const unsigned last = unsigned(pointCount) - 1u;
    unsigned outside = 0;
    for (int k = 0; k < count; ++k) {
        const unsigned index = unsigned(indices[k]);
        toIndices[k] = int(index);
        // The subtraction wraps as unsigned. With 10 points last is 9: index 9 gives 9 | 0 and
        // passes, index 10 gives 9 - 10, which wraps to all ones, and index -1 has the top bit set
        // by itself.
        outside |= index | (last - index);
    }
    if ((outside >> 31) == 0) {
        std::memmove(toWeights, weights, size_t(count) * sizeof(double));
        mCount = count;
        return;
    }
    // Seldom: some pair names no point, and the kept ones close up in their order.
    int kept = 0;
    for (int k = 0; k < count; ++k) {
        // Each pair is written first and counted after, so a rejected one is overwritten by the
        // next. With 10 points, indices 3, 12, 5 put 3 in slot 0, 12 in slot 1, then 5 over the
        // 12, and kept ends at 2. As kept never passes k, the writes stay inside the room made for
        // count entries.
        toIndices[kept] = indices[k];
        toWeights[kept] = weights[k];
        kept += unsigned(indices[k]) < unsigned(pointCount) ? 1 : 0;
    }
    if (kept == 0)
        Clear();
    else
        mCount = kept;
}

void ZozCluster::Pairs::Clear()
{
    mIndices.reset();
    mWeights.reset();
    mCount = 0;
    mCapacity = 0;
}

void ZozCluster::Reset()
{
    // Every cluster is reset as it is made, when these are already empty and nothing is linked: clearing an empty
    // text stores nothing, and the class-filtered link search is spared.
    mUserDataId.Clear();
    mUserData.Clear();
    mLinkMode = eAdditive;
    mTransform.SetIdentity();
    mTransformLink.SetIdentity();
    mTransformAssociateModel.SetIdentity();
    mTransformParent.SetIdentity();
    mTransformParentSet = false;
    mPairs.Clear();
    mLinkName.Clear();
    mAssociateModelName.Clear();
    // The link is a source of the root: with no source at all there is none to cut.
    if (mRootProperty.GetSrcCount() > 0) {
        if (ZozNode* link = GetLink())
            mRootProperty.DisconnectSrcObject(link);
    }
    SrcModelReference.Set(nullptr);
}

ZozObject& ZozCluster::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    const ZozCluster& source = static_cast<const ZozCluster&>(other);
    // The old link has to go before the source's is connected, since GetLink answers the first
    // node source.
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
    // Copied directly together with its flag; going through SetTransformParentMatrix would mark
    // the parent matrix as set even when the source never had one.
    mTransformParent = source.mTransformParent;
    mTransformParentSet = source.mTransformParentSet;
    // An empty source hands over null arrays and a count of 0, which Assign turns into a clear.
    mPairs.Assign(source.mPairs.Indices(), source.mPairs.Weights(), source.mPairs.Count());
    return *this;
}

} // namespace zudavi
