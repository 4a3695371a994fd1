#include "zudavi/fileio/zoziofieldzlib.h"

#include <cstring>
#include <libdeflate.h>
#include <new>
#include <zlib.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozrollback.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"

namespace zudavi {

namespace {

voidpf zoz_alloc_func(voidpf, uInt items, uInt size)
{
    // zlib expects null, not an exception, when memory runs out.
    // Two 32-bit counts: the product fits in 64 bits.
    return ZozMallocOrNull(size_t(items) * size_t(size));
}

void zoz_free_func(voidpf, voidpf block)
{
    ZozFree(block);
}

constexpr int kStagingSize = 4096;

// libdeflate, like zlib, expects null when memory runs out.
void* ZozDeflateMalloc(size_t size)
{
    return ZozMallocOrNull(size);
}

void ZozDeflateFree(void* block)
{
    ZozFree(block);
}

#if LIBDEFLATE_VERSION_MAJOR > 1 || LIBDEFLATE_VERSION_MINOR >= 19
libdeflate_decompressor* ZozNewDecompressor()
{
    libdeflate_options options{};
    options.sizeof_options = sizeof(options);
    options.malloc_func = ZozDeflateMalloc;
    options.free_func = ZozDeflateFree;
    return libdeflate_alloc_decompressor_ex(&options);
}
#else
// Older libdeflate takes one allocator for the whole process, and only while none of its objects exists: it is
// set once, at start-up, before any array is read.
const bool gZozDeflateHooked = (libdeflate_set_memory_allocator(ZozDeflateMalloc, ZozDeflateFree), true);

libdeflate_decompressor* ZozNewDecompressor()
{
    return gZozDeflateHooked ? libdeflate_alloc_decompressor() : nullptr;
}
#endif

// A libdeflate decompressor, freed however its owner leaves.
struct ZozDecompressor
{
    ZozDecompressor() : mDecompressor(ZozNewDecompressor()) {}
    ZozDecompressor(const ZozDecompressor&) = delete;
    ZozDecompressor& operator=(const ZozDecompressor&) = delete;
    ~ZozDecompressor() { libdeflate_free_decompressor(mDecompressor); }
    libdeflate_decompressor* mDecompressor;
};

} // namespace

bool ZozIOInflateBudget::Take(long long bytes, long long fileSize, const char* record)
{
    const long long limit = Limit(fileSize);
    if (bytes >= 0 && bytes <= limit - mInflated) {
        mInflated += bytes;
        return true;
    }
    if (mStatus) {
        mStatus->SetCode(ZozStatus::eIndexOutOfRange,
                         "Compressed array in record %s refused: the load would inflate past %lld bytes",
                         record ? record : "", limit);
        if (mRefusal.IsEmpty())
            mRefusal = mStatus->GetErrorString();
    }
    return false;
}

struct ZozIOFieldZlib::ZozCookie
{
    z_stream mStream;
    // The level a deflate stream was made with.
    int mLevel;
    unsigned char mWindow[kWindowSize];
};

class ZozIOFieldZlib::Implementation
{
public:
    ~Implementation()
    {
        EndCompression(mCompression);
        FreeDeflate(mSpareCompression);
        EndDecompression(mDecompression);
    }

    // A finished deflate stream is reset and kept for the next array: a file writes many arrays, and making
    // the stream anew costs its allocations and their zeroing every time.
    void EndCompression(ZozCookie* cookie)
    {
        if (!cookie || cookie != mCompression)
            return;
        mCompression = nullptr;
        if (!mSpareCompression && deflateReset(&cookie->mStream) == Z_OK)
            mSpareCompression = cookie;
        else
            FreeDeflate(cookie);
    }

    // The spare stream when it has the level, else a new one; null when zlib cannot make one.
    ZozCookie* TakeDeflate()
    {
        ZozCookie* cookie = mSpareCompression;
        mSpareCompression = nullptr;
        if (cookie && cookie->mLevel == mLevel)
            return cookie;
        FreeDeflate(cookie);
        cookie = NewCookie();
        if (!cookie)
            return nullptr;
        if (deflateInit(&cookie->mStream, mLevel) != Z_OK) {
            ZozFree(cookie);
            return nullptr;
        }
        cookie->mLevel = mLevel;
        return cookie;
    }

