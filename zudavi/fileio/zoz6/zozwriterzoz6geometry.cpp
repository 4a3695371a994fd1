// Mesh records and the records every geometry of a ZOZ 6 write shares, and the "GeometryWeightedMap" body.
// ZOZ 6 has no array fields: every list is one record of scalar values, written as a run from contiguous
// memory, with only what the file changes (pivot-moved points, marked polygon ends) built in a local copy.

#include <vector>

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozcontrolpointswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zozmeshfieldswriter.h"
#include "zudavi/fileio/zozweightedmapwriter.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozgeometryweightedmap.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"
#include "zudavi/geometry/zozweightedmapping.h"

namespace zudavi {

bool ZozWriterZoz6::WriteMesh(ZozMesh& mesh)
{
    if (mesh.GetControlPointsCount() <= 0)
        return true;
    ZozWriteMeshSmoothnessFields(*mStream, mesh);
    ZozWriteControlPointRun(*mStream, "Vertices", mesh, false);

    ZozWritePolygonVertexRun(*mStream, mesh);
    const int edges = mesh.GetMeshEdgeCount();
    if (edges > 0 && mesh.GetMeshEdgeArray()) {
        mStream->FieldWriteBegin("Edges");
        mStream->FieldWriteRunI(edges, mesh.GetMeshEdgeArray());
        mStream->FieldWriteEnd();
    }
    return WriteGeometry(mesh);
}

bool ZozWriterZoz6::WriteGeometry(ZozGeometry& geometry)
{
    mStream->FieldWriteI("GeometryVersion", 124);
    ZozMultiMap map(20);
    const ZozNodeAttribute::EType type = geometry.GetAttributeType();
    if (type == ZozNodeAttribute::eMesh) {
        WriteZozLayerElementNormals(geometry, map);
        WriteZozLayerElementBinormals(geometry, map);
        WriteZozLayerElementTangents(geometry, map);
        WriteZozLayerElementPolygonGroups(geometry, map);
        WriteZozLayerElementVertexColors(geometry, map);
        WriteZozLayerElementUVs(geometry, map);
        WriteZozLayerElementSmoothing(geometry, map);
        WriteZozLayerElementUserData(geometry, map);
        WriteZozLayerElementVisibility(geometry, map);
        WriteZozLayerElementEdgeCrease(geometry, map);
        WriteZozLayerElementVertexCrease(geometry, map);
        WriteZozLayerElementHole(geometry, map);
    }
    WriteZozLayerElementMaterials(geometry, map);
    WriteZozLayerElementTextures(geometry, map);
    WriteLayers(geometry, map);
    if (type == ZozNodeAttribute::eTrimNurbsSurface)
        return true;
    // Only the first target of each channel: in-between shapes have no place in these files.
    for (int d = 0, deformers = geometry.GetDeformerCount(ZozDeformer::eBlendShape); d < deformers; ++d) {
        auto* blendShape = static_cast<ZozBlendShape*>(geometry.GetDeformer(d, ZozDeformer::eBlendShape));
        for (int c = 0, channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0; c < channels; ++c) {
            ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
            if (ZozShape* shape = channel ? channel->GetTargetShape(0) : nullptr)
                WriteShape(*shape, ZozString(shape->GetName()), geometry);
        }
    }
    return true;
}

bool ZozWriterZoz6::WriteGeometryWeightedMapBody(ZozObject& object)
{
    return WriteGeometryWeightedMap(static_cast<ZozGeometryWeightedMap&>(object));
}

bool ZozWriterZoz6::WriteGeometryWeightedMap(ZozGeometryWeightedMap& map)
{
    ZozWriteWeightedMapFields(*mStream, map);
    return true;
}

} // namespace zudavi
