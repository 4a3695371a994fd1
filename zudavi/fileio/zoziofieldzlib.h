#pragma once
// The zlib engine of array values: deflates element data, packed or strided, into a consumer through a 64 KB
// window, and inflates a stored stream into a consumer. zlib's own memory goes through the allocation hooks.
// One object runs at most one compression and one decompression at a time; callers use one object per array.
//
// Results: compression gives the bytes handed to the consumer, 0 for bad arguments, and minus the bytes handed
// out before a failure; decompression gives the input bytes consumed, 0 for bad arguments, -1 on failure.
//
// A whole stream whose output has its room waiting (a buffer consumer, packed or strided storage) inflates in one
// call of libdeflate, about twice as fast as zlib, with zlib's answers; every other consumer, the pieces and all
// compression go through zlib. The one difference: libdeflate takes the few codes the format
// reserves (distances 30 and 31, lengths 286 and 287, more code lengths than those, a lone one-bit code read
// as 1), which zlib refuses; a stream using them also needs a checksum of libdeflate's reading, which no
// encoder writes.

#include <cstddef>

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozChainedFile;
class ZozStatus;

class ZozIOFieldZlibConsumer
{
public:
    virtual ~ZozIOFieldZlibConsumer() = default;
    // The bytes accepted.
    virtual int Write(const void* data, int size) = 0;
};

class ZozIOFieldZlibFileConsumer : public ZozIOFieldZlibConsumer
{
public:
    explicit ZozIOFieldZlibFileConsumer(ZozChainedFile* file) : mFile(file) {}
    int Write(const void* data, int size) override;

private:
    ZozChainedFile* mFile;
};

// Final: a whole stream inflates straight into the room left, without calling Write.
class ZozFieldZlibBufferConsumer final : public ZozIOFieldZlibConsumer
{
public:
    ZozFieldZlibBufferConsumer(void* buffer, int capacity) : mBuffer(buffer), mCapacity(capacity) {}
    // Takes what fits in the room left.
    int Write(const void* data, int size) override;
    int GetWritten() const { return mWritten; }
    // The room left, and the bytes put there directly.
    void* GetRoom() const { return mBuffer ? static_cast<unsigned char*>(mBuffer) + mWritten : nullptr; }
    int GetRoomSize() const { return mCapacity > mWritten ? mCapacity - mWritten : 0; }
    void Filled(int bytes) { mWritten += bytes; }

private:
    void* mBuffer;
    int mCapacity;
    int mWritten = 0;
};

class ZozIOFieldZlib
{
public:
    class Implementation;
    struct ZozCookie;

    static constexpr int kWindowSize = 65536;

    ZozIOFieldZlib();
    ~ZozIOFieldZlib();
    ZozIOFieldZlib(const ZozIOFieldZlib&) = delete;
    ZozIOFieldZlib& operator=(const ZozIOFieldZlib&) = delete;

    // 0 to 9; any other level is ignored.
    void CompressionLevel(int level);
    int GetCompressionLevel();
    // True from 1,024 bytes of elements on.
    bool IsCompressionRecommended(const void* data, int count, int elementSize, int stride, int components) const;

    // count elements of elementSize x components bytes, stride bytes apart (0: packed), as one complete stream.
    int CompressBuffer(ZozIOFieldZlibConsumer& out, const void* data, int count, int elementSize, int stride,
                       int components);
    ZozCookie* StartCompressBuffer();
    int CompressBufferChunk(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const void* data, int count,
                            int elementSize, int stride, int components);
    int EndCompressBuffer(ZozCookie* cookie, ZozIOFieldZlibConsumer& out);
    void EndCompressBuffer(ZozCookie* cookie);

