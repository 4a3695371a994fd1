// The media section, gobos, characters, constraints and the material and texture records the geometry writes.
// Until the writer of these records lands, each writes nothing and the media count stays 0.

#include "zudavi/fileio/zoz5/zozwriterzoz5.h"

namespace zudavi {

bool ZozWriterZoz5::WriteMedia(ZozScene& /*scene*/, bool /*embed*/, int& mediaCount)
{
    mediaCount = 0;
    return true;
}

bool ZozWriterZoz5::WriteGoboSection(ZozScene& /*scene*/)
{
    return true;
}

bool ZozWriterZoz5::WriteCharacter(ZozScene& /*scene*/, int /*index*/)
{
    return true;
}

bool ZozWriterZoz5::WriteConstraint(ZozScene& /*scene*/)
{
    return true;
}

bool ZozWriterZoz5::WriteSurfaceMaterial(ZozSurfaceMaterial& /*material*/)
{
    return true;
}

bool ZozWriterZoz5::WriteTexture(ZozFileTexture& /*texture*/)
{
    return true;
}

} // namespace zudavi
