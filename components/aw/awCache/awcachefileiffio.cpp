/*
 * Reads and writes cache data files as IFF groups and chunks, turning values between the host's
 * byte order and the file's big-endian one. Opening settles on a 32-bit or a 64-bit container and,
 * in read mode, passes the header, so the next group belongs to the first sample time. From there
 * calls follow the file's own order: find a time's group, find a channel name, take the size, read
 * or skip the array, end the group. All of them share one position in the container, so a call out
 * of order meets a chunk it did not expect.
 */
#include "components/aw/awCache/awcachefileiffio.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "components/iff/awifffile.h"

namespace {

// Reader and writer share these constants, so changing one makes files already written unreadable.
// The array tags also keep layouts apart that a byte count cannot: three floats and one float
// vector both take 12 bytes, yet FBCA data is refused when FVCA is asked for.
const awIffTag awCacheTag("CACH");
const awIffTag awVersionTag("VRSN");
const awIffTag awStartTimeTag("STIM");
const awIffTag awEndTimeTag("ETIM");
const awIffTag awChunkTag("MYCH");
const awIffTag awTimeTag("TIME");
const awIffTag awChannelNameTag("CHNM");
const awIffTag awSizeTag("SIZE");
const awIffTag awDoubleArrayTag("DBLA");
const awIffTag awDoubleVectorArrayTag("DVCA");
const awIffTag awIntArrayTag("INTA");
const awIffTag awFloatArrayTag("FBCA");
const awIffTag awFloatVectorArrayTag("FVCA");
const awIffTag awInt32Tag("INT3");
const awIffTag awBoolTag("BOOL");

// Data files are regular files only: a FIFO or a device would block or never end, so it is refused before
// the container opens it. A name that does not exist yet is fine when the file is to be made.
bool awCacheIffRegularFile(const char* path, bool mayBeMissing)
{
    // O_NONBLOCK keeps this probe itself from hanging, as opening a FIFO for reading would
    // otherwise wait for a writer. The file type is then taken from the open descriptor, with
    // symbolic links already followed.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return mayBeMissing && errno == ENOENT;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

std::uint32_t awCacheIffBE32(const unsigned char* p)
{
    // Widening before the shift keeps a first byte of 0x80 or more out of an int's sign bit. The
    // bytes 00 00 01 F4 give 256 + 244 = 500 on a host of either byte order.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void awCacheIffPutBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

#if defined(__x86_64__)
// Sixteen or thirty-two bytes a step where the processor has byte shuffles; the scalar loop does the rest.
__attribute__((target("avx2"))) std::size_t awCacheIffSwapAvx2(unsigned char* dst, const unsigned char* src,
                                                               std::size_t bytes, unsigned wordBytes)
{
    // The AVX2 byte shuffle works inside each 16-byte half separately, so the indexes run from 0
    // to 15 twice instead of up to 31. The pattern 3, 2, 1, 0 reverses one 4-byte word: 3F 80 00
    // 00 becomes 00 00 80 3F.
    const __m256i order = wordBytes == 4 ? _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2,
                                                            1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                         : _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6,
                                                            5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm256_shuffle_epi8(v, order));
    }
    // The count of bytes done is a multiple of 32, hence of both word sizes, so the caller can go
    // on from here without splitting a word.
    return i;
}

__attribute__((target("ssse3"))) std::size_t awCacheIffSwapSsse3(unsigned char* dst, const unsigned char* src,
                                                                 std::size_t bytes, unsigned wordBytes)
{
    const __m128i order = wordBytes == 4 ? _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12)
                                         : _mm_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    std::size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_shuffle_epi8(v, order));
    }
    return i;
}
#endif