    // One whole stream; a buffer consumer takes it from libdeflate in one call, any other consumer through zlib's
    // window. Both answer alike for every input, a failure leaving the decompression running.
    int DecompressBuffer(ZozIOFieldZlibConsumer& out, const void* data, int size);
    // The stored stream inflated into items of itemBytes bytes, stride bytes apart (packed when equal), total
    // bytes of output in all (a tail shorter than an item is passed over). Packed storage takes the output
    // straight from libdeflate, strided storage from libdeflate through a packed scratch of total bytes. The input
    // bytes consumed; -1 unless the stream is whole, ends with its input and gives exactly total bytes.
    // With gapsZeroed, the bytes between items (each item's stride tail, the last one's too: the storage holds
    // total / itemBytes strides) may be zeroed: whole items then inflate packed into the storage itself and
    // spread out from the last one, with no scratch.
    int DecompressBufferInto(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                             bool gapsZeroed = false);
    ZozCookie* StartDecompressBuffer();
    int DecompressBufferChunk(ZozCookie* cookie, ZozIOFieldZlibConsumer& out, const void* data, int size,
                              bool requireEnd);
    void EndDecompressBuffer(ZozCookie* cookie);

    Implementation* GetImpl();

private:
    // DecompressBuffer into a buffer consumer through libdeflate.
    int DecompressWhole(ZozFieldZlibBufferConsumer& out, const void* data, int size);

    ZozOwned<Implementation> mImpl;
};

// One libdeflate decompressor, made with the allocation hooks by the thread that constructs it. Inflate itself
// allocates nothing and touches nothing but its decompressor, the input and the output (and the scratch, for
// strided storage), so another thread may run it once the object is made.
class ZozIOInflater
{
public:
    ZozIOInflater();
    ~ZozIOInflater();
    ZozIOInflater(const ZozIOInflater&) = delete;
    ZozIOInflater& operator=(const ZozIOInflater&) = delete;

    bool IsReady() const { return mDecompressor != nullptr; }
    // Whether output of total bytes into items itemBytes long, stride bytes apart, goes through a packed scratch
    // of total bytes first.
    static bool NeedsScratch(size_t total, size_t itemBytes, size_t stride)
    {
        return stride != itemBytes || itemBytes == 0 || total % itemBytes != 0;
    }
    // Items of itemBytes from packed in to their places stride bytes apart in out.
    static void Scatter(unsigned char* out, size_t stride, const unsigned char* in, size_t items, size_t itemBytes);
    // Whether strided whole items may inflate in their storage itself, their gaps then zeroed.
    static bool SpreadsInPlace(size_t total, size_t itemBytes, size_t stride, bool gapsZeroed)
    {
        return gapsZeroed && itemBytes != 0 && stride > itemBytes && total % itemBytes == 0;
    }
    // ZozIOFieldZlib::DecompressBufferInto with the scratch given (when NeedsScratch and not SpreadsInPlace); the
    // same answers.
    int Inflate(void* out, size_t total, size_t itemBytes, size_t stride, const void* data, int size,
                unsigned char* scratch, bool gapsZeroed = false);

private:
    void* mDecompressor;
};

// What the compressed arrays of one load may inflate to in all: kRatio times the size of the file, and never less
// than kFloor bytes. Real scenes compress 2 to 8 times; an array that would pass the bound is refused before any
// room is made for it, so a small file cannot make a load take gigabytes.
class ZozIOInflateBudget
{
public:
    static constexpr long long kRatio = 256;
    static constexpr long long kFloor = 64LL << 20;

    // Refusals are reported in the status: code 4, naming the record.
    explicit ZozIOInflateBudget(ZozStatus* status = nullptr) : mStatus(status) {}

    // The bound for a file of fileSize bytes.
    static long long Limit(long long fileSize)
    {
        if (fileSize <= kFloor / kRatio)
            return kFloor;
        return fileSize > (1LL << 62) / kRatio ? 1LL << 62 : fileSize * kRatio;
    }
    // Counts bytes more of the record's array against the bound of a file of fileSize bytes; false, with nothing
    // counted and the refusal reported, when they would pass it.
    bool Take(long long bytes, long long fileSize, const char* record);
    long long GetInflated() const { return mInflated; }
    // The message of the load's first refusal; empty when nothing was refused.
    const ZozString& GetRefusal() const { return mRefusal; }
    void Reset()
    {
        mInflated = 0;
        mRefusal.Clear();
    }
    // Back to what GetInflated answered before. A record read again refuses what it refused the first time, in the
    // same words, so the first refusal kept stands.
    void Restore(long long inflated) { mInflated = inflated; }

private:
    ZozStatus* mStatus;
    long long mInflated = 0;
    ZozString mRefusal;
};

} // namespace zudavi
