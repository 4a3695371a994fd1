/*
 * Writes a cluster's matrices as named records through the form's function, with the cluster's and
 * the associate model's transforms expressed relative to the link.
 */
#include "zudavi/fileio/zozclustermatriceswriter.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/geometry/zozcluster.h"

namespace zudavi {

void ZozWriteClusterMatrices(ZozIO& io, ZozCluster& cluster, const ZozClusterMatrixForm& form)
{
    ZozAMatrix transform, link;
    cluster.GetTransformMatrix(transform);
    cluster.GetTransformLinkMatrix(link);
    const ZozAMatrix inverseLink = link.Inverse();
    // With pure translations, a transform at 7 and a link at 5 along one axis give 2. The link
    // follows unchanged, so a reader can multiply by it to recover the 7.
    form.mWriteMatrix(io, "Transform", inverseLink * transform);
    form.mWriteMatrix(io, "TransformLink", link);
    if (form.mAssociate) {
        ZozAMatrix associate;
        cluster.GetTransformAssociateModelMatrix(associate);
        io.FieldWriteBegin("AssociateModel");
        if (form.mAssociateNamed)
            io.FieldWriteS(cluster.GetAssociateModelName());
        io.FieldWriteBlockBegin();
        form.mWriteMatrix(io, "Transform", inverseLink * associate);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
    }
    if (cluster.IsTransformParentSet()) {
        ZozAMatrix parent;
        form.mWriteMatrix(io, "TransformParent", cluster.GetTransformParentMatrix(parent));
    }
}

} // namespace zudavi