// Big-endian words between the caller's array and a file buffer, in one pass without a call per value.
void awCacheIffSwapCopy(unsigned char* dst, const unsigned char* src, std::size_t words, unsigned wordBytes)
{
    std::size_t bytes = words * wordBytes;
    std::size_t done = 0;
#if defined(__x86_64__)
    // The processor is asked once and the answer kept for later calls. The vector routines may run
    // only behind this test, since their instructions would fault on a processor without them.
    static const int level = __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
    if (level == 2)
        done = awCacheIffSwapAvx2(dst, src, bytes, wordBytes);
    else if (level == 1)
        done = awCacheIffSwapSsse3(dst, src, bytes, wordBytes);
#endif
    // Takes over where the vector loop stopped: of 25 floats, 100 bytes, either vector routine
    // does 96 and this loop the last 4. With no vector routine done is 0 and it does them all. The
    // swap is unconditional, so the host is taken to be little-endian.
    if (wordBytes == 4) {
        for (std::size_t i = done; i < bytes; i += 4) {
            std::uint32_t v;
            std::memcpy(&v, src + i, 4);
            v = __builtin_bswap32(v);
            std::memcpy(dst + i, &v, 4);
        }
    } else {
        for (std::size_t i = done; i < bytes; i += 8) {
            std::uint64_t v;
            std::memcpy(&v, src + i, 8);
            v = __builtin_bswap64(v);
            std::memcpy(dst + i, &v, 8);
        }
    }
}

// Describes the whole array to the fill callback. It lives on writeArray's stack and borrows the
// caller's values, so it is good only while putChunkFilled runs.
struct awCacheIffFill
{
    const void* values;
    std::size_t words;
    unsigned wordBytes;
};

// Produces one part of the chunk on demand, so no swapped copy of the whole array is made here.
// from and count are bytes and must be multiples of wordBytes: the division drops a remainder, and
// a start inside a word would mix two neighbouring values.
void awCacheIffFillSwapped(unsigned char* dst, const void* context, std::size_t from, std::size_t count)
{
    const awCacheIffFill* f = static_cast<const awCacheIffFill*>(context);
    awCacheIffSwapCopy(dst, static_cast<const unsigned char*>(f->values) + from, count / f->wordBytes, f->wordBytes);
}

} // namespace

// The formats mcc and mcx settle the container at once. Another format leaves mIff null, and open
// then decides by the file's first bytes.
awCacheFileIffIO::awCacheFileIffIO(awCacheFileAccess access, const awString::IString& format)
    : awCacheFileIO(access), mFormat(format)
{
    if (std::wcscmp(format.asWChar(), L"mcc") == 0)
        makeFile(false);
    else if (std::wcscmp(format.asWChar(), L"mcx") == 0)
        makeFile(true);
}

awCacheFileIffIO::~awCacheFileIffIO()
{
    if (mIff && mIff->isActive())
        mIff->close();
    delete mIff;
}

// Sets mIff and mIs64 together because writeArray picks its cast by the flag alone; a flag out of
// step with the object would make that cast invalid.
bool awCacheFileIffIO::makeFile(bool wide)
{
    delete mIff;
    mIff = wide ? static_cast<awIffFile*>(new (std::nothrow) awIffFile8)
                : static_cast<awIffFile*>(new (std::nothrow) awIffFile4);
    mIs64 = wide;
    return mIff != nullptr;
}

bool awCacheFileIffIO::open(const awString::IString& path)
{
    if (path.length() == 0)
        return false;
    mFileName = path;
    const char* name = path.asChar();
    if (!name || !*name)
        return false;
    bool writing = mAccess == kWrite;
    if (!awCacheIffRegularFile(name, writing))
        return false;
    // Reached when no container was settled before. A file starting with FOR4 gets the 32-bit one;
    // anything else, including a file shorter than four bytes or not there yet, gets the 64-bit
    // one. The choice then holds for later opens of this object, rewind included.
    if (!mIff) {
        bool wide = true;
        if (FILE* f = std::fopen(name, "rb")) {
            char head[4];
            if (std::fread(head, 1, 4, f) == 4 && std::memcmp(head, "FOR4", 4) == 0)
                wide = false;
            std::fclose(f);
        }
        if (!makeFile(wide))
            return false;
    }
    if (mAccess == kWrite)
        mIff->open(name, "w", 0, 0);
    else if (mAccess == kReadWrite) {
        if (mIff->open(name, "r+", 0, 0))
            mIff->seek(0, 2);
    } else
        mIff->open(name, "r", 0, 0);
    if (!mIff->isActive())
        return false;
    // Passing the header here is what lets findTime start straight at the time groups, after a
    // first open as well as after a rewind.
    return mAccess == kRead ? readHeader() : true;
}

