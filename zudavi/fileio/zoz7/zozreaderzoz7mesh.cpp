// The body of a "Geometry"/"Mesh" record of a ZOZ 7 read: the subdivision settings, the control points, the
// polygons and the edges, then the layer elements. The arrays go straight from the record stream's buffer into
// the mesh's own storage; the corners may arrive from a worker, their polygons made once they are in.

#include <cstring>

#include "zudavi/base/zozstatus.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7deformers.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7impl.h"
#include "zudavi/fileio/zoz7/zozreaderzoz7shapes.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziolayerelements.h"
#include "zudavi/fileio/zozioproperties.h"
#include "zudavi/fileio/zozlegacylinks.h"
#include "zudavi/fileio/zozmeshrecords.h"
#include "zudavi/geometry/zozlayer.h"
#include "zudavi/geometry/zozmesh.h"

namespace zudavi {

bool ZozReaderZoz7_Impl::ReadMesh(ZozMesh& mesh)
{
    mIO->FieldReadI("GeometryVersion", 0);
    ProgressStep(mesh.GetName());
    ZozIOReadProperties(RecordContext(), mesh);
    ReadMeshSmoothness(mesh);
    ReadMeshVertices(mesh);
    if (!ReadMeshPolygonIndex(mesh))
        return false;
    ReadMeshEdges(mesh);
    ZozIOReadLayerElements(RecordContext(), mesh);
    // Corners still arriving from a worker have their polygons made here, while the elements' arrays may still
    // be inflating: what follows reads the mesh whole.
    mIO->SettleJoinTasks(static_cast<const ZozGeometryBase*>(&mesh));
    ReadGeometryLinks(*this, mesh);
    ReadGeometryShapes(*this, mesh);
    return true;
}

bool ZozReaderZoz7_Impl::ReadMeshSmoothness(ZozMesh& mesh)
{
    return ZozReadMeshSmoothnessRecords(*mIO, mesh);
}

bool ZozReaderZoz7_Impl::ReadMeshVertices(ZozMesh& mesh)
{
    return ZozReadMeshVertexRecord(*mIO, mesh, ZozIOValueForm::eArray);
}

bool ZozReaderZoz7_Impl::ReadMeshPolygonIndex(ZozMesh& mesh)
{
    return ZozReadMeshPolygonRecord(*mIO, mStatus, mesh, ZozIOValueForm::eArray);
}

bool ZozReaderZoz7_Impl::ReadMeshEdges(ZozMesh& mesh)
{
    return ZozReadMeshEdgeRecord(*mIO, mStatus, mesh, ZozIOValueForm::eArray);
}

} // namespace zudavi