    static void FreeDeflate(ZozCookie* cookie)
    {
        if (!cookie)
            return;
        deflateEnd(&cookie->mStream);
        ZozFree(cookie);
    }

    // Every stream is ended and freed, whatever zlib last reported, so that no failed array leaks its state.
    void EndDecompression(ZozCookie* cookie)
    {
        if (!cookie || cookie != mDecompression)
            return;
        inflateEnd(&cookie->mStream);
        ZozFree(cookie);
        mDecompression = nullptr;
    }

    ZozCookie* NewCookie()
    {
        // The window is scratch that zlib fills before it is read: only the stream needs zeroing.
        ZozCookie* cookie = static_cast<ZozCookie*>(ZozMallocOrNull(sizeof(ZozCookie)));
        if (!cookie)
            return nullptr;
        std::memset(&cookie->mStream, 0, sizeof(cookie->mStream));
        cookie->mLevel = -1;
        cookie->mStream.zalloc = zoz_alloc_func;
        cookie->mStream.zfree = zoz_free_func;
        cookie->mStream.opaque = Z_NULL;
        return cookie;
    }

    // Deflates the bytes with no flush, writing each full or final window to the consumer.
    bool Deflate(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const void* data, size_t size, int flush,
                 long long& handed)
    {
        z_stream& stream = cookie->mStream;
        stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        stream.avail_in = uInt(size);
        for (;;) {
            stream.next_out = cookie->mWindow;
            stream.avail_out = kWindowSize;
            int result = deflate(&stream, flush);
            if (result == Z_STREAM_ERROR)
                return false;
            int produced = kWindowSize - int(stream.avail_out);
            if (produced > 0) {
                if (out.Write(cookie->mWindow, produced) != produced)
                    return false;
                handed += produced;
            }
            if (stream.avail_out != 0 && stream.avail_in == 0)
                return true;
        }
    }

    // Gathers small strided elements into batches of the staging size.
    bool CompressBufferMedium(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const unsigned char* data, int count,
                              int elementBytes, int stride, long long& handed)
    {
        unsigned char staging[kStagingSize];
        int batch = kStagingSize / elementBytes;
        for (int done = 0; done < count;) {
            int take = count - done < batch ? count - done : batch;
            for (int i = 0; i < take; ++i)
                std::memcpy(staging + size_t(i) * size_t(elementBytes), data + (long long)(done + i) * stride,
                            size_t(elementBytes));
            if (!Deflate(cookie, out, staging, size_t(take) * size_t(elementBytes), Z_NO_FLUSH, handed))
                return false;
            done += take;
        }
        return true;
    }