void awCacheFileIffIO::close()
{
    if (mIff && mIff->isActive())
        mIff->close();
}

bool awCacheFileIffIO::isValid()
{
    return mIff && mIff->isActive();
}

// Goes back by closing and opening the same path again, so a rewind costs a file check, an open
// and, in read mode, another pass over the header.
bool awCacheFileIffIO::rewind()
{
    if (!isValid())
        return false;
    close();
    return open(mFileName);
}

bool awCacheFileIffIO::readHeader()
{
    if (mAccess == kWrite || !isValid())
        return false;
    awIffTag tag, type;
    if (mIff->beginReadGroup(tag, type) != 0 || type != awCacheTag)
        return false;
    // The chunks are taken strictly in order. readIstring passes over the chunk it meets even when
    // it rejects it, so an empty version chunk merely gives an empty mVersion, while a header
    // starting with STIM loses that chunk here and is refused below.
    if (!readIstring(awVersionTag, mVersion))
        mVersion = awString::IString();
    int start = 0, end = 0;
    if (!readInt32WithTag(awStartTimeTag, start) || !readInt32WithTag(awEndTimeTag, end))
        return false;
    mStartTime = start;
    mEndTime = end;
    return mIff->endReadGroup() == 0;
}

bool awCacheFileIffIO::writeHeader(const awString::IString& version, int start, int end)
{
    if (!isValid())
        return false;
    bool ok = mIff->beginWriteGroup(mIff->getTag(awIffFile::kVomadiForm), awCacheTag) == 0;
    ok = ok && writeIstring(awVersionTag, version);
    ok = ok && writeInt32WithTag(awStartTimeTag, start);
    ok = ok && writeInt32WithTag(awEndTimeTag, end);
    // The group is ended before ok is looked at, so an earlier failed write still reaches
    // endWriteGroup. Swapping the two operands would skip it.
    return mIff->endWriteGroup() == 0 && ok;
}

bool awCacheFileIffIO::beginWriteChunk()
{
    return isValid() && mIff->beginWriteGroup(mIff->getTag(awIffFile::kVomadiForm), awChunkTag) == 0;
}

bool awCacheFileIffIO::endWriteChunk()
{
    return isValid() && mIff->endWriteGroup() == 0;
}

bool awCacheFileIffIO::beginReadChunk()
{
    return findTag(awChunkTag);
}

bool awCacheFileIffIO::endReadChunk()
{
    return isValid() && mIff->endReadGroup() == 0;
}

bool awCacheFileIffIO::writeTime(int time)
{
    return writeInt32WithTag(awTimeTag, time);
}

bool awCacheFileIffIO::readTime(int& time)
{
    return readInt32WithTag(awTimeTag, time);
}

// Unlike readTime, which leaves its argument alone on failure, this sets time to 0 then.
bool awCacheFileIffIO::readNextTime(int& time)
{
    int t = 0;
    bool ok = readTime(t);
    time = t;
    return ok;
}

// Searches forward from the current position and rewinds at most once, relying on times stored in
// ascending order. With 0, 250 and 500 stored and 250 just read, asking 250 again meets 500,
// rewinds, skips 0 and matches. On success the time's group stays begun, ready for
// findChannelName.
bool awCacheFileIffIO::findTime(int time, int& found)
{
    bool marked = false;
    for (;;) {
        if (!beginReadChunk()) {
            if (marked || !rewind())
                return false;
            marked = true;
            if (!beginReadChunk())
                return false;
        }
        int t = 0;
        if (!readTime(t))
            return false;
        if (t == time) {
            found = t;
            return true;
        }
        // Having passed an earlier time, the search knows the wanted one cannot lie behind it, so
        // marked also rules out a later rewind. Asking 300 of 0, 250 and 500 from the start ends
        // at 500 without a second pass.
        if (t < time) {
            endReadChunk();
            marked = true;
            continue;
        }
        if (marked || !rewind())
            return false;
        marked = true;
    }
}

