// Deformer and cache records of a ZOZ 6 write: the bodies inside each object's block. Which geometry a deformer
// acts on and which node a cluster follows go into the connections, not here.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozclustermatriceswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

// Sixteen values, row after row (row 3 holds the translation).
void Zoz6DeformersWriteMatrix(ZozIO& io, const char* name, const ZozAMatrix& matrix)
{
    // The matrix converts to a pointer to its sixteen values, which are read in storage order.
    const double* values = matrix;
    io.FieldWriteBegin(name);
    for (int i = 0; i < 16; ++i)
        io.FieldWriteD(values[i]);
    io.FieldWriteEnd();
}

void Zoz6DeformersWriteCluster(ZozIO& io, ZozCluster& cluster)
{
    const ZozCluster::ELinkMode mode = cluster.GetLinkMode();
    // Only these two modes have a word written; for another mode the field is left out and the
    // word table is not indexed.
    if (mode == ZozCluster::eAdditive || mode == ZozCluster::eTotalOne)
        io.FieldWriteS("Mode", ZozCluster::sLinkModeWords[mode]);
    io.FieldWriteBegin("UserData");
    io.FieldWriteS(cluster.GetUserDataID());
    io.FieldWriteS(cluster.GetUserData());
    io.FieldWriteEnd();
    // Indexes and weights are parallel lists: weight i belongs to control point indices[i]. Both
    // records use the same count, and a cluster without points still writes both, empty.
    const int count = cluster.GetControlPointIndicesCount();
    const int* indices = cluster.GetControlPointIndices();
    const double* weights = cluster.GetControlPointWeights();
    io.FieldWriteBegin("Indexes");
    for (int i = 0; i < count; ++i)
        io.FieldWriteI(indices[i]);
    io.FieldWriteEnd();
    io.FieldWriteBegin("Weights");
    for (int i = 0; i < count; ++i)
        io.FieldWriteD(weights[i]);
    io.FieldWriteEnd();
    // True only if the reference property is valid and has at least one node connected; the
    // validity test must come first.
    const bool associate = cluster.SrcModelReference.IsValid() &&
                           cluster.SrcModelReference.GetSrcObject(ZozCriteria::ObjectType(ZozNode::ClassId), 0);
    // The shared writer gets the matrix function above as a callback, so matrices take this
    // format's sixteen-value form.
    ZozWriteClusterMatrices(io, cluster, {&Zoz6DeformersWriteMatrix, associate, false});
}

} // namespace

// Skins add their accuracy and clusters their full data; other deformers consist of version,
// properties and flags alone.
bool ZozWriterZoz6::WriteDeformerBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    WriteObjectPropertiesAndFlags(&object);
    if (object.GetClassId().Is(ZozSkin::ClassId))
        mStream->FieldWriteD(ZozSkin::sDeformAccuracyWord, static_cast<ZozSkin&>(object).GetDeformAccuracy());
    else if (object.GetClassId().Is(ZozCluster::ClassId))
        Zoz6DeformersWriteCluster(*mStream, static_cast<ZozCluster&>(object));
    return true;
}

// A cache has no fields of its own here, so the result of the property writer is the result of the
// record.
bool ZozWriterZoz6::WriteCacheBody(ZozObject& object)
{
    mStream->FieldWriteI("Version", 100);
    return WriteObjectPropertiesAndFlags(&object);
}

} // namespace zudavi
