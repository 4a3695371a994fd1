// Differential: one stream inflated through zlib's window and through libdeflate's single call, with the same
// room, must get the same answer (the bytes consumed, or the failure) and on success the same output; and the
// packed and strided storage paths must answer as zlib's single inflate over the whole output did before them.
// Input: three bytes of room (little-endian, below 256 KiB), then the stream.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "fuzz/fuzz_quiet.h"
#include "zudavi/fileio/zoziofieldzlib.h"

namespace {

// The buffer consumer's rules, but not the buffer consumer: DecompressBuffer takes zlib's path for it.
class ZlibPathSink : public zudavi::ZozIOFieldZlibConsumer
{
public:
    ZlibPathSink(unsigned char* buffer, int capacity) : mBuffer(buffer), mCapacity(capacity) {}
    int Write(const void* data, int size) override
    {
        if (!data || size < 0)
            return 0;
        const int count = size < mCapacity - mWritten ? size : mCapacity - mWritten;
        if (count > 0) {
            std::memcpy(mBuffer + mWritten, data, size_t(count));
            mWritten += count;
        }
        return count;
    }
    unsigned char* mBuffer;
    int mCapacity;
    int mWritten = 0;
};

// The packed storage path as zlib ran it: one inflate with the whole output as room.
bool ZlibWhole(const uint8_t* data, size_t size, unsigned char* out, size_t total)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(size);
    stream.next_out = out;
    stream.avail_out = uInt(total);
    const int result = inflate(&stream, Z_FINISH);
    const bool whole = result == Z_STREAM_END && stream.avail_out == 0 && stream.total_in == uLong(size);
    inflateEnd(&stream);
    return whole;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int room = int((data[0] | data[1] << 8 | data[2] << 16) & 0x3FFFF);
    const uint8_t* stream = data + 3;
    const int length = int(size - 3);
    // One byte more than the room, so that a write past it would show.
    std::vector<unsigned char> viaZlib(size_t(room) + 1, 0xA5), viaWhole(size_t(room) + 1, 0xA5);

    ZlibPathSink sink(viaZlib.data(), room);
    zudavi::ZozIOFieldZlib zlib;
    const int zlibAnswer = zlib.DecompressBuffer(sink, stream, length);

    zudavi::ZozFieldZlibBufferConsumer buffer(viaWhole.data(), room);
    zudavi::ZozIOFieldZlib whole;
    const int wholeAnswer = whole.DecompressBuffer(buffer, stream, length);

    if (zlibAnswer != wholeAnswer)
        std::abort();
    if (zlibAnswer > 0 && (sink.mWritten != buffer.GetWritten() ||
                           std::memcmp(viaZlib.data(), viaWhole.data(), size_t(sink.mWritten)) != 0))
        std::abort();
    if (viaWhole[size_t(room)] != 0xA5)
        std::abort();

    if (room > 0) {
        std::vector<unsigned char> reference(size_t(room), 0), packed(size_t(room) + 1, 0xA5);
        const bool referenceWhole = ZlibWhole(stream, size_t(length), reference.data(), size_t(room));
        zudavi::ZozIOFieldZlib into;
        const int intoAnswer = into.DecompressBufferInto(packed.data(), size_t(room), 1, 1, stream, length);
        if ((intoAnswer == length) != referenceWhole || (intoAnswer != length && intoAnswer != -1))
            std::abort();
        if (referenceWhole && std::memcmp(reference.data(), packed.data(), size_t(room)) != 0)
            std::abort();
        if (packed[size_t(room)] != 0xA5)
            std::abort();

        // Strided storage, items of 3 bytes 5 apart (a tail shorter than an item passed over): the same verdict,
        // each item where it belongs and the gaps untouched.
        const size_t items = size_t(room) / 3;
        std::vector<unsigned char> strided(items * 5 + 1, 0xA5);
        zudavi::ZozIOFieldZlib spread;
        const int spreadAnswer = spread.DecompressBufferInto(strided.data(), size_t(room), 3, 5, stream, length);
        if ((spreadAnswer == length) != referenceWhole || (spreadAnswer != length && spreadAnswer != -1))
            std::abort();
        for (size_t i = 0; referenceWhole && i < items; ++i)
            if (std::memcmp(reference.data() + i * 3, strided.data() + i * 5, 3) != 0 || strided[i * 5 + 3] != 0xA5 ||
                strided[i * 5 + 4] != 0xA5)
                std::abort();
        if (strided[items * 5] != 0xA5)
            std::abort();
    }
    return 0;
}
