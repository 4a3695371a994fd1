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
    return offset < 0 ? LONG_MIN : LONG_MAX;
}

} // namespace

ByteStream::ByteStream(const char* data, long size) : _data(MemoryStreamCopy(data, size)), _size(_data ? size : 0) {}

ByteStream::~ByteStream()
{
    delete[] _data;
}

int ByteStream::Read(void* buffer, int count)
{
    if (count <= 0 || _position < 0 || _position >= _size)
        return 0;
    long left = _size - _position;
    int copied = left < count ? int(left) : count;
    std::memcpy(buffer, _data + _position, size_t(copied));
    _position += copied;
    return copied;
}

ZozMemoryStream::ZozMemoryStream(zudavi::ZozManager* manager, const char* bytes, int length)
    : _length(length > 0 && bytes ? length : 0), _data(MemoryStreamCopy(bytes, length))
{
    zudavi::ZozIOPluginRegistry* registry = manager ? manager->GetIOPluginRegistry() : nullptr;
    _readerId = registry ? registry->FindReaderIDByDescription("ZOZ (*.zoz)") : -1;
}

ZozMemoryStream::~ZozMemoryStream()
{
    Close();
    delete[] _data;
}

zudavi::ZozStream::EState ZozMemoryStream::GetState()
{
    // A zero-length copy is still a copy: the stream opens and reads nothing.
    return eOpen;
}

bool ZozMemoryStream::Open(void*)
{
    ByteStream* cursor = new ByteStream(_data, _length);
    delete _cursor;
    _cursor = cursor;
    return true;
}

bool ZozMemoryStream::Close()
{
    delete _cursor;
    _cursor = nullptr;
    return true;
}

int ZozMemoryStream::Write(const void*, int)
{
    return 0;
}

int ZozMemoryStream::Read(void* buffer, int size) const
{
    return _cursor ? _cursor->Read(buffer, size) : 0;
}

void ZozMemoryStream::Seek(const long long& offset, const zudavi::ZozFile::ESeekPos& origin)
{
    if (!_cursor)
        return;
    switch (int(origin)) {
    case 0:
        _cursor->SetPosition(long(offset));
        break;
    case 1:
        _cursor->SetPosition(MemoryStreamSaturatedSum(_cursor->GetPosition(), offset));
        break;
    case 2:
        _cursor->SetPosition(MemoryStreamSaturatedSum(_cursor->Size(), offset));
        break;
    default:
        break;
    }
}

long ZozMemoryStream::GetPosition() const
{
    return _cursor ? _cursor->GetPosition() : 0;
}

void ZozMemoryStream::SetPosition(long position)
{
    if (_cursor)
        _cursor->SetPosition(position);
}
