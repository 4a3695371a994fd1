/*
 * Serves a byte buffer as a stream: the constructor settles where the bytes live, and a cursor
 * over them does the reading. Reads, views and position calls work only between Open and Close;
 * otherwise they return nothing or 0. Open rewinds and Close keeps the bytes, so one stream can be
 * read several times. The cursor accepts positions outside the bytes, and the bounds are checked
 * when bytes are asked for.
 */
#include "host_api/zozmemorystream.h"

#include <climits>
#include <cstring>

#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/objects/zozmanager.h"

namespace {

char* MemoryStreamCopy(const char* bytes, long size)
{
    if (!bytes || size <= 0)
        return nullptr;
    char* copy = new char[size_t(size)];
    std::memcpy(copy, bytes, size_t(size));
    return copy;
}

long MemoryStreamSaturatedSum(long base, long long offset)
{
    long result = 0;
    if (!__builtin_add_overflow(base, offset, &result))
        return result;
    // An overflow can only go the way the offset points, so its sign picks the limit: LONG_MAX
    // plus 1 gives LONG_MAX.
    return offset < 0 ? LONG_MIN : LONG_MAX;
}

} // namespace

ByteStream::ByteStream(const char* data, long size) : _data(data), _size(data && size > 0 ? size : 0) {}

int ByteStream::Read(void* buffer, int count)
{
    if (count <= 0 || _position < 0 || _position >= _size)
        return 0;
    long left = _size - _position;
    // left is narrowed to int only when it is below count, so it fits: with 10 bytes, position 8
    // and count 4, 2 bytes are copied.
    int copied = left < count ? int(left) : count;
    std::memcpy(buffer, _data + _position, size_t(copied));
    _position += copied;
    return copied;
}

const char* ByteStream::Rest(long& size) const
{
    if (_position < 0 || _position >= _size) {
        size = 0;
        return nullptr;
    }
    size = _size - _position;
    return _data + _position;
}

// Members are initialised in declaration order, so _length and _copy must stay declared before
// _cursor, which takes them.
ZozMemoryStream::ZozMemoryStream(zudavi::ZozManager* manager, const char* bytes, int length)
    : _length(length > 0 && bytes ? length : 0), _copy(MemoryStreamCopy(bytes, length)), _cursor(_copy, _length)
{
    _data = _copy;
    zudavi::ZozIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    _readerId = registry ? registry->FindReaderIDByDescription("ZOZ (*.zoz)") : -1;
}

ZozMemoryStream::ZozMemoryStream(zudavi::ZozManager* manager, const char* bytes, int length, EReadInPlace)
    : _length(length > 0 && bytes ? length : 0), _data(_length ? bytes : nullptr), _cursor(_data, _length)
{
    zudavi::ZozIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    _readerId = registry ? registry->FindReaderIDByDescription("ZOZ (*.zoz)") : -1;
}

ZozMemoryStream::~ZozMemoryStream()
{
    Close();
    // Null for a stream that reads in place, and deleting null does nothing, so the caller's bytes
    // are left alone.
    delete[] _copy;
}

zudavi::ZozStream::EState ZozMemoryStream::GetState()
{
    // A zero-length copy is still a copy: the stream opens and reads nothing.
    return eOpen;
}

bool ZozMemoryStream::Open(void*)
{
    _cursor.SetPosition(0);
    _open = true;
    return true;
}

bool ZozMemoryStream::Close()
{
    _open = false;
    return true;
}

int ZozMemoryStream::Write(const void*, int)
{
    return 0;
}

int ZozMemoryStream::Read(void* buffer, int size) const
{
    return _open ? _cursor.Read(buffer, size) : 0;
}

char* ZozMemoryStream::ReadString(char* buffer, int maxSize, bool stopAtFirstWhiteSpace)
{
    if (stopAtFirstWhiteSpace || !buffer || maxSize < 2)
        return ZozStream::ReadString(buffer, maxSize, stopAtFirstWhiteSpace);
    long rest = 0;
    const char* from = _open ? _cursor.Rest(rest) : nullptr;
    if (!from)
        return nullptr;
    // Up to the first line feed or carriage return, which is kept, or up to the room.
    size_t run = size_t(rest) < size_t(maxSize - 1) ? size_t(rest) : size_t(maxSize - 1);
    const void* feed = std::memchr(from, '\n', run);
    if (feed)
        run = size_t(static_cast<const char*>(feed) - from) + 1;
    // Only the bytes before the line feed are searched, so the earlier of the two ends the line:
    // "ab\r\n" gives "ab\r", and the next call gives "\n".
    if (const void* ret = std::memchr(from, '\r', feed ? run - 1 : run))
        run = size_t(static_cast<const char*>(ret) - from) + 1;
    std::memcpy(buffer, from, run);
    buffer[run] = 0;
    _cursor.Skip(long(run));
    return buffer;
}

const char* ZozMemoryStream::GetReadView(long long& size) const
{
    size = _open && _data ? _length : 0;
    return size ? _data : nullptr;
}

void ZozMemoryStream::Seek(const long long& offset, const zudavi::ZozFile::ESeekPos& origin)
{
    if (!_open)
        return;
    switch (int(origin)) {
    case 0:
        _cursor.SetPosition(long(offset));
        break;
    case 1:
        _cursor.SetPosition(MemoryStreamSaturatedSum(_cursor.GetPosition(), offset));
        break;
    case 2:
        // Counted from the end, so a negative offset lands inside: size 100 and offset -10 give
        // position 90.
        _cursor.SetPosition(MemoryStreamSaturatedSum(_cursor.Size(), offset));
        break;
    default:
        break;
    }
}

long ZozMemoryStream::GetPosition() const
{
    return _open ? _cursor.GetPosition() : 0;
}

void ZozMemoryStream::SetPosition(long position)
{
    if (_open)
        _cursor.SetPosition(position);
}
