#pragma once
// The frame of a "Thumbnail" record as every generation reads it; what the block holds and in which order
// differs by generation and is the caller's.

#include <functional>

namespace zudavi {

class ZozIO;
class ZozManager;
class ZozThumbnail;

// When "Thumbnail" is there and its block opens: a new thumbnail (null when none could be made) is handed to
// readBody inside the block, and returned when readBody answers that it is kept; otherwise it is destroyed and
// the answer is null.
ZozThumbnail* ZozReadThumbnailRecord(ZozIO& io, ZozManager& manager,
                                     const std::function<bool(ZozThumbnail* thumbnail)>& readBody);

// "ImageData" as one integer value per byte into the thumbnail's picture, at most the picture; every byte the
// record does not give, or all of them without the record, is zero. Nothing without a picture.
void ZozReadThumbnailImageValues(ZozIO& io, ZozThumbnail& thumbnail);

} // namespace zudavi
