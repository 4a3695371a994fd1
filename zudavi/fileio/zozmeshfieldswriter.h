#pragma once
// What the ZOZ 6 and ZOZ 7 mesh writers (and, for the corners, the ZOZ 5 one) write alike of a mesh: its
// subdivision settings, and its polygon corners as files hold them, the last corner of each polygon
// complemented so that a reader finds the ends by their sign.

#include <vector>

namespace zudavi {

class ZozIO;
class ZozMesh;

// "Smoothness" and the subdivision fields after it, for a mesh smoother than 1; nothing otherwise.
void ZozWriteMeshSmoothnessFields(ZozIO& io, const ZozMesh& mesh);

// The corners with each polygon's end marked; empty for a mesh without polygons or corners. Each end is marked
// from the mesh's own corners, so that an empty polygon neither undoes its neighbour's mark nor stops the
// marking of the polygons after it.
std::vector<int> ZozPolygonVerticesWithEnds(const ZozMesh& mesh);

// "PolygonVertexIndex" with the marked corners as one run of values; nothing for an empty mesh.
void ZozWritePolygonVertexRun(ZozIO& io, const ZozMesh& mesh);

} // namespace zudavi
