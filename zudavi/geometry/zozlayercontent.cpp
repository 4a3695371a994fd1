/*
 * Moves raw bytes through a stream whose transfer counts are ints and measures how many bytes
 * remain.
 */
#include "zudavi/geometry/zozlayercontent.h"

#include <climits>

namespace zudavi {

namespace {

// 2^30 fits a 32-bit int, so the casts below cannot overflow.
constexpr size_t kPiece = size_t(1) << 30;

} // namespace

bool ZozLayerContentWrite(ZozStream& stream, const void* data, size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    // A size of 2.5 * 2^30 goes out as two full pieces and a half one. Pieces written before a
    // failure stay in the stream, and size 0 succeeds without touching it.
    while (size > 0) {
        int piece = int(size < kPiece ? size : kPiece);
        if (stream.Write(bytes, piece) != piece)
            return false;
        bytes += piece;
        size -= size_t(piece);
    }
    return true;
}

bool ZozLayerContentRead(const ZozStream& stream, void* data, size_t size)
{
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        int piece = int(size < kPiece ? size : kPiece);
        if (stream.Read(bytes, piece) != piece)
            return false;
        bytes += piece;
        size -= size_t(piece);
    }
    return true;
}

uint64_t ZozLayerContentBytesLeft(const ZozStream& stream)
{
    long position = stream.GetPosition();
    if (position < 0)
        return 0;
    // Finding the end moves the position; it is put back before anything is read.
    ZozStream& seekable = const_cast<ZozStream&>(stream);
    seekable.Seek(0, ZozFile::eEnd);
    long end = stream.GetPosition();
    seekable.Seek(position, ZozFile::eBegin);
    // Position 40 and end 100 give 60; a position at or past the end gives 0 instead of wrapping
    // round.
    return end > position ? uint64_t(end - position) : 0;
}

} // namespace zudavi
