// Material, texture, thumbnail, video and layered-texture bodies of ZOZ 6 files. Until their field readers are
// in, a material record makes no object and the others keep their class and property block.

#include "zudavi/fileio/zoz6/zozreaderzoz6impl.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozlayeredtexture.h"
#include "zudavi/geometry/zozsurfacematerial.h"
#include "zudavi/scenegraph/zozthumbnail.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

ZozSurfaceMaterial* ZozReaderZoz6_Impl::ReadSurfaceMaterial(const char* /*name*/, const char* /*subtype*/,
                                                            ZozSurfaceMaterial* /*reference*/)
{
    return nullptr;
}

bool ZozReaderZoz6_Impl::ReadFileTexture(ZozFileTexture& texture)
{
    ReadPropertiesAndFlags(texture);
    return true;
}

bool ZozReaderZoz6_Impl::ReadThumbnail(ZozThumbnail& thumbnail)
{
    ReadPropertiesAndFlags(thumbnail);
    return true;
}

bool ZozReaderZoz6_Impl::ReadVideo(ZozVideo& video)
{
    ReadPropertiesAndFlags(video);
    return true;
}

bool ZozReaderZoz6_Impl::ReadLayeredTexture(ZozLayeredTexture& texture)
{
    ReadPropertiesAndFlags(texture);
    return true;
}

} // namespace zudavi
