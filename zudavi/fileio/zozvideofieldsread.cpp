/*
 * Copies a video record's mip-map flag and, for newer records, its original-file fields into the
 * video.
 */
#include "zudavi/fileio/zozvideofieldsread.h"

#include "zudavi/fileio/zozio.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

void ZozReadVideoImageFields(ZozIO& io, ZozVideo& video)
{
    video.ImageTextureSetMipMap(io.FieldReadB("UseMipMap", false));
    // A missing "Version" counts as 0; then, as with exactly 100, the video's two original-file
    // values are not touched.
    if (io.FieldReadI("Version", 0) > 100) {
        video.SetOriginalFormat(io.FieldReadB("OriginalFormat", false));
        video.SetOriginalFilename(io.FieldReadS("OriginalFilename", ""));
    }
}

} // namespace zudavi
