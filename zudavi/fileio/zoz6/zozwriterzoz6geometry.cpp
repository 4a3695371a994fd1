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
    if (int(mesh.GetMeshSmoothness()) > 1) {
        mStream->FieldWriteI("Smoothness", int(mesh.GetMeshSmoothness()));
        mStream->FieldWriteI("PreviewDivisionLevels", mesh.GetMeshPreviewDivisionLevels());
        mStream->FieldWriteI("RenderDivisionLevels", mesh.GetMeshRenderDivisionLevels());
        mStream->FieldWriteB("DisplaySubdivisions", mesh.GetDisplaySubdivisions());
        mStream->FieldWriteI("BoundaryRule", int(mesh.GetBoundaryRule()));
        mStream->FieldWriteB("PreserveBorders", mesh.GetPreserveBorders());
        mStream->FieldWriteB("PreserveHardEdges", mesh.GetPreserveHardEdges());
        mStream->FieldWriteB("PropagateEdgeHardness", mesh.GetPropagateEdgeHardness());
    }
    ZozWriteControlPointRun(*mStream, "Vertices", mesh, false);

    const int polygons = mesh.GetPolygonCount();
    const int corners = mesh.GetPolygonVertexCount();
    const int* source = mesh.GetPolygonVertices();
    if (polygons > 0 && corners > 0 && source) {
        // The last corner of each polygon is complemented, so that a reader finds the ends by their sign.
        std::vector<int> stored(source, source + corners);
        for (int p = 1; p < polygons; ++p) {
            const int end = mesh.GetPolygonVertexIndex(p) - 1;
            // From the source, so that an empty polygon does not undo its neighbour's mark.
            if (end >= 0 && end < corners)
                stored[size_t(end)] = ~source[end];
        }
        stored[size_t(corners) - 1] = ~source[corners - 1];
        mStream->FieldWriteBegin("PolygonVertexIndex");
        mStream->FieldWriteRunI(corners, stored.data());
        mStream->FieldWriteEnd();
    }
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
