// Meshes, NURBS and patches with their layers, shapes, links, materials and textures, and the shape names of
// this generation. Until the writer of these records lands, a geometry node carries its node fields only and
// shape names stay as they are.

#include "zudavi/fileio/zoz5/zozwriterzoz5.h"

namespace zudavi {

bool ZozWriterZoz5::WriteMesh(ZozMesh& /*mesh*/)
{
    return true;
}

bool ZozWriterZoz5::WriteNurb(ZozNurbs& /*nurbs*/)
{
    return true;
}

bool ZozWriterZoz5::WritePatch(ZozPatch& /*patch*/)
{
    return true;
}

void ZozWriterZoz5::ConvertShapeNamesToV5Format(ZozNode* /*node*/) {}

void ZozWriterZoz5::RevertShapeNamesToV6Format(ZozNode* /*node*/) {}

} // namespace zudavi