// Zero means an empty array as well as a missing, negative or unbacked count, so a caller cannot
// tell these apart by the result.
unsigned awCacheFileIffIO::readArraySize()
{
    int n = 0;
    if (!readInt32WithTag(awSizeTag, n) || n <= 0)
        return 0u;
    // The count is the file's word: it is given out only when the array chunk that follows can hold that many
    // of the smallest elements (4 bytes), so no caller sizes a buffer by a count the file cannot back. The chunk
    // stays begun for the read that follows.
    awIffTag tag;
    unsigned size = 0;
    // The product is formed in 64 bits because a large count times 4 would wrap in 32. For n = 100
    // a chunk of 400 bytes is accepted and one of 396 gives 0.
    if (!isValid() || mIff->beginGet(tag, size) != 0 || std::uint64_t(unsigned(n)) * 4u > size)
        return 0u;
    return unsigned(n);
}

// elementBytes is the size of one array entry, wordBytes that of the unit swapped. Ten float
// vectors have 12 and 4: 120 bytes, swapped as 30 words. An empty array may come with null values.
bool awCacheFileIffIO::writeArray(const awIffTag& tag, const void* values, unsigned n, unsigned elementBytes,
                                  unsigned wordBytes)
{
    if (!isValid() || (n && !values))
        return false;
    std::uint64_t bytes = std::uint64_t(n) * elementBytes;
    if (!writeInt32WithTag(awSizeTag, int(n)) || bytes > 0x7FFFFFF0u)
        return false;
    awCacheIffFill fill{values, std::size_t(bytes / wordBytes), wordBytes};
    if (mIs64)
        return static_cast<awIffFile8*>(mIff)->putChunkFilled(tag, unsigned(bytes), awCacheIffFillSwapped, &fill) == 0;
    return static_cast<awIffFile4*>(mIff)->putChunkFilled(tag, unsigned(bytes), awCacheIffFillSwapped, &fill) == 0;
}

bool awCacheFileIffIO::readArray(const awIffTag& tag, void* values, unsigned n, unsigned elementBytes,
                                 unsigned wordBytes)
{
    if (!isValid())
        return false;
    awIffTag t;
    unsigned size = 0;
    if (mIff->beginGet(t, size) != 0)
        return false;
    // Tag and exact byte count must both match before a byte is copied, so the caller's n bounds
    // what is written to values.
    bool ok = t == tag && std::uint64_t(size) == std::uint64_t(n) * elementBytes && (!n || values);
    // Straight into the caller's array and swapped there, one pass less than through the file's own buffer; in
    // pieces small enough to be still in the processor's cache when they are swapped.
    constexpr unsigned kPiece = 256u << 10;
    unsigned char* bytes = static_cast<unsigned char*>(values);
    // The piece size is a multiple of 4 and 8, so no word straddles two pieces. 25000 double
    // vectors, 600000 bytes, come as 262144, 262144 and 75712.
    for (std::uint64_t done = 0; ok && done < size; done += kPiece) {
        const unsigned take = unsigned(std::min<std::uint64_t>(kPiece, size - done));
        ok = mIff->get(bytes + done, take) == take;
        if (ok)
            awCacheIffSwapCopy(bytes + done, bytes + done, take / wordBytes, wordBytes);
    }
    // Past the chunk whatever it held, as a failed expected chunk always is.
    return mIff->endGet() == 0 && ok;
}

