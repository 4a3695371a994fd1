#pragma once
// The mesh records every file generation stores alike: the subdivision settings, "Vertices",
// "PolygonVertexIndex" and "Edges", read from the entered geometry block with the checks that keep the mesh
// safe to index. A generation says how its records hold their values: one array value, or a list of scalars.

namespace zudavi {

class ZozIO;
class ZozIOArrayTarget;
class ZozMesh;
class ZozStatus;

enum class ZozIOValueForm { eArray, eList };

// The values of the entered record into the target, as an array or as the record's scalar values from the
// cursor on; the number of values read.
int ZozIOReadValuesInto(ZozIO& io, ZozIOArrayTarget& target, const double*, ZozIOValueForm form);
int ZozIOReadValuesInto(ZozIO& io, ZozIOArrayTarget& target, const int*, ZozIOValueForm form);

// "Smoothness" and, only with it, the seven subdivision records that follow it. True.
bool ZozReadMeshSmoothnessRecords(ZozIO& io, ZozMesh& mesh);
// "Vertices": value count / 3 control points (trailing values ignored). True.
bool ZozReadMeshVertexRecord(ZozIO& io, ZozMesh& mesh, ZozIOValueForm form);
// "PolygonVertexIndex": the corners, each polygon ended by a complemented corner; an open last polygon stays
// open. A corner naming a point outside the mesh refuses the whole list in every mode (code 4), false. In an
// array batch the corners may arrive from a worker: their check and the polygons then wait for the join, which
// ZozIO::SettleJoinTasks with the mesh (as ZozGeometryBase) brings forward; a failed check fails the batch.
bool ZozReadMeshPolygonRecord(ZozIO& io, ZozStatus& status, ZozMesh& mesh, ZozIOValueForm form);
// "Edges": one polygon-vertex index per edge; a value outside the corners is not kept (its entry stays 0) and
// makes the answer false, with code 4.
bool ZozReadMeshEdgeRecord(ZozIO& io, ZozStatus& status, ZozMesh& mesh, ZozIOValueForm form);

} // namespace zudavi
