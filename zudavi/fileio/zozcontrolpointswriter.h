#pragma once
// Control points as the writers put them in a file: moved by the geometry's pivot when it has one.

namespace zudavi {

class ZozAMatrix;
class ZozGeometry;
class ZozIO;
class ZozVector4;

// x, y, z of each point moved by the pivot, and its weight as it is when withWeight (the pivot moves the point,
// not its influence): count * (3 or 4) doubles into out.
void ZozMovePointsByPivot(const ZozVector4* points, int count, const ZozAMatrix& pivot, bool withWeight, double* out);

// The record of the geometry's control points as one run of values; nothing for a geometry without points.
void ZozWriteControlPointRun(ZozIO& io, const char* name, const ZozGeometry& geometry, bool withWeight);

} // namespace zudavi
