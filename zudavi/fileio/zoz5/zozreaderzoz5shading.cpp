// Materials, textures, videos, media, gobos, characters and constraints. Until their reader lands, each object
// is made, named, added and mapped without its fields, and the scene-wide steps are skipped.

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"

namespace zudavi {

bool ZozReaderZoz5::ReadSurfaceMaterial(ZozSurfacePhong& /*material*/)
{
    return true;
}

bool ZozReaderZoz5::ReadTexture(ZozFileTexture& /*texture*/)
{
    return true;
}

bool ZozReaderZoz5::ReadVideo(ZozVideo& /*video*/)
{
    return true;
}

void ZozReaderZoz5::RemoveDuplicateTextures(ZozScene& /*scene*/) {}

void ZozReaderZoz5::RemoveDuplicateMaterials(ZozScene& /*scene*/) {}

bool ZozReaderZoz5::ReadMedia(ZozScene& /*scene*/, const ZozString& /*folder*/)
{
    return true;
}

bool ZozReaderZoz5::ReadGoboSection(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCharacter(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCharacter(ZozCharacter& /*character*/, int& /*inputType*/, int& /*inputIndex*/)
{
    return true;
}

bool ZozReaderZoz5::ReadConstraint(ZozConstraint& /*constraint*/)
{
    return true;
}

} // namespace zudavi
