/*
 * Reads and writes PC2 point caches through one stdio stream per object. For reading, initialize
 * checks the header against the file's real length, after which readSample can fetch samples in
 * whatever order is wanted. For writing, the order is fixed: initialize, beginWriteData with the
 * final counts, writeSample for index 0 upward, then endWriteData. Numbers are converted between
 * host order and little-endian at the edges, so callers see native values.
 */
#include "components/aw/awCache/awpointcache2io.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Shifting makes the result independent of the host's byte order: the value 1 is stored as 01 00
// 00 00.
void awPc2PutLE32(unsigned char* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

std::uint32_t awPc2LE32(const unsigned char* p)
{
    // Each byte is widened to unsigned before its shift, so a high top byte cannot shift into the
    // sign bit of an int.
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void awPc2SwapFloats(float* values, std::size_t n)
{
    // On a little-endian host the body is compiled out and the samples stay as read.
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t v;
            // The bits travel through an integer by memcpy, because a swapped pattern held in a
            // float could be altered as a NaN.
            std::memcpy(&v, values + i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(values + i, &v, 4);
        }
    }
}

// Point caches are regular files only: the descriptor is opened without blocking, checked with fstat and only
// then made blocking and wrapped in a stream, so a FIFO or a device is refused at once.
FILE* awPc2OpenRegular(const char* path, bool writing, std::int64_t& length)
{
    int fd = ::open(path, (writing ? (O_WRONLY | O_CREAT) : O_RDONLY) | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // An empty file is not truncated: a truncation makes the file system flush the file when it is closed,
    // which slows the whole write down.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (writing && st.st_size > 0 && ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    // Only the non-blocking flag is cleared; the other status flags are written back as they were.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    // From here the stream owns the descriptor. Until then each failure path has to close it
    // itself.
    FILE* f = fdopen(fd, writing ? "wb" : "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    length = writing ? 0 : std::int64_t(st.st_size);
    return f;
}

} // namespace

awPointCache2IO::~awPointCache2IO()
{
    if (mFile)
        std::fclose(mFile);
}

// Can be called again on the same object: the previous file is closed and the fields are cleared
// first. After a refused header the stream stays open until the next call or the destructor, but
// the sample count is not positive, so readSample refuses.
bool awPointCache2IO::initialize(const char* path, openMode mode)
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    mVersion = mPointCount = mSampleCount = mWritten = 0;
    mStartFrame = mSampleRate = 0.0f;
    if (!path || !*path)
        return false;
    std::int64_t length = 0;
    mFile = awPc2OpenRegular(path, mode == kWrite, length);
    if (!mFile)
        return false;
    if (mode == kWrite)
        return true;
    unsigned char h[32];
    if (std::fread(h, 1, 32, mFile) != 32 || std::memcmp(h, "POINTCACHE2", 11) != 0)
        return false;
    mVersion = int(awPc2LE32(h + 12));
    if (mVersion != 1)
        return false;
    // A stored count above 0x7FFFFFFF turns negative in the cast and is refused with zero.
    mPointCount = int(awPc2LE32(h + 16));
    if (mPointCount <= 0)
        return false;
    std::uint32_t bits = awPc2LE32(h + 20);
    std::memcpy(&mStartFrame, &bits, 4);
    bits = awPc2LE32(h + 24);
    std::memcpy(&mSampleRate, &bits, 4);
    // Written as a negated comparison so that NaN is refused along with zero and negative rates.
    if (!(mSampleRate > 0.0f))
        return false;
    mSampleCount = int(awPc2LE32(h + 28));
    if (mSampleCount <= 0)
        return false;
    // Every announced sample must be in the file, so no later read can run past its end.
    // Divided rather than multiplied, so no count pair can overflow the check.
    std::int64_t perSample = std::int64_t(mPointCount) * 12;
    // With 100 points a sample takes 1200 bytes, so a file of 12032 bytes has room for (12032 -
    // 32) / 1200 = 10 samples, and a header announcing 11 is refused.
    if (length < 32 || std::int64_t(mSampleCount) > (length - 32) / perSample) {
        mSampleCount = 0;
        return false;
    }
    return true;
}

bool awPointCache2IO::readSample(unsigned int index, float* buffer, unsigned int& pointCount)
{
    if (!mFile || int(index) < 0 || int(index) >= mSampleCount)
        return false;
    // On a mismatch the real count is handed back with false, so the caller can resize its buffer
    // and ask again.
    if (pointCount != unsigned(mPointCount)) {
        pointCount = unsigned(mPointCount);
        return false;
    }
    if (!buffer)
        return false;
    // Sample 2 of a 100-point file begins at 32 + 2 * 100 * 12 = 2432. The product is formed in 64
    // bits, so large files do not overflow it.
    std::int64_t at = 32 + std::int64_t(index) * mPointCount * 12;
    std::size_t floats = std::size_t(mPointCount) * 3;
    if (fseeko(mFile, at, SEEK_SET) != 0 || std::fread(buffer, 4, floats, mFile) != floats)
        return false;
    awPc2SwapFloats(buffer, floats);
    return true;
}

// Needs a file opened with kWrite. Both counts go into the header now and are not updated later,
// so they must be final.
bool awPointCache2IO::beginWriteData(int pointCount, int sampleCount, float startFrame, float sampleRate)
{
    if (pointCount < 0 || sampleCount < 0 || !(sampleRate > 0.0f) || !mFile)
        return false;
    mVersion = 1;
    mPointCount = pointCount;
    mSampleCount = sampleCount;
    mStartFrame = startFrame;
    mSampleRate = sampleRate;
    // The zero fill also supplies the byte after the eleven signature letters.
    unsigned char h[32] = {};
    std::memcpy(h, "POINTCACHE2", 11);
    awPc2PutLE32(h + 12, 1);
    awPc2PutLE32(h + 16, std::uint32_t(pointCount));
    std::uint32_t bits;
    std::memcpy(&bits, &startFrame, 4);
    awPc2PutLE32(h + 20, bits);
    std::memcpy(&bits, &sampleRate, 4);
    awPc2PutLE32(h + 24, bits);
    awPc2PutLE32(h + 28, std::uint32_t(sampleCount));
    if (fseeko(mFile, 0, SEEK_SET) != 0 || std::fwrite(h, 1, 32, mFile) != 32)
        return false;
    mWritten = 0;
    return true;
}

bool awPointCache2IO::writeSample(int index, float* buffer)
{
    // Samples are appended without a seek, so the index must be exactly the next one; a skipped or
    // repeated index is refused.
    if (!mFile || !buffer || index != mWritten || index >= mSampleCount)
        return false;
    std::size_t floats = std::size_t(mPointCount) * 3;
    if constexpr (std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i < floats; ++i) {
            // The bytes are swapped in a small local buffer, leaving the caller's values as they
            // were.
            unsigned char b[4];
            std::uint32_t v;
            std::memcpy(&v, buffer + i, 4);
            awPc2PutLE32(b, v);
            if (std::fwrite(b, 1, 4, mFile) != 4)
                return false;
        }
    } else if (std::fwrite(buffer, 4, floats, mFile) != floats)
        return false;
    ++mWritten;
    return true;
}

bool awPointCache2IO::endWriteData()
{
    if (!mFile)
        return false;
    // fclose flushes what stdio still buffers, so a full disk may show up only in this result. The
    // stream is gone either way, hence the pointer is cleared.
    bool ok = std::fclose(mFile) == 0;
    mFile = nullptr;
    return ok;
}