bool awCacheFileIffIO::writeDoubleArray(const double* values, unsigned n)
{
    return writeArray(awDoubleArrayTag, values, n, 8, 8);
}
bool awCacheFileIffIO::readDoubleArray(double* values, unsigned n)
{
    return readArray(awDoubleArrayTag, values, n, 8, 8);
}
bool awCacheFileIffIO::writeFloatArray(const float* values, unsigned n)
{
    return writeArray(awFloatArrayTag, values, n, 4, 4);
}
bool awCacheFileIffIO::readFloatArray(float* values, unsigned n)
{
    return readArray(awFloatArrayTag, values, n, 4, 4);
}
bool awCacheFileIffIO::writeInt32Array(const int* values, unsigned n)
{
    return writeArray(awIntArrayTag, values, n, 4, 4);
}
bool awCacheFileIffIO::readInt32Array(int* values, unsigned n)
{
    return readArray(awIntArrayTag, values, n, 4, 4);
}
bool awCacheFileIffIO::writeDoubleVectorArray(const double* values, unsigned n)
{
    return writeArray(awDoubleVectorArrayTag, values, n, 24, 8);
}
bool awCacheFileIffIO::readDoubleVectorArray(double* values, unsigned n)
{
    return readArray(awDoubleVectorArrayTag, values, n, 24, 8);
}
bool awCacheFileIffIO::writeFloatVectorArray(const float* values, unsigned n)
{
    return writeArray(awFloatVectorArrayTag, values, n, 12, 4);
}
bool awCacheFileIffIO::readFloatVectorArray(float* values, unsigned n)
{
    return readArray(awFloatVectorArrayTag, values, n, 12, 4);
}

bool awCacheFileIffIO::writeChannelName(const awString::IString& name)
{
    return writeIstring(awChannelNameTag, name);
}

bool awCacheFileIffIO::readChannelName(awString::IString& name)
{
    return readIstring(awChannelNameTag, name);
}

// Looks forward only, inside the time group already begun, so a channel stored before the current
// position is not found. A match leaves the position just after the name, where readArraySize
// expects to be.
bool awCacheFileIffIO::findChannelName(const awString::IString& name)
{
    if (!isValid())
        return false;
    for (;;) {
        awIffTag tag;
        unsigned size = 0;
        int r = mIff->beginGet(tag, size);
        if (r != 0 && r != 31)
            return false;
        if (tag != awChannelNameTag) {
            if (mIff->endGet() != 0)
                return false;
            continue;
        }
        // readIstring begins the chunk again and gets the same one, then ends it. After another
        // channel's name the loop passes that channel's size and array as chunks with a different
        // tag.
        awString::IString text;
        if (readIstring(awChannelNameTag, text) && awString::equal(text, name))
            return true;
    }
}

// Follows the format given at construction, not the container open may have chosen: everything but
// mcx gives mc.
awString::IString awCacheFileIffIO::extension()
{
    return awString::IString(std::wcscmp(mFormat.asWChar(), L"mcx") == 0 ? L"mcx" : L"mc");
}

bool awCacheFileIffIO::checkArrayChunk(unsigned n, unsigned elementBytes)
{
    if (!isValid())
        return false;
    awIffTag tag;
    unsigned size = 0;
    // A chunk already begun is handed back as it stands, so the read that follows gets the same chunk.
    if (mIff->beginGet(tag, size) != 0)
        return false;
    // Compares bytes only, not the tag, so one float vector passes as three floats here; the typed
    // read that follows still checks the tag.
    return std::uint64_t(size) == std::uint64_t(n) * elementBytes;
}

bool awCacheFileIffIO::skipArrayChunk()
{
    if (!isValid())
        return false;
    awIffTag tag;
    unsigned size = 0;
    int r = mIff->beginGet(tag, size);
    if (r != 0 && r != 31)
        return false;
    return mIff->endGet() == 0;
}

bool awCacheFileIffIO::writeTag(const awIffTag& tag)
{
    return isValid() && mIff->beginWriteGroup(mIff->getTag(awIffFile::kVomadiForm), tag) == 0;
}

bool awCacheFileIffIO::nextTag()
{
    if (!isValid())
        return false;
    awIffTag tag, type;
    return mIff->beginReadGroup(tag, type) == 0;
}

