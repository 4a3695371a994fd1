/*
 * Writes a blend shape target as a "Shape" record whose block stays open between
 * ZozBeginShapeRecord and ZozEndShapeRecord, and supplies the point test and offsets that its runs
 * are filled from.
 */
#include "zudavi/fileio/zozshaperecordwriter.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozvector4.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi {

bool ZozShapePointMoved(const ZozVector4& a, const ZozVector4& b)
{
    return !(a.mData[0] == b.mData[0]) || !(a.mData[1] == b.mData[1]) || !(a.mData[2] == b.mData[2]);
}

void ZozShapeOffset(const ZozAMatrix& pivot, bool identity, const ZozVector4& a, const ZozVector4& b, double* out)
{
    if (identity) {
        for (int c = 0; c < 3; ++c)
            out[c] = a.mData[c] - b.mData[c];
        return;
    }
    // Both points go through the pivot before the subtraction, so its translation cancels: with a
    // shift of 5 in x, points at 2 and 1 give 7 - 6 = 1.
    const ZozVector4 ta = pivot.MultT(a);
    const ZozVector4 tb = pivot.MultT(b);
    for (int c = 0; c < 3; ++c)
        out[c] = ta.mData[c] - tb.mData[c];
}

void ZozBeginShapeRecord(ZozIO& io, const ZozString& name, int count, const int* indices, const double* offsets)
{
    io.FieldWriteBegin("Shape");
    io.FieldWriteS(name);
    io.FieldWriteBlockBegin();
    io.FieldWriteBegin("Indexes");
    io.FieldWriteRunI(count, indices);
    io.FieldWriteEnd();
    io.FieldWriteBegin("Vertices");
    // The count is in points: 2 points take 2 indices and 6 doubles.
    io.FieldWriteRunD(count, offsets, 3);
    io.FieldWriteEnd();
}

void ZozEndShapeRecord(ZozIO& io)
{
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

void ZozWriteShapeNormals(ZozIO& io, int count, const double* normals)
{
    io.FieldWriteBegin("Normals");
    io.FieldWriteRunD(count, normals, 3);
    io.FieldWriteEnd();
}

} // namespace zudavi
