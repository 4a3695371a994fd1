#include "zudavi/fileio/zozthumbnailrecordread.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

ZozThumbnail* ZozReadThumbnailRecord(ZozIO& io, ZozManager& manager,
                                     const std::function<bool(ZozThumbnail* thumbnail)>& readBody)
{
    if (!io.FieldReadBegin("Thumbnail"))
        return nullptr;
    if (!io.FieldReadBlockBegin()) {
        io.FieldReadEnd();
        return nullptr;
    }
    ZozOwnedDestroyable<ZozThumbnail> thumbnail(ZozThumbnail::Create(&manager, ""));
    const bool keep = readBody(thumbnail.get());
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return keep ? thumbnail.release() : nullptr;
}

} // namespace zudavi
