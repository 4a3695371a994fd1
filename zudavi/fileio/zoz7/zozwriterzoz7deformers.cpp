// "Deformer" records of a ZOZ 7 write: skins, clusters, vertex-cache deformers, blend shapes and blend-shape
// channels. Which deformer belongs to which geometry, node or channel goes into the connections, not here.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozclustermatriceswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozvertexcachedeformer.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// Skins carry their type, indices and blend weights only in files for applications after this version.
constexpr int kZoz7SkinTypeVersion = 201100;

// Hands the matrix over as one flat array of 16 doubles, through its conversion to const double*.
// The cluster writer passes this function on as a callback, so its signature has to stay what
// ZozWriteClusterMatrices accepts.
void Zoz7WriteMatrix(ZozIO& io, const char* name, const ZozAMatrix& matrix)
{
    io.FieldWriteBegin(name);
    io.FieldWriteArrayD(16, static_cast<const double*>(matrix));
    io.FieldWriteEnd();
}

} // namespace

// True means the record's field and block are both open and the caller must finish with
// EndDeformerRecord. False means no block was opened, and the caller must return without that
// call.
bool ZozWriterZoz7_Impl::BeginDeformerRecord(ZozObject& deformer, int version)
{
    // The record type is the same for all five writers here; the deformer's own type name goes in
    // as the subtype.
    if (!BeginObjectRecord(deformer, "Deformer", deformer.GetTypeName()))
        return false;
    mIO->FieldWriteBlockBegin();
    mIO->FieldWriteI("Version", version);
    ProgressStep(deformer.GetName());
    WriteObjectProperties(deformer);
    return true;
}

void ZozWriterZoz7_Impl::EndDeformerRecord()
{
    // The block closes before the field that the header opened, the reverse of the order in which
    // they were begun. Swapping the two would break the nesting.
    mIO->FieldWriteBlockEnd();
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozSkin& skin)
{
    if (!BeginDeformerRecord(skin, 101))
        return false;
    mIO->FieldWriteD(ZozSkin::sDeformAccuracyWord, skin.GetDeformAccuracy());
    // The comparison is strict: at export version 201100 the record ends after the deform
    // accuracy, while 201200 goes on to the type and indices.
    if (ExportVersion() > kZoz7SkinTypeVersion) {
        const ZozSkin::EType type = skin.GetSkinningType();
        // The type indexes sTypeWords, so the range check keeps other values from reading outside
        // the table. Such a skin goes without "SkinningType" but still gets its indices.
        if (type >= ZozSkin::eLinear && type <= ZozSkin::eBlend)
            mIO->FieldWriteC("SkinningType", ZozSkin::sTypeWords[type]);
        const int count = skin.GetControlPointIndicesCount();
        if (count > 0) {
            mIO->FieldWriteBegin("Indexes");
            mIO->FieldWriteArrayI(count, skin.GetControlPointIndices());
            mIO->FieldWriteEnd();
            // Blend weights run parallel to the indices and are written with the same count, so
            // the skin must hold at least that many. A skin without indices gets no weights, even
            // when its type is eBlend.
            if (type == ZozSkin::eBlend) {
                mIO->FieldWriteBegin("BlendWeights");
                mIO->FieldWriteArrayD(count, skin.GetControlPointBlendWeights());
                mIO->FieldWriteEnd();
            }
        }
    }
    EndDeformerRecord();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozCluster& cluster)
{
    if (!BeginDeformerRecord(cluster, 100))
        return false;
    const ZozCluster::ELinkMode mode = cluster.GetLinkMode();
    // A cluster with any other link mode gets no "Mode" field, so the mode word is looked up for
    // these two values alone.
    if (mode == ZozCluster::eAdditive || mode == ZozCluster::eTotalOne)
        mIO->FieldWriteC("Mode", ZozCluster::sLinkModeWords[mode]);
    mIO->FieldWriteBegin("UserData");
    mIO->FieldWriteS(cluster.GetUserDataID());
    mIO->FieldWriteS(cluster.GetUserData());
    mIO->FieldWriteEnd();
    const int count = cluster.GetControlPointIndicesCount();
    // Both arrays use one count, and entry i of "Weights" belongs to entry i of "Indexes". A
    // cluster without control points gets neither, yet keeps its user data and still reaches the
    // matrix step.
    if (count > 0) {
        mIO->FieldWriteBegin("Indexes");
        mIO->FieldWriteArrayI(count, cluster.GetControlPointIndices());
        mIO->FieldWriteEnd();
        mIO->FieldWriteBegin("Weights");
        mIO->FieldWriteArrayD(count, cluster.GetControlPointWeights());
        mIO->FieldWriteEnd();
    }
    ZozWriteClusterMatrices(*mIO, cluster, {&Zoz7WriteMatrix, cluster.GetAssociateModel() != nullptr, false});
    EndDeformerRecord();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozVertexCacheDeformer& deformer)
{
    if (!BeginDeformerRecord(deformer, 100))
        return false;
    // Nothing is added between begin and end: the version and the property block are the whole
    // body of this record.
    EndDeformerRecord();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozBlendShape& blendShape)
{
    if (!BeginDeformerRecord(blendShape, 100))
        return false;
    EndDeformerRecord();
    return true;
}

bool ZozWriterZoz7_Impl::WriteZozObject(ZozBlendShapeChannel& channel)
{
    if (!BeginDeformerRecord(channel, 100))
        return false;
    mIO->FieldWriteD("DeformPercent", channel.DeformPercent.Get());
    const int targets = channel.GetTargetShapeCount();
    if (targets > 0) {
        // One weight per target; a weight array left shorter than the targets gives 0 for the rest.
        const int weights = channel.GetFullWeightsCount();
        // Declared outside the branch because values may point into it until the array has been
        // written.
        ZozArray<double> padded;
        const double* values = channel.GetTargetShapeFullWeights();
        // With 3 targets and the single weight 100, the loop gives 100, 0, 0. With 2 targets and 4
        // weights, the channel's own array is used and its first 2 values are written.
        if (weights < targets) {
            padded.Resize(targets);
            for (int i = 0; i < targets; ++i)
                padded[i] = i < weights ? values[i] : 0.0;
            values = padded.GetArray();
        }
        mIO->FieldWriteBegin("FullWeights");
        mIO->FieldWriteArrayD(targets, values);
        mIO->FieldWriteEnd();
    }
    EndDeformerRecord();
    return true;
}

} // namespace zudavi
