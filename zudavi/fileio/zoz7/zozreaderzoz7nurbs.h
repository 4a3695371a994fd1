#pragma once
// The control-point geometry bodies of a ZOZ 7 read besides meshes: NURBS, NURBS surfaces, patches, NURBS
// curves, trimmed surfaces and lines. Each reads the entered "Geometry" block; false refuses the object (the
// object section destroys it). Every count the file gives is checked against what its arrays hold before it
// sizes anything.

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozNurbs;
class ZozNurbsSurface;
class ZozPatch;
class ZozNurbsCurve;
class ZozTrimNurbsSurface;
class ZozLine;

bool ReadNurb(ZozReaderZoz7_Impl& reader, ZozNurbs& nurbs);
bool ReadNurbsSurface(ZozReaderZoz7_Impl& reader, ZozNurbsSurface& surface);
// Never refuses by itself: surplus point values are ignored, missing points are (0, 0, 0, 1).
bool ReadPatch(ZozReaderZoz7_Impl& reader, ZozPatch& patch);
bool ReadNurbsCurve(ZozReaderZoz7_Impl& reader, ZozNurbsCurve& curve);
// False without "FlipNormals".
bool ReadTrimNurbsSurface(ZozReaderZoz7_Impl& reader, ZozTrimNurbsSurface& surface);
bool ReadLine(ZozReaderZoz7_Impl& reader, ZozLine& line);

} // namespace zudavi