// Leaves the wanted group begun, so the caller must end it. Other groups are ended unread, which
// moves on to the next one.
bool awCacheFileIffIO::findTag(const awIffTag& wanted)
{
    if (!isValid())
        return false;
    for (;;) {
        awIffTag tag, type;
        int r = mIff->beginReadGroup(tag, type);
        if (r == 32) {
            // A data chunk between groups: pass over it.
            if (mIff->endGet() != 0)
                return false;
            continue;
        }
        if (r != 0)
            return false;
        if (type == wanted)
            return true;
        if (mIff->endReadGroup() != 0)
            return false;
    }
}

bool awCacheFileIffIO::readIstring(const awIffTag& wanted, awString::IString& text)
{
    if (!isValid())
        return false;
    awIffTag tag;
    unsigned size = 0;
    int r = mIff->beginGet(tag, size);
    if (r != 0 && r != 31)
        return false;
    bool ok = false;
    // The upper bound keeps the size within the int that getString takes; the extra byte allocated
    // leaves room for a terminator.
    if (r == 0 && size > 0 && size < 0x7FFFFFF0u && tag == wanted) {
        // The size was checked against the bytes the file still holds before it sizes this buffer.
        char* buffer = static_cast<char*>(std::malloc(std::size_t(size) + 1));
        if (buffer) {
            buffer[0] = 0;
            if (!mIff->getString(buffer, int(size)))
                buffer[0] = 0;
            text = awString::IString(buffer, awString::kUTF8);
            std::free(buffer);
            ok = true;
        }
    }
    // Done on the failure path too, so a rejected chunk is behind the position and the next read
    // meets the one after it.
    mIff->endGet();
    return ok;
}

bool awCacheFileIffIO::writeIstring(const awIffTag& tag, const awString::IString& text)
{
    if (!isValid())
        return false;
    const char* utf8 = text.asUTF8();
    if (!utf8)
        utf8 = "";
    if (mIff->beginPut(tag) != 0)
        return false;
    bool ok = mIff->putString(utf8) == 0;
    return mIff->endPut() == 0 && ok;
}

bool awCacheFileIffIO::writeInt32(int value)
{
    if (!isValid())
        return true;
    return writeInt32WithTag(awInt32Tag, value);
}

// A result of 0 can be a stored zero or a failed read; readInt32WithTag keeps the two apart.
int awCacheFileIffIO::readInt32()
{
    int v = 0;
    return readInt32WithTag(awInt32Tag, v) ? v : 0;
}

bool awCacheFileIffIO::writeInt32WithTag(const awIffTag& tag, int value)
{
    if (!isValid())
        return false;
    unsigned char b[4];
    awCacheIffPutBE32(b, std::uint32_t(value));
    return mIff->putChunk(tag, 4, b) == 0;
}

// value is assigned only after tag and size have both matched, so callers can rely on their own
// default after a failure.
bool awCacheFileIffIO::readInt32WithTag(const awIffTag& tag, int& value)
{
    if (!isValid())
        return false;
    awIffTag t;
    unsigned size = 0;
    const unsigned char* p = static_cast<const unsigned char*>(mIff->getChunk(t, size));
    if (!p || t != tag || size != 4)
        return false;
    value = int(awCacheIffBE32(p));
    return true;
}

bool awCacheFileIffIO::writebool(bool value)
{
    if (!isValid())
        return false;
    unsigned char b = value ? 'T' : 'F';
    return mIff->putChunk(awBoolTag, 1, &b) == 0;
}

bool awCacheFileIffIO::readbool(bool& value)
{
    if (!isValid())
        return false;
    awIffTag t;
    unsigned size = 0;
    const unsigned char* p = static_cast<const unsigned char*>(mIff->getChunk(t, size));
    // Strict on purpose of format: a byte other than T or F is an error, not false.
    if (!p || t != awBoolTag || size != 1 || (p[0] != 'T' && p[0] != 'F'))
        return false;
    value = p[0] == 'T';
    return true;
}
