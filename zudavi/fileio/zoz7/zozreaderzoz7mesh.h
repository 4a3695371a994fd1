#pragma once
// The ZOZ 7 reader's body reader of "Geometry"/"Mesh" records, for its hook table (zozreaderzoz7bodies.h).

namespace zudavi {

class ZozReaderZoz7_Impl;
class ZozMesh;

// The whole mesh block: its own records, the property block and the layer elements. False when the polygons
// are refused; the object section then destroys the mesh.
bool ZozReadZoz7Mesh(ZozReaderZoz7_Impl& reader, ZozMesh& mesh);

} // namespace zudavi