    ZozCookie* mCompression = nullptr;
    ZozCookie* mSpareCompression = nullptr;
    ZozCookie* mDecompression = nullptr;
    int mLevel = 3;
};

int ZozIOFieldZlibFileConsumer::Write(const void* data, int size)
{
    if (!mFile || !data || size < 0)
        return 0;
    return int(mFile->Write(data, size_t(size)));
}

int ZozFieldZlibBufferConsumer::Write(const void* data, int size)
{
    if (!data || size < 0)
        return 0;
    int room = mCapacity - mWritten;
    int count = size < room ? size : room;
    if (count > 0) {
        std::memcpy(static_cast<unsigned char*>(mBuffer) + mWritten, data, size_t(count));
        mWritten += count;
    }
    return count;
}

ZozIOFieldZlib::ZozIOFieldZlib() = default;

ZozIOFieldZlib::~ZozIOFieldZlib() = default;

ZozIOFieldZlib::Implementation* ZozIOFieldZlib::GetImpl()
{
    if (!mImpl)
        mImpl = ZozMakeOwned<Implementation>();
    return mImpl.get();
}

void ZozIOFieldZlib::CompressionLevel(int level)
{
    if (level >= 0 && level <= 9)
        GetImpl()->mLevel = level;
}

int ZozIOFieldZlib::GetCompressionLevel()
{
    return GetImpl()->mLevel;
}

bool ZozIOFieldZlib::IsCompressionRecommended(const void*, int count, int elementSize, int, int components) const
{
    return uint32_t(count) * uint32_t(elementSize) * uint32_t(components) > 1023u;
}

ZozIOFieldZlib::ZozCookie* ZozIOFieldZlib::StartCompressBuffer()
{
    Implementation* impl = GetImpl();
    if (impl->mCompression)
        return nullptr;
    impl->mCompression = impl->TakeDeflate();
    return impl->mCompression;
}

int ZozIOFieldZlib::CompressBufferChunk(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const void* data, int count,
                                        int elementSize, int stride, int components)
{
    if (!cookie || !data || count <= 0 || !mImpl || cookie != mImpl->mCompression || elementSize <= 0 ||
        components <= 0)
        return 0;
    long long elementBytes = (long long)elementSize * components;
    long long handed = 0;
    bool ok;
    if (stride == 0 || stride == elementBytes) {
        // zlib takes at most 4 GiB a call; arrays stay far below that.
        ok = mImpl->Deflate(cookie, out, data, size_t(elementBytes * count), Z_NO_FLUSH, handed);
    } else if (elementBytes < 1024) {
        ok = mImpl->CompressBufferMedium(cookie, out, static_cast<const unsigned char*>(data), count, int(elementBytes),
                                         stride, handed);
    } else {
        ok = true;
        const unsigned char* bytes = static_cast<const unsigned char*>(data);
        for (int i = 0; ok && i < count; ++i)
            ok = mImpl->Deflate(cookie, out, bytes + (long long)i * stride, size_t(elementBytes), Z_NO_FLUSH, handed);
    }
    return ok ? int(handed) : -int(handed);
}

int ZozIOFieldZlib::EndCompressBuffer(ZozCookie* cookie, ZozIOFieldZlibConsumer& out)
{
    if (!cookie || !mImpl || cookie != mImpl->mCompression)
        return 0;
    long long handed = 0;
    bool ok = mImpl->Deflate(cookie, out, nullptr, 0, Z_FINISH, handed);
    mImpl->EndCompression(cookie);
    return ok ? int(handed) : -int(handed);
}

void ZozIOFieldZlib::EndCompressBuffer(ZozCookie* cookie)
{
    if (mImpl)
        mImpl->EndCompression(cookie);
}

int ZozIOFieldZlib::CompressBuffer(ZozIOFieldZlibConsumer& out, const void* data, int count, int elementSize,
                                   int stride, int components)
{
    if (!data || count <= 0)
        return 0;
    ZozCookie* cookie = StartCompressBuffer();
    if (!cookie)
        return 0;
    // A consumer that throws leaves no stream open: the next array could not start one.
    ZozRollback close([this, cookie] { EndCompressBuffer(cookie); });
    int chunk = CompressBufferChunk(cookie, out, data, count, elementSize, stride, components);
    if (chunk <= 0)
        return chunk;
    int end = EndCompressBuffer(cookie, out);
    return end < 0 ? end - chunk : chunk + end;
}

ZozIOFieldZlib::ZozCookie* ZozIOFieldZlib::StartDecompressBuffer()
{
    Implementation* impl = GetImpl();
    if (impl->mDecompression)
        return nullptr;
    ZozCookie* cookie = impl->NewCookie();
    if (!cookie)
        return nullptr;
    if (inflateInit(&cookie->mStream) != Z_OK) {
        ZozFree(cookie);
        return nullptr;
    }
    impl->mDecompression = cookie;
    return cookie;
}

int ZozIOFieldZlib::DecompressBufferChunk(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const void* data, int size,
                                          bool requireEnd)
{
    if (!data || size <= 0 || !mImpl || !cookie || cookie != mImpl->mDecompression)
        return 0;
    z_stream& stream = cookie->mStream;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream.avail_in = uInt(size);
    uLong before = stream.total_in;
    for (;;) {
        stream.next_out = cookie->mWindow;
        stream.avail_out = kWindowSize;
        int result = inflate(&stream, Z_NO_FLUSH);
        int consumed = int(stream.total_in - before);
        if (result == Z_NEED_DICT || result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR)
            return -consumed;
        int produced = kWindowSize - int(stream.avail_out);
        if (produced > 0 && out.Write(cookie->mWindow, produced) != produced)
            return -consumed;
        if (stream.avail_out == 0 && result != Z_STREAM_END)
            continue;
        if (result != Z_STREAM_END && requireEnd)
            return -consumed;
        return consumed;
    }
}

int ZozIOFieldZlib::DecompressWhole(ZozFieldZlibBufferConsumer& out, const void* data, int size)
{
    if (mImpl && mImpl->mDecompression)
        return 0;
    ZozDecompressor decompressor;
    if (!decompressor.mDecompressor)
        return 0;
    size_t consumed = 0;
    size_t produced = 0;
    // More output than the room, a stream cut short, damaged or with a bad checksum all fail, as through zlib;
    // bytes after the stream's end are left, and the bytes consumed tell it.
    const libdeflate_result result = libdeflate_zlib_decompress_ex(
        decompressor.mDecompressor, data, size_t(size), out.GetRoom(), size_t(out.GetRoomSize()), &consumed, &produced);
    if (result != LIBDEFLATE_SUCCESS) {
        // zlib's path leaves a failed stream running until the object goes, and so does this one.
        StartDecompressBuffer();
        return -1;
    }
    out.Filled(int(produced));
    return int(consumed);
}

int ZozIOFieldZlib::DecompressBuffer(ZozIOFieldZlibConsumer& out, const void* data, int size)
{
    if (!data || size <= 0)
        return 0;
    ZozFieldZlibBufferConsumer* buffer = dynamic_cast<ZozFieldZlibBufferConsumer*>(&out);
    if (buffer && buffer->GetRoom())
        return DecompressWhole(*buffer, data, size);
    ZozCookie* cookie = StartDecompressBuffer();
    if (!cookie)
        return 0;
    int consumed = DecompressBufferChunk(cookie, out, data, size, true);
    // A failed stream stays running until the object goes, which ends and frees it.
    if (consumed <= 0)
        return -1;
    EndDecompressBuffer(cookie);
    return consumed;
}

namespace {

// Whole items from the packed scratch to their places; the item size known to the compiler where it can be.
template <size_t Bytes>
void ZozScatterItems(unsigned char* out, size_t stride, const unsigned char* in, size_t items, size_t itemBytes)
{
    const size_t bytes = Bytes ? Bytes : itemBytes;
    for (size_t i = 0; i < items; ++i)
        std::memcpy(out + i * stride, in + i * bytes, Bytes ? Bytes : itemBytes);
}

// Packed items at the front of their storage out to their strides, last first: an item's place never lies below
// its packed bytes, so no item is overwritten before it moves. Each gap is zeroed after its item has moved; it
// lies past every item still to move.
template <size_t Bytes, size_t Gap>
void ZozSpreadItems(unsigned char* out, size_t stride, size_t items, size_t itemBytes)
{
    // The sizes known to the compiler where they can be: a call per item would cost more than the move.
    const size_t bytes = Bytes ? Bytes : itemBytes;
    const size_t step = Bytes ? Bytes + Gap : stride;
    if constexpr (Bytes != 0) {
        // The item is loaded whole before it is stored, as its place may overlap its packed bytes: with the size
        // known this stays in registers, where a memmove would be a call per item.
        for (size_t i = items; i-- > 0;) {
            unsigned char item[Bytes];
            std::memcpy(item, out + i * Bytes, Bytes);
            unsigned char* place = out + i * step;
            std::memcpy(place, item, Bytes);
            std::memset(place + Bytes, 0, Gap);
        }
    } else {
        for (size_t i = items; i-- > 0;) {
            unsigned char* place = out + i * step;
            std::memmove(place, out + i * bytes, bytes);
            std::memset(place + bytes, 0, step - bytes);
        }
    }
}

void ZozSpreadInPlace(unsigned char* out, size_t stride, size_t items, size_t itemBytes)
{
    if (itemBytes == 24 && stride == 32)
        return ZozSpreadItems<24, 8>(out, stride, items, itemBytes);
    if (itemBytes == 16 && stride == 24)
        return ZozSpreadItems<16, 8>(out, stride, items, itemBytes);
    return ZozSpreadItems<0, 0>(out, stride, items, itemBytes);
}

void ZozScatter(unsigned char* out, size_t stride, const unsigned char* in, size_t items, size_t itemBytes)
{
    switch (itemBytes) {
    case 8:
        return ZozScatterItems<8>(out, stride, in, items, itemBytes);
    case 16:
        return ZozScatterItems<16>(out, stride, in, items, itemBytes);
    case 24:
        return ZozScatterItems<24>(out, stride, in, items, itemBytes);
    case 32:
        return ZozScatterItems<32>(out, stride, in, items, itemBytes);
    default:
        return ZozScatterItems<0>(out, stride, in, items, itemBytes);
    }
}

} // namespace

int ZozIOFieldZlib::DecompressBufferInto(void* out, size_t total, size_t itemBytes, size_t stride, const void* data,
                                         int size, bool gapsZeroed)
{
    if (!out || !data || size <= 0 || itemBytes == 0 || stride < itemBytes || total > 0x7FFFFFFF)
        return -1;
    ZozIOInflater inflater;
    if (!inflater.IsReady())
        return -1;
    ZozOwnedBlock<unsigned char> scratch;
    if (ZozIOInflater::NeedsScratch(total, itemBytes, stride) &&
        !ZozIOInflater::SpreadsInPlace(total, itemBytes, stride, gapsZeroed)) {
        scratch.reset(static_cast<unsigned char*>(ZozMallocOrNull(total > 0 ? total : 1)));
        if (!scratch)
            return -1;
    }
    return inflater.Inflate(out, total, itemBytes, stride, data, size, scratch.get(), gapsZeroed);
}

void ZozIOInflater::Scatter(unsigned char* out, size_t stride, const unsigned char* in, size_t items, size_t itemBytes)
{
    ZozScatter(out, stride, in, items, itemBytes);
}

ZozIOInflater::ZozIOInflater() : mDecompressor(ZozNewDecompressor()) {}

ZozIOInflater::~ZozIOInflater()
{
    libdeflate_free_decompressor(static_cast<libdeflate_decompressor*>(mDecompressor));
}

int ZozIOInflater::Inflate(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                           unsigned char* scratch, bool gapsZeroed)
{
    if (!mDecompressor || !out || !data || size <= 0 || itemBytes == 0 || stride < itemBytes || total > 0x7FFFFFFF)
        return -1;
    unsigned char* target = static_cast<unsigned char*>(out);
    // Whole items whose gaps may be zeroed need no scratch: packed into the front of their own storage first.
    const bool inPlace = SpreadsInPlace(total, itemBytes, stride, gapsZeroed);
    // Packed storage holds whole items only: a tail shorter than an item goes through the packed scratch, which
    // passes over it, or the decoder would write it past the storage's end.
    const bool packed = !NeedsScratch(total, itemBytes, stride);
    if (!packed && !inPlace && !scratch)
        return -1;
    if (inPlace) {
        size_t consumed = 0;
        if (libdeflate_zlib_decompress_ex(static_cast<libdeflate_decompressor*>(mDecompressor), data, size_t(size),
                                          target, total, &consumed, nullptr) != LIBDEFLATE_SUCCESS ||
            consumed != size_t(size))
            return -1;
        ZozSpreadInPlace(target, stride, total / itemBytes, itemBytes);
        return size;
    }
    // The whole output has its room: one call. Without a produced count to fill, libdeflate refuses a stream
    // that gives fewer bytes than total.
    size_t consumed = 0;
    if (libdeflate_zlib_decompress_ex(static_cast<libdeflate_decompressor*>(mDecompressor), data, size_t(size),
                                      packed ? target : scratch, total, &consumed, nullptr) != LIBDEFLATE_SUCCESS ||
        consumed != size_t(size))
        return -1;
    if (!packed)
        ZozScatter(target, stride, scratch, total / itemBytes, itemBytes);
    return size;
}

void ZozIOFieldZlib::EndDecompressBuffer(ZozCookie* cookie)
{
    if (mImpl)
        mImpl->EndDecompression(cookie);
}

} // namespace zudavi
