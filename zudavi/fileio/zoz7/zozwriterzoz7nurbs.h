#pragma once
// The bodies of the control-point geometry records of a ZOZ 7 write besides meshes: NURBS, patches, NURBS
// curves, trimmed surfaces, boundaries, NURBS surfaces and lines. Each writes after the attribute's property
// block, into the open "Geometry" block.

namespace zudavi {

class ZozWriterZoz7_Impl;
class ZozNodeAttribute;
class ZozNurbs;
class ZozNurbsSurface;
class ZozPatch;
class ZozNurbsCurve;
class ZozTrimNurbsSurface;
class ZozBoundary;
class ZozLine;

// The body of an attribute of type 5, 6, 13, 14, 15, 16 or 21; false for any other type, and where the kind's
// writer answers false.
bool WriteCurvedGeometryBody(ZozWriterZoz7_Impl& writer, ZozNodeAttribute& attribute);

// True also when nothing was written (no control points).
bool WriteNurb(ZozWriterZoz7_Impl& writer, ZozNurbs& nurbs);
bool WriteNurbsSurface(ZozWriterZoz7_Impl& writer, ZozNurbsSurface& surface);
bool WritePatch(ZozWriterZoz7_Impl& writer, ZozPatch& patch);
bool WriteNurbsCurve(ZozWriterZoz7_Impl& writer, ZozNurbsCurve& curve);
bool WriteLine(ZozWriterZoz7_Impl& writer, ZozLine& line);
// False, with nothing written, without a connected NURBS surface whose region 0 starts with a boundary that
// has a curve.
bool WriteTrimNurbsSurface(ZozWriterZoz7_Impl& writer, ZozTrimNurbsSurface& surface);
// False, with nothing written, for a boundary without curves.
bool WriteBoundary(ZozWriterZoz7_Impl& writer, ZozBoundary& boundary);

// A patch type's word; null outside 0 to 4.
const char* Zoz7PatchWord(int type);

} // namespace zudavi
