// The body of a "Geometry"/"Mesh" record of a ZOZ 7 write after its property block, the control-point records
// every geometry writer shares, and the common geometry tail. Arrays go out of the mesh's own storage in one
// call each; only the polygon ends are marked in a copy.

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmultimap.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7impl.h"
#include "zudavi/fileio/zozcontrolpointswriter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zoziorecordcontext.h"
#include "zudavi/fileio/zozmeshfieldswriter.h"
#include "zudavi/geometry/zozblendshape.h"
#include "zudavi/geometry/zozblendshapechannel.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/geometry/zozshape.h"

namespace zudavi {

// Writes what follows a mesh's properties: smoothness, points, polygon vertices, edges and then
// the shared geometry tail, in that order. Points go through WriteControlPoints, which applies the
// pivot when there is one. WriteGeometry also accepts geometry that is not a mesh; it writes the
// layer elements before the layers, handing one map through all those calls. Arrays that would be
// empty are left out together with their field.
bool ZozWriterZoz7_Impl::WriteMesh(ZozMesh& mesh)
{
    // A mesh without points has nothing but its property block.
    if (mesh.GetControlPointsCount() <= 0)
        return true;
    WriteMeshSmoothness(mesh);
    WriteMeshVertices(mesh);
    WriteMeshPolyVertexIndex(mesh);
    WriteMeshEdges(mesh);
    WriteGeometry(mesh);
    return true;
}

bool ZozWriterZoz7_Impl::WriteMeshSmoothness(ZozMesh& mesh)
{
    ZozWriteMeshSmoothnessFields(*mIO, mesh);
    return true;
}

bool ZozWriterZoz7_Impl::WriteMeshVertices(ZozMesh& mesh)
{
    ZozAMatrix pivot;
    mesh.GetPivot(pivot);
    // The weight is left out, so three values are written for each point.
    WriteControlPoints("Vertices", mesh.GetControlPointsCount(), mesh.GetControlPoints(), pivot, false);
    return true;
}

bool ZozWriterZoz7_Impl::WriteMeshPolyVertexIndex(ZozMesh& mesh)
{
    // The vector owns the marked copy and must live until the array is written. A mesh without
    // polygon vertices gets no field at all.
    const std::vector<int> stored = ZozPolygonVerticesWithEnds(mesh);
    if (stored.empty())
        return true;
    mIO->FieldWriteBegin("PolygonVertexIndex");
    ZozIOWriteValueArray(*mIO, int(stored.size()), stored.data());
    mIO->FieldWriteEnd();
    return true;
}

bool ZozWriterZoz7_Impl::WriteMeshEdges(ZozMesh& mesh)
{
    const int edges = mesh.GetMeshEdgeCount();
    if (edges <= 0)
        return true;
    mIO->FieldWriteBegin("Edges");
    ZozIOWriteValueArray(*mIO, edges, mesh.GetMeshEdgeArray());
    mIO->FieldWriteEnd();
    return true;
}

void ZozWriterZoz7_Impl::WriteControlPoints(const char* name, int count, const ZozVector4* points,
                                            const ZozAMatrix& pivot, bool withWeight)
{
    // Returns before the field is begun, so no empty field is left. The test also protects the
    // access to points[0] below.
    if (count <= 0 || !points)
        return;
    // Eight points give 24 doubles without weights and 32 with them.
    const int width = withWeight ? 4 : 3;
    mIO->FieldWriteBegin(name);
    // A default matrix means there is no pivot to apply, and the points need no copy. The stride
    // lets the writer step over the fourth double when the width is three.
    if (pivot == ZozAMatrix()) {
        // Straight from the points, a stride of four doubles.
        mIO->FieldWriteArrayD(count, points[0].mData, width, int(sizeof(ZozVector4)));
    } else {
        ZozArray<double> values;
        // The moved points are packed, count * width doubles without gaps, which is why the write
        // below passes no stride. `values` must outlive that call.
        values.Resize(count * width);
        double* out = values.GetArray();
        ZozMovePointsByPivot(points, count, pivot, withWeight, out);
        mIO->FieldWriteArrayD(count, out, width);
    }
    mIO->FieldWriteEnd();
}

bool ZozWriterZoz7_Impl::WriteGeometry(ZozGeometry& geometry)
{
    mIO->FieldWriteI("GeometryVersion", 124);
    // The same map goes to each element writer and at last to ZozIOWriteLayers, so the layers must
    // stay after the elements.
    ZozMultiMap map(20);
    const ZozIOWriteContext context{*mIO, ExportVersion()};
    // Other kinds of geometry skip this group and write materials and layers only.
    if (geometry.GetAttributeType() == ZozNodeAttribute::eMesh) {
        ZozIOWriteLayerElementNormals(context, geometry, map);
        ZozIOWriteLayerElementBinormals(context, geometry, map);
        ZozIOWriteLayerElementTangents(context, geometry, map);
        ZozIOWriteLayerElementPolygonGroups(context, geometry, map);
        ZozIOWriteLayerElementVertexColors(context, geometry, map);
        ZozIOWriteLayerElementUVs(context, geometry, map);
        ZozIOWriteLayerElementSmoothing(context, geometry, map);
        ZozIOWriteLayerElementUserData(context, geometry, map);
        ZozIOWriteLayerElementVisibility(context, geometry, map);
        ZozIOWriteLayerElementEdgeCrease(context, geometry, map);
        ZozIOWriteLayerElementVertexCrease(context, geometry, map);
        ZozIOWriteLayerElementHole(context, geometry, map);
    }
    ZozIOWriteLayerElementMaterials(context, geometry, map);
    ZozIOWriteLayers(context, geometry, map);
    // "ZOZ201100" files keep the targets of the geometry's blend shapes inside its record.
    if (ExportVersion() == 201100 && geometry.GetAttributeType() != ZozNodeAttribute::eTrimNurbsSurface) {
        for (int d = 0, deformers = geometry.GetDeformerCount(ZozDeformer::eBlendShape); d < deformers; ++d) {
            auto* blendShape = static_cast<ZozBlendShape*>(geometry.GetDeformer(d, ZozDeformer::eBlendShape));
            // A null blend shape counts as having no channels, and a channel without a shape or
            // base geometry is passed over. Only the target at index 0 of each channel is written.
            for (int c = 0, channels = blendShape ? blendShape->GetBlendShapeChannelCount() : 0; c < channels; ++c) {
                ZozBlendShapeChannel* channel = blendShape->GetBlendShapeChannel(c);
                ZozShape* shape = channel ? channel->GetTargetShape(0) : nullptr;
                ZozGeometry* base = shape ? shape->GetBaseGeometry() : nullptr;
                if (base)
                    WriteLegacyShape(*base, *shape, 201100);
            }
        }
    }
    return true;
}

} // namespace zudavi
