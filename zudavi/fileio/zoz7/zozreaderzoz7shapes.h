#pragma once
// Blend-shape targets of a ZOZ 7 read: the "Geometry"/"Shape" object records (legacy and extended bodies), the
// "Shape" records that "ZOZ201100" files keep inside their base geometry's record, and the expansion of a
// shape's sparse attribute differences into full attributes once the base geometry is known.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozShape;
class ZozGeometry;

// The body of a shape object record; false refuses the shape (the object section destroys it).
bool ReadShape(ZozReaderZoz7_Impl& reader, ZozShape& shape);
// The two halves of ReadShape after its "Version" test.
bool ReadLegacyShape(ZozReaderZoz7_Impl& reader, ZozShape& shape);
bool ReadExtendedShape(ZozReaderZoz7_Impl& reader, ZozShape& shape);
// "Indexes" and "Vertices"; false when there are more vertices than indices.
bool ReadShapeControlPoints(ZozReaderZoz7_Impl& reader, ZozShape& shape);
// "Normals" of a legacy body; false without them (while normals are read at all).
bool ReadLegacyShapeAttributes(ZozReaderZoz7_Impl& reader, ZozShape& shape);

// The nested "Shape" records of the entered geometry block: one blend shape with a channel per record.
bool ReadGeometryShapes(ZozReaderZoz7_Impl& reader, ZozGeometry& geometry);
// One nested "Shape" record, entered; its indices are checked against the base's control points.
bool ReadShapeOld(ZozReaderZoz7_Impl& reader, ZozShape& shape, ZozGeometry& base);

// The extended attributes (normals, binormals, tangents, vertex colours, UVs) of a rebuilt shape, from their
// sparse form and the base mesh. Elements not in that form, or whose index count does not fit the base, are
// left as read (refused and emptied, code 3, under strict checking); an index that names no stored value leaves
// its item at the base value and is reported (code 4).
void RebuildTargetShapeAttributes(ZozReaderZoz7_Impl& reader, const ZozGeometry& base, ZozShape& shape);

} // namespace zudavi
