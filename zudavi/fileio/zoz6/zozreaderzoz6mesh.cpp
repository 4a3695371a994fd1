// The mesh records of a ZOZ 6 geometry block and its layer elements. ZOZ 6 keeps every list as one record of
// scalar values: they are read as runs straight into the mesh's and the elements' own storage, with the same
// checks the array-holding generations make.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozmeshrecords.h"
#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

bool ZozReaderZoz6_Impl::ReadMesh(ZozMesh& mesh)
{
    mIO->FieldReadI("GeometryVersion", 0);
    ReadMeshSmoothness(mesh);
    ReadMeshVertices(mesh);
    if (!ReadMeshPolygonIndex(mesh))
        return false;
    ReadMeshEdges(mesh);
    ReadLayerElements(mesh);
    ReadGeometryLinks(mesh);
    ReadGeometryShapes(mesh);
    return true;
}

bool ZozReaderZoz6_Impl::ReadMeshSmoothness(ZozMesh& mesh)
{
    return ZozReadMeshSmoothnessRecords(*mIO, mesh);
}

bool ZozReaderZoz6_Impl::ReadMeshVertices(ZozMesh& mesh)
{
    return ZozReadMeshVertexRecord(*mIO, mesh, ZozIOValueForm::eList);
}

bool ZozReaderZoz6_Impl::ReadMeshPolygonIndex(ZozMesh& mesh)
{
    return ZozReadMeshPolygonRecord(*mIO, mStatus, mesh, ZozIOValueForm::eList);
}

bool ZozReaderZoz6_Impl::ReadMeshEdges(ZozMesh& mesh)
{
    return ZozReadMeshEdgeRecord(*mIO, mStatus, mesh, ZozIOValueForm::eList);
}

bool ZozReaderZoz6_Impl::ReadLayerElements(ZozGeometry& geometry)
{
    ZozIOReadContext context = RecordContext();
    context.mValueLists = true;
    return ZozIOReadLayerElements(context, geometry);
}

} // namespace zudavi
