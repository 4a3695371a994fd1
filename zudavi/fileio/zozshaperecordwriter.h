#pragma once
// What the ZOZ 5 and ZOZ 6 writers share of a "Shape" record: which points count as moved, the offsets after
// the pivot, and the record's opening with the indices and vertex offsets as runs. Which points a target lists
// and how its normals are found differ and stay with each writer.

namespace zudavi {

class ZozAMatrix;
class ZozIO;
class ZozString;
class ZozVector4;

// Exact comparison of x, y and z: a NaN on either side counts as moved; w is no position.
bool ZozShapePointMoved(const ZozVector4& a, const ZozVector4& b);

// x, y, z of pivot * a - pivot * b; with identity the pivot is not applied.
void ZozShapeOffset(const ZozAMatrix& pivot, bool identity, const ZozVector4& a, const ZozVector4& b, double* out);

// "Shape" with its name and block, "Indexes" of the count indices and "Vertices" of their x, y, z offsets. The
// caller may add "Normals" and closes the block with ZozEndShapeRecord.
void ZozBeginShapeRecord(ZozIO& io, const ZozString& name, int count, const int* indices, const double* offsets);
void ZozEndShapeRecord(ZozIO& io);

// "Normals" with count x, y, z offsets.
void ZozWriteShapeNormals(ZozIO& io, int count, const double* normals);

} // namespace zudavi
