#pragma once
// Fixed test geometry built straight on the engine: a square pyramid, a textured cube, the builder's sample mesh
// with its three UV sets, and the five sample materials.

#include "zudavi/base/zozvectortemplate.h"

namespace zudavi {
class ZozMesh;
class ZozNode;
class ZozScene;
} // namespace zudavi

// Apex at height, base of side baseWidth centred on the origin; the node is already a child of the root.
zudavi::ZozNode* CreatePyramid(zudavi::ZozScene* scene, const char* name, double baseWidth, double height);
// A cube of side 10 standing on y = 0 with normals, a material element and "UVSet1"; the node has no parent.
zudavi::ZozNode* CreateCube(zudavi::ZozScene* scene, const char* name, const zudavi::ZozDouble3& translation);
// Five Phongs "material0" to "material4" on the first node that uses the mesh, when there is one.
void CreateMaterials(zudavi::ZozScene* scene, zudavi::ZozMesh* mesh);
// 24 points, 6 quads of 4 points each, normals by control point, UV sets "DiffuseUV", "AmbientUV" and
// "EmissiveUV"; the node (no parent) with shading mode 4 and the five sample materials.
zudavi::ZozNode* CreatePyramidWithMaterials(zudavi::ZozScene* scene, const char* name);
