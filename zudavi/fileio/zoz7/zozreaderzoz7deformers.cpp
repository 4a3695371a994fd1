// "Deformer" record bodies and legacy "Link" records of a ZOZ 7 read.

#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozmatrix.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"

namespace zudavi {

namespace {

const char* const kZoz7ImportLink = "Import|AdvOptGrp|FileFormat|Zoz|Link";

// An array of ints or doubles as the record stream's target, into n slots of the owner's: an array of exactly n
// values goes straight into them, one of another length into a buffer of its own, of which the first min(count,
// n) values are then copied.
template <typename T> class Zoz7SlotsTarget : public ZozIOArrayTarget
{
public:
    Zoz7SlotsTarget(T* slots, int n) : mSlots(slots), mN(n) {}
    void* Reserve(int count) override
    {
        if (count <= 0)
            return nullptr;
        if (count == mN) {
            // Straight into the slots, which Finish then leaves as they are.
            mDeferrable = true;
            return mSlots;
        }
        mOwn.reset(static_cast<T*>(ZozMalloc(ZozAllocSize(uint64_t(count), sizeof(T)))));
        return mOwn.get();
    }
    // The number of slots filled from the array read (read: the stream's answer); the rest are zero.
    int Finish(int read)
    {
        const int m = read > 0 ? std::min(read, mN) : 0;
        if (mOwn && m > 0)
            std::copy(mOwn.get(), mOwn.get() + m, mSlots);
        std::fill(mSlots + m, mSlots + mN, T(0));
        return m;
    }

private:
    T* mSlots;
    int mN;
    ZozOwnedBlock<T> mOwn;
};

// The entered record's array sizing the owner: the indices decode straight into the resized arrays.
template <typename T> int Zoz7ReadIndices(ZozIO& io, T& owner)
{
    struct Target : ZozIOArrayTarget
    {
        explicit Target(T& owner) : mOwner(owner) {}
        void* Reserve(int count) override
        {
            mOwner.SetControlPointIWCount(count);
            // The record's other reads count the indices and never read them.
            mDeferrable = true;
            return count > 0 ? mOwner.GetControlPointIndices() : nullptr;
        }
        T& mOwner;
    } target(owner);
    const int n = io.FieldReadArrayInto(target, static_cast<const int*>(nullptr));
    if (n <= 0)
        owner.SetControlPointIWCount(0);
    return n;
}

// "Indexes" sizes both arrays from the decoded array; "Weights" fills the first min(count, n) weights and
// zeroes the rest. Without "Weights" the weights stay as the resize left them.
template <typename T> void Zoz7ReadIndexed(ZozIO& io, T& owner, double* (T::*weights)(), const char* weightsName)
{
    if (!io.FieldReadBegin("Indexes"))
        return;
    const int n = Zoz7ReadIndices(io, owner);
    io.FieldReadEnd();
    if (n <= 0 || !io.FieldReadBegin(weightsName))
        return;
    double* target = (owner.*weights)();
    if (io.FieldReadGetType() == 'f') {
        const int copied = ZozCopyRecordDoubles(io, target, n);
        std::fill(target + copied, target + n, 0.0);
    } else {
        Zoz7SlotsTarget<double> slots(target, n);
        slots.Finish(io.FieldReadArrayInto(slots, static_cast<const double*>(nullptr)));
    }
    io.FieldReadEnd();
}

} // namespace

bool ReadSkin(ZozReaderZoz7_Impl& reader, ZozSkin& skin)
{
    ZozIO& io = *reader.mIO;
    const int version = io.FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(skin);
    if (io.FieldReadBegin(ZozSkin::sDeformAccuracyWord)) {
        skin.SetDeformAccuracy(io.FieldReadD());
        io.FieldReadEnd();
    }
    // Older skins carry no type: what a version 100 record says about it is not read.
    if (version < 101)
        return true;
    skin.SetSkinningType(ZozSkin::eRigid);
    if (io.FieldReadBegin("SkinningType")) {
        skin.SetSkinningType(ZozSkin::EType(
            ZozWordIndexNoCase(io.FieldReadS(), ZozSkin::sTypeWords, int(std::size(ZozSkin::sTypeWords)))));
        io.FieldReadEnd();
    }
    if (skin.GetSkinningType() == ZozSkin::eBlend)
        Zoz7ReadIndexed(io, skin, &ZozSkin::GetControlPointBlendWeights, "BlendWeights");
    return true;
}

bool ReadCluster(ZozReaderZoz7_Impl& reader, ZozCluster& cluster)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(cluster);
    ZozReadClusterLinkMode(io, cluster);
    ZozReadClusterUserData(io, cluster);
    Zoz7ReadIndexed(io, cluster, &ZozCluster::GetControlPointWeights, "Weights");

    ZozReadClusterMatrices(io, cluster, false, ZozLegacyLinkRules());
    return true;
}

bool ReadBlendShapeChannel(ZozReaderZoz7_Impl& reader, ZozBlendShapeChannel& channel)
{
    ZozIO& io = *reader.mIO;
    io.FieldReadI("Version", 100);
    reader.ReadPropertiesAndFlags(channel);
    // "DeformPercent" is carried by the property block.
    if (io.FieldReadBegin("FullWeights")) {
        int count = 0;
        if ((io.FieldReadGetType() == 'd' || io.FieldReadGetType() == 'a')) {
            const double* values = io.FieldReadArrayD(count);
            channel.SetFullWeightsCount(count);
            std::copy(values, values + count, channel.GetTargetShapeFullWeights());
        } else if (io.FieldReadGetType() == 'f') {
            const float* values = io.FieldReadArrayF(count);
            channel.SetFullWeightsCount(count);
            double* weights = channel.GetTargetShapeFullWeights();
            for (int i = 0; i < count; ++i)
                weights[i] = double(values[i]);
        }
        io.FieldReadEnd();
    }
    return true;
}

bool ReadBlendShape(ZozReaderZoz7_Impl& reader, ZozBlendShape& blendShape)
{
    reader.mIO->FieldReadI("Version", 100);
    return reader.ReadPropertiesAndFlags(blendShape);
}

bool ReadVertexCacheDeformer(ZozReaderZoz7_Impl& reader, ZozVertexCacheDeformer& deformer)
{
    reader.mIO->FieldReadI("Version", 100);
    return reader.ReadPropertiesAndFlags(deformer);
}

bool ReadGeometryLinks(ZozReaderZoz7_Impl& reader, ZozGeometry& geometry)
{
    if (!reader.GetImportBool(kZoz7ImportLink, true))
        return true;
    // Only a skin this call made takes the clusters: a geometry that came with a skin keeps it as it was.
    return ZozReadLegacyGeometryLinks(*reader.mIO, reader.mManager, geometry, ZozLegacyLinkRules());
}

bool ReadLink(ZozReaderZoz7_Impl& reader, ZozCluster& cluster)
{
    return ZozReadLegacyLink(*reader.mIO, cluster, ZozLegacyLinkRules());
}

} // namespace zudavi
