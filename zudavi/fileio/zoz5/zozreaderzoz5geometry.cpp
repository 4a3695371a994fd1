// Meshes, NURBS, patches, skins and clusters. Until their reader lands, a geometry record reads as refused (the
// node keeps no attribute) and a skin or cluster object is made, connected and mapped without its fields.

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"

namespace zudavi {

bool ZozReaderZoz5::ReadMesh(ZozMesh& /*mesh*/)
{
    return false;
}

bool ZozReaderZoz5::ReadNurb(ZozNurbs& /*nurbs*/)
{
    return false;
}

bool ZozReaderZoz5::ReadPatch(ZozPatch& /*patch*/)
{
    return false;
}

bool ZozReaderZoz5::ReadSkin(ZozSkin& /*skin*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCluster(ZozCluster& /*cluster*/)
{
    return true;
}

} // namespace zudavi
