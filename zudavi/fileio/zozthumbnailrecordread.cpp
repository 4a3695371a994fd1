/*
 * Reads a thumbnail in two parts: the record's frame, whose body is left to a callback, and the
 * picture's bytes, bounded by the size the thumbnail reports.
 */
#include "zudavi/fileio/zozthumbnailrecordread.h"

#include <cstring>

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
    // Called with a null thumbnail too, so the callback has to check its argument.
    const bool keep = readBody(thumbnail.get());
    io.FieldReadBlockEnd();
    io.FieldReadEnd();
    return keep ? thumbnail.release() : nullptr;
}

void ZozReadThumbnailImageValues(ZozIO& io, ZozThumbnail& thumbnail)
{
    unsigned char* image = thumbnail.GetThumbnailImage();
    const unsigned long bytes = image ? thumbnail.GetSizeInBytes() : 0;
    unsigned long filled = 0;
    if (bytes > 0 && io.FieldReadBegin("ImageData")) {
        // For a picture of 16 bytes, a record of 4 values stops the loop at 4 and the other 12 are
        // zeroed below; of 20 values the last 4 stay unread.
        for (; filled < bytes && io.FieldReadGetRemain() > 0; ++filled)
            image[filled] = (unsigned char)(io.FieldReadI() & 0xff);
        io.FieldReadEnd();
    }
    // Without a picture both numbers are 0, so memset never sees the null image.
    if (filled < bytes)
        std::memset(image + filled, 0, bytes - filled);
}

} // namespace zudavi
