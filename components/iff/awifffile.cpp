/*
 * Reads and writes chunked files of a 32-bit and a 64-bit kind through one template that forwards
 * to flcore and keeps sizes 32-bit at its interface. Chunk writes take one of two routes: straight
 * to the file or, while fsNeedToBufferData is set, into a static list of memory buffers that
 * endPut, endWriteGroup or an overflow writes out. That list and its counters are shared by all
 * files of the process, so one buffered group can be open at a time. For reading, parseKernel
 * walks the chunks, recurses into groups and hands what it finds to a parser object or to plain
 * callbacks.
 */
#include "components/iff/awifffile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "components/iff/flchunk.h"
#include "components/iff/flcore.h"

// flushBuffers clears this, so buffering lasts for one group and has to be switched on again
// before the next.
bool awIffFile::fsNeedToBufferData = false;
// A malloc array of pointers to objects made with new. It grows by one when a deeper index is
// needed, and its buffers are reused by later chunks until freeBuffers.
awIffBuffer** awIffFile::fsBuffers = nullptr;
int awIffFile::fsBufferCount = 0;
// Index of the buffer that takes data now, -1 when no chunk is open. fsBufferCount, by contrast,
// counts the buffers that exist, whether in use or not.
int awIffBuffer::fsIndex = -1;
int awIffBuffer::fsTotalSize = 0;

// The group state exists once per file kind, whereas the buffers and their index are common to
// both kinds.
template <class K> bool awIffFileKind<K>::fsInGroup = false;
template <class K> awIffTag awIffFileKind<K>::fsGroupTag;
template <class K> awIffTag awIffFileKind<K>::fsGroupType;

namespace {

// A broken calling contract is reported in one line and refused; the process goes on.
int awIffContractFailure(const char* condition, int line)
{
    std::fprintf(stderr, "%s:%d assertion failed (%s)\n", __FILE__, line, condition);
    return -1;
}

// The 32-bit form of a size read from a file of either kind; false when it does not fit.
template <class K> bool awIffNarrowSize(typename K::U s, unsigned& out)
{
    // An unknown size keeps its low two bits and is rebuilt around the 32-bit top bit: a 64-bit
    // unknown form ending in binary 10 becomes 0x80000002. The test must come before the range
    // check, which would reject such a value in the 64-bit kind.
    if (flcore::isUnknown<K>(s)) {
        out = 0x80000000u | unsigned(s & 3);
        return true;
    }
    if (std::uint64_t(s) > 0xFFFFFFFFull)
        return false;
    out = unsigned(s);
    return true;
}

// A 32-bit interface size widened for the file kind: the 32-bit unknown forms become the kind's own.
template <class K> typename K::S awIffWidenSize(unsigned s)
{
    // The reverse of the narrowing: for the 64-bit kind 0x80000001 becomes kTop | 1. A plain cast
    // would turn the mark into an ordinary size of about 2 GiB.
    if (K::k64 && (s & 0x80000000u))
        return typename K::S(K::kTop | (s & 3));
    return typename K::S(s);
}

} // namespace

awIffBuffer::awIffBuffer()
{
    // If this allocation fails, capacity stays 0 and copyToBuffer tries again on first use, since
    // realloc of a null pointer acts as malloc.
    mBytes = static_cast<unsigned char*>(std::malloc(1024));
    mCapacity = mBytes ? 1024 : 0;
}

awIffBuffer::~awIffBuffer()
{
    std::free(mBytes);
}

int awIffParserCallback::setMethodsToUse(int i)
{
    // A number outside 1 to 4 leaves the current method set in place.
    if (!(i > 0 && i < 5))
        return awIffContractFailure("i>0 && i<5", __LINE__);
    mMethodSet = i;
    return 0;
}

int awIffParserCallback::iffListMethod(awIffFile* f, const awIffTag& tag, const awIffTag& type)
{
    switch (mMethodSet) {
    case 1:
        return iffVListMethod1(f, tag, type);
    case 2:
        return iffVListMethod2(f, tag, type);
    case 3:
        return iffVListMethod3(f, tag, type);
    case 4:
        return iffVListMethod4(f, tag, type);
    default:
        return 0;
    }
}

int awIffParserCallback::iffFormMethod(awIffFile* f, const awIffTag& tag, const awIffTag& type)
{
    switch (mMethodSet) {
    case 1:
        return iffVFormMethod1(f, tag, type);
    case 2:
        return iffVFormMethod2(f, tag, type);
    case 3:
        return iffVFormMethod3(f, tag, type);
    case 4:
        return iffVFormMethod4(f, tag, type);
    default:
        return 0;
    }
}

// A result of 0 tells parseKernel to close the chunk and go on; any other value takes the place of
// the read result there.
int awIffParserCallback::iffLeafMethod(awIffFile* f, const awIffTag& tag, std::uint64_t size)
{
    switch (mMethodSet) {
    case 1:
        return iffVLeafMethod1(f, tag, size);
    case 2:
        return iffVLeafMethod2(f, tag, size);
    case 3:
        return iffVLeafMethod3(f, tag, size);
    case 4:
        return iffVLeafMethod4(f, tag, size);
    default:
        return 0;
    }
}

// Call this with no buffered chunk open: fsIndex is not reset, and the next beginPut counts on
// from it. The objects go with delete and the array with free, to match how beginPut made them.
void awIffFile::freeBuffers()
{
    for (int i = 0; i < fsBufferCount; ++i)
        delete fsBuffers[i];
    std::free(fsBuffers);
    fsBuffers = nullptr;
    fsBufferCount = 0;
    awIffBuffer::fsTotalSize = 0;
}

bool awIffFile::popbool(const unsigned char*& cursor, unsigned& left, bool& value)
{
    if (left < 1)
        return false;
    // Exactly 1 reads as true; any other byte, 2 for instance, is false.
    value = *cursor++ == 1;
    --left;
    return true;
}

bool awIffFile::popTbyte(const unsigned char*& cursor, unsigned& left, unsigned char& value)
{
    if (left < 1)
        return false;
    value = *cursor++;
    --left;
    return true;
}

bool awIffFile::popTuInt32(const unsigned char*& cursor, unsigned& left, std::uint32_t& value)
{
    // With too few bytes left, the cursor, the count and the value stay untouched, so the caller
    // can stop at a known place. Otherwise bytes 00 00 01 02 give 258 and left drops by 4.
    if (left < 4)
        return false;
    value = flcore::getBE32(cursor);
    cursor += 4;
    left -= 4;
    return true;
}

template <class K> awIffFileKind<K>::~awIffFileKind()
{
    if (mFile)
        close();
}

template <class K> bool awIffFileKind<K>::open(const char* path, const char* mode, long, long)
{
    // The old file is closed before the new one is tried, so a failed open leaves the object with
    // no file. The two long arguments are ignored.
    if (mFile)
        close();
    mFile = flcore::open<K>(path, mode);
    return mFile != nullptr;
}

template <class K> bool awIffFileKind<K>::reopen(const char* path, const char* mode)
{
    if (!mFile)
        return open(path, mode, 0, 0);
    // The name is copied before the close because the handle it is stored in goes away there. A
    // null path reopens the same file, for example in another mode.
    std::string name = path ? std::string(path) : mFile->name;
    flcore::close(mFile);
    mFile = flcore::open<K>(name.c_str(), mode);
    return mFile != nullptr;
}

template <class K> bool awIffFileKind<K>::fileError() const
{
    return mFile && mFile->stream && ferror(mFile->stream);
}

template <class K> int awIffFileKind<K>::close()
{
    if (!mFile)
        return -1;
    int r = flcore::close(mFile);
    // Cleared whatever the close returned, so the destructor does not close the same handle again.
    mFile = nullptr;
    return r;
}

template <class K> int awIffFileKind<K>::quickClose()
{
    if (!mFile)
        return -1;
    // Drops the write flag first, so that flcore::close meets a handle that no longer counts as
    // writable.
    mFile->fileFlags &= ~flcore::kWrite;
    int r = flcore::close(mFile);
    mFile = nullptr;
    return r;
}

template <class K> int awIffFileKind<K>::flush()
{
    if (!mFile)
        return flcore::seterror(24);
    flcore::flushBuffer(mFile);
    return errno;
}

template <class K> int awIffFileKind<K>::seek(std::int64_t offset, int whence)
{
    return mFile ? flcore::seek(mFile, offset, whence) : flcore::seterror(24);
}

template <class K> std::int64_t awIffFileKind<K>::tell()
{
    return mFile ? mFile->cur->position : -1;
}

template <class K> int awIffFileKind<K>::size()
{
    // The byte count is cut to 32 bits and returned as int, so the result is meaningful for files
    // below 2 GiB.
    return mFile ? int(std::uint32_t(flcore::fileBytes(mFile))) : 0;
}

template <class K> void awIffFileKind<K>::setTmp(int flag)
{
    if (mFile && !(mFile->fileFlags & (flcore::kStream | flcore::kSocket | 0x80 | flcore::kTerminal)))
        mFile->fileFlags = flag ? (mFile->fileFlags | flcore::kTmp) : (mFile->fileFlags & ~flcore::kTmp);
}

template <class K> int awIffFileKind<K>::isTtyFile()
{
    return mFile && (mFile->fileFlags & flcore::kTerminal) ? 1 : 0;
}

template <class K> unsigned awIffFileKind<K>::read(void* buffer, unsigned n)
{
    return mFile ? unsigned(flcore::readBytes(mFile, buffer, n)) : 0;
}

template <class K> unsigned awIffFileKind<K>::get(void* buffer, unsigned n)
{
    return mFile ? unsigned(flcore::get(mFile, buffer, n)) : 0;
}

template <class K> void* awIffFileKind<K>::beginRead(unsigned n)
{
    if (!mFile)
        return nullptr;
    // An ordinary if, so both branches are compiled for both kinds; the casts make that possible,
    // and the branch that runs is the one whose handle type matches K.
    if (K::k64)
        return FLbgnread8(reinterpret_cast<_FLfile8*>(mFile), std::int64_t(n));
    return FLbgnread(reinterpret_cast<_FLfile*>(mFile), std::int32_t(n));
}

template <class K> unsigned awIffFileKind<K>::unread(const void* bytes, unsigned n)
{
    return mFile ? unsigned(flcore::unread(mFile, bytes, n)) : 0;
}

template <class K> unsigned awIffFileKind<K>::unget(const void* bytes, unsigned n)
{
    if (!mFile)
        return 0;
    // Giving back more than has been taken from the current chunk would wrap its unsigned offset.
    // At offset 10, four bytes may go back and leave 6, but twelve are refused with error 13.
    if (n > mFile->cur->offset) {
        flcore::seterror(13);
        return 0;
    }
    std::size_t r = flcore::unread(mFile, bytes, n);
    mFile->cur->offset -= typename K::U(r);
    return unsigned(r);
}

// Ignores the buffering switch, unlike put. Bytes written this way during a buffered group reach
// the file layer ahead of the chunks still in memory.
template <class K> unsigned awIffFileKind<K>::write(const void* bytes, unsigned n)
{
    return mFile ? unsigned(flcore::writeBytes(mFile, bytes, n)) : 0;
}

template <class K> unsigned awIffFileKind<K>::put(const void* bytes, unsigned n)
{
    if (fsNeedToBufferData)
        return unsigned(copyToBuffer(bytes, n));
    return mFile ? unsigned(flcore::put(mFile, bytes, n)) : 0;
}

template <class K> void* awIffFileKind<K>::beginWrite(unsigned n)
{
    return mFile ? flcore::bgnwrite(mFile, typename K::S(n)) : nullptr;
}

template <class K> int awIffFileKind<K>::endWrite(unsigned n)
{
    return mFile ? flcore::endwrite(mFile, typename K::S(n)) : flcore::seterror(24);
}

template <class K> void* awIffFileKind<K>::insertBytes(int)
{
    flcore::seterror(24);
    return nullptr;
}

template <class K> int awIffFileKind<K>::beginGet(awIffTag& tag, unsigned& size)
{
    if (!mFile)
        return flcore::seterror(24);
    std::uint32_t t = 0;
    typename K::U s = 0;
    int r = flcore::bgnget(mFile, &t, &s);
    // Code 31 announces a group rather than a leaf, which parseKernel follows with beginReadGroup.
    // With any other nonzero code tag and size keep their old values.
    if (r == 0 || r == 31) {
        unsigned narrow = 0;
        if (!awIffNarrowSize<K>(s, narrow))
            return flcore::seterror(16);
        tag = awIffTag(t);
        size = narrow;
    }
    return r;
}

template <class K> int awIffFileKind<K>::endGet()
{
    return mFile ? flcore::endget(mFile) : flcore::seterror(24);
}

template <class K> void* awIffFileKind<K>::sharedGet(unsigned n)
{
    return mFile ? flcore::sget(mFile, typename K::U(n)) : nullptr;
}

template <class K> int awIffFileKind<K>::beginPut(const awIffTag& tag, unsigned size)
{
    if (fsNeedToBufferData) {
        // While buffering, size is ignored, because the length is taken from the bytes collected
        // by the time the chunk is written. The index moves by one per chunk, so one more slot is
        // enough when the list is too short.
        ++awIffBuffer::fsIndex;
        if (awIffBuffer::fsIndex >= fsBufferCount) {
            void* grown = std::realloc(fsBuffers, sizeof(awIffBuffer*) * std::size_t(fsBufferCount + 1));
            if (!grown) {
                // Takes the step back, so the index does not point past the list after a failed
                // allocation.
                --awIffBuffer::fsIndex;
                return -1;
            }
            fsBuffers = static_cast<awIffBuffer**>(grown);
            fsBuffers[fsBufferCount++] = new awIffBuffer;
        }
        // Setting the tag is enough for a reused buffer, as flushBuffer put mUsed back to 0 when
        // it wrote the previous chunk.
        fsBuffers[awIffBuffer::fsIndex]->mTag = tag;
        return 0;
    }
    return mFile ? flcore::bgnput(mFile, tag.value(), awIffWidenSize<K>(size)) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::beginPut(const awIffTag& tag)
{
    return beginPut(tag, 0x80000000u);
}

template <class K> int awIffFileKind<K>::endPut()
{
    if (fsNeedToBufferData) {
        // Inside a group the finished chunk stays in memory and the index stays on it;
        // endWriteGroup writes the whole run later.
        if (fsInGroup)
            return 0;
        if (awIffBuffer::fsIndex < 0)
            return awIffContractFailure("awIffBuffer::fsIndex >= -1", __LINE__);
        // Outside a group the open chunk sits in buffer 0. It is written at once and the index
        // returns to -1, ready for the next one.
        int r = flushBuffer(0, false);
        --awIffBuffer::fsIndex;
        return r;
    }
    // Also the way a chunk ends when copyToBuffer has switched to direct writing halfway:
    // flushBuffers left that chunk open in the file, and this closes it.
    return mFile ? flcore::endput(mFile) : flcore::seterror(24);
}

// Lends the data: the pointer comes from sget and is not the caller's to free. Use readChunk for a
// block that the caller owns.
template <class K> void* awIffFileKind<K>::getChunk(awIffTag& tag, unsigned& size)
{
    if (!mFile)
        return nullptr;
    // Chunks are served inside an open group; at the top level the answer is null with error 25.
    // awIffFile4::copy relies on this to go on to beginReadGroup.
    if (!mFile->cur->parent) {
        flcore::seterror(25);
        return nullptr;
    }
    std::uint32_t t = 0;
    typename K::U s = 0;
    if (flcore::bgnget(mFile, &t, &s) != 0)
        return nullptr;
    unsigned narrow = 0;
    if (!awIffNarrowSize<K>(s, narrow)) {
        flcore::endget(mFile);
        flcore::seterror(16);
        return nullptr;
    }
    tag = awIffTag(t);
    size = narrow;
    unsigned char* p = flcore::sget(mFile, s);
    // The chunk is closed even after a failed read, to keep the nesting balanced. The error is
    // saved first and put back afterwards, because endget may change flerrno.
    int err = flerrno;
    int r = flcore::endget(mFile);
    if (err) {
        flerrno = err;
        return nullptr;
    }
    return r ? nullptr : p;
}

template <class K> void* awIffFileKind<K>::readChunk(awIffTag& tag, unsigned& size)
{
    unsigned n = 0;
    void* p = getChunk(tag, n);
    size = n;
    if (!p)
        return nullptr;
    // An empty chunk still gets a one-byte block, so a null result means failure and not a size of
    // zero.
    void* copy = std::malloc(n ? n : 1);
    if (!copy) {
        flcore::seterror(33);
        return nullptr;
    }
    std::memcpy(copy, p, n);
    return copy;
}

template <class K> int awIffFileKind<K>::putChunk(const awIffTag& tag, unsigned size, const void* data)
{
    if (fsNeedToBufferData) {
        int r = beginPut(tag, size);
        if (r)
            return r;
        // copyToBuffer answers the number of bytes it took, so anything but size is a failure. If
        // it overflowed into direct writing, the endPut below takes the direct route as well.
        if (copyToBuffer(data, size) != int(size))
            return -1;
        return endPut();
    }
    if (!mFile)
        return flcore::seterror(24);
    // In the 32-bit kind the top bit marks an unknown size, so 0x80000000 bytes or more cannot be
    // stated in a header.
    if (K::k64 == false && (size & 0x80000000u))
        return flcore::seterror(16);
    return flcore::putchunk(mFile, tag.value(), typename K::S(size), data);
}

template <class K> void* awIffFileKind<K>::getTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type)
{
    unsigned n = 0;
    unsigned char* p = static_cast<unsigned char*>(getChunk(tag, n));
    if (!p)
        return nullptr;
    // The type takes the first four bytes. A chunk of 12 gives a size of 8 and a pointer four
    // bytes in; one below 4 cannot hold a type.
    if (n < 4) {
        flcore::seterror(16);
        return nullptr;
    }
    type = awIffTag(flcore::getBE32(p));
    size = n - 4;
    return p + 4;
}

template <class K> void* awIffFileKind<K>::readTypedChunk(awIffTag& tag, unsigned& size, awIffTag& type)
{
    unsigned n = 0;
    unsigned char* p = static_cast<unsigned char*>(readChunk(tag, n));
    if (!p)
        return nullptr;
    if (n < 4) {
        std::free(p);
        flcore::seterror(16);
        return nullptr;
    }
    type = awIffTag(flcore::getBE32(p));
    size = n - 4;
    // Moves the data down over the type, so that the returned pointer is the start of the malloc
    // block and can be passed to free. The ranges overlap, hence memmove.
    std::memmove(p, p + 4, n - 4);
    return p;
}

template <class K>
int awIffFileKind<K>::putTypedChunk(const awIffTag& tag, unsigned size, const void* data, const awIffTag& type)
{
    if (!mFile)
        return flcore::seterror(24);
    // Leaves headroom for the four type bytes added below: 0x7FFFFFF0 + 4 still fits a signed
    // 32-bit size.
    if (size > 0x7FFFFFF0u)
        return flcore::seterror(16);
    return flcore::putchunkTyped(mFile, tag.value(), typename K::S(size) + 4, data, type.value());
}

template <class K> void* awIffFileKind<K>::beginWriteBufferedChunk(const awIffTag& tag, unsigned size)
{
    if (!mFile)
        return nullptr;
    if (K::k64)
        return FLbgnwbchunk8(reinterpret_cast<_FLfile8*>(mFile), tag.value(), std::int64_t(size));
    return FLbgnwbchunk(reinterpret_cast<_FLfile*>(mFile), tag.value(), std::int32_t(size));
}

template <class K> int awIffFileKind<K>::endWriteBufferedChunk(unsigned size)
{
    if (!mFile)
        return flcore::seterror(24);
    if (K::k64)
        return FLendwbchunk8(reinterpret_cast<_FLfile8*>(mFile), std::int64_t(size));
    return FLendwbchunk(reinterpret_cast<_FLfile*>(mFile), std::int32_t(size));
}

template <class K> int awIffFileKind<K>::beginReadGroup(awIffTag& tag, awIffTag& type)
{
    if (!mFile)
        return flcore::seterror(24);
    std::uint32_t t = 0, ty = 0;
    int r = flcore::bgnrgroup(mFile, &t, &ty);
    if (r == 0) {
        tag = awIffTag(t);
        type = awIffTag(ty);
    }
    return r;
}

template <class K> int awIffFileKind<K>::endReadGroup()
{
    return mFile ? flcore::endrgroup(mFile) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::beginWriteGroup(const awIffTag& tag, const awIffTag& type)
{
    if (fsNeedToBufferData) {
        // While buffering, groups do not nest and none may start with a chunk open, since there is
        // a single remembered tag and type. Nothing is written yet: the header needs a total that
        // is known at the end.
        if (fsInGroup)
            return awIffContractFailure("!fInGroup", __LINE__);
        if (awIffBuffer::fsIndex != -1)
            return awIffContractFailure("awIffBuffer::fsIndex == -1", __LINE__);
        fsInGroup = true;
        fsGroupTag = tag;
        fsGroupType = type;
        awIffBuffer::fsTotalSize = 0;
        return 0;
    }
    return mFile ? flcore::bgnwgroup(mFile, tag.value(), type.value()) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::endWriteGroup()
{
    if (fsNeedToBufferData) {
        if (!fsInGroup)
            return awIffContractFailure("fInGroup", __LINE__);
        fsInGroup = false;
        return flushBuffers(false);
    }
    return mFile ? flcore::endwgroup(mFile) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::skipGroup()
{
    if (!mFile)
        return flcore::seterror(24);
    // Skips by opening the group and closing it unread; passing over the contents is left to
    // endrgroup.
    int r = flcore::bgnrgroup(mFile, nullptr, nullptr);
    if (r)
        return flerrno ? flerrno : r;
    return flcore::endrgroup(mFile);
}

template <class K> char* awIffFileKind<K>::getString(char* buffer, int length)
{
    return mFile ? flcore::gets(mFile, buffer, length) : nullptr;
}

template <class K> int awIffFileKind<K>::putString(const char* text)
{
    if (!text)
        return flcore::seterror(16);
    // The terminator is stored too, so "abc" takes four bytes.
    if (fsNeedToBufferData)
        return copyToBuffer(text, unsigned(std::strlen(text) + 1)) >= 0 ? 0 : -1;
    return mFile ? flcore::puts(mFile, text) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::putString(const char* text, unsigned length)
{
    if (!text)
        return flcore::seterror(16);
    // Copies length + 1 bytes, so text must be readable that far, with its terminator at
    // text[length]. The direct route hands puts the text without the length.
    if (fsNeedToBufferData)
        return copyToBuffer(text, length + 1) >= 0 ? 0 : -1;
    return mFile ? flcore::puts(mFile, text) : flcore::seterror(24);
}

template <class K> int awIffFileKind<K>::memoryInfo(int& overhead)
{
    long over = 0;
    const long bytes = K::k64 ? FLfminfo8(reinterpret_cast<_FLfile8*>(mFile), &over)
                              : FLfminfo(reinterpret_cast<_FLfile*>(mFile), &over);
    overhead = int(over);
    return int(bytes);
}

template <class K> awIffTag awIffFileKind<K>::getTag(VomadiIffTag kind) const
{
    if (kind == kVomadiCatalogue)
        return K::k64 ? awIffTag::kCAT8 : awIffTag::kCAT4;
    if (kind == kVomadiList)
        return K::k64 ? awIffTag::kLIS8 : awIffTag::kLIS4;
    return K::k64 ? awIffTag::kFOR8 : awIffTag::kFOR4;
}

// Returns 1 at a normal end and another nonzero code when stopped. A group is handled by calling
// itself: the inner call returns 1 at the group's end, the outer one closes the group and carries
// on with the next chunk.
template <class K> int awIffFileKind<K>::parseKernel()
{
    for (;;) {
        awIffTag tag;
        unsigned size = 0;
        int r = beginGet(tag, size);
        // The end of a group is reported as a leaf with tag kGEND and size 0; the group itself is
        // still open then and is closed by the calling level.
        if (r == 1) {
            if (mParserCallback)
                mParserCallback->iffLeafMethod(this, awIffTag::kGEND, 0);
            else if (mLeafCallback)
                mLeafCallback(this, awIffTag::kGEND, 0);
            return 1;
        }
        if (r == 0) {
            int leaf = mParserCallback ? mParserCallback->iffLeafMethod(this, tag, size)
                       : mLeafCallback ? mLeafCallback(this, tag, size)
                                       : 0;
            if (leaf == 0) {
                if ((r = endGet()) != 0)
                    return r;
                continue;
            }
            r = leaf;
        }
        // Code 8 counts as the regular end when no group is open, so the error is cleared. Inside
        // a group the same code falls through and is returned as an error.
        if (r == 8 && mFile && !mFile->cur->parent) {
            flerrno = 0;
            return 1;
        }
        if (r == 31) {
            awIffTag groupTag, type;
            r = beginReadGroup(groupTag, type);
            if (r == 0) {
                // Masking off the last character lets the 4 and 8 variants of a tag match alike.
                // Groups that fail this test go to the list callback.
                bool form = (groupTag.value() & 0xFFFFFF00u) == awIffTag::kFORx.value() ||
                            (groupTag.value() & 0xFFFFFF00u) == awIffTag::kPROx.value();
                int hook = 0;
                if (mParserCallback) {
                    if (form)
                        mParserCallback->iffFormMethod(this, groupTag, type);
                    else
                        mParserCallback->iffListMethod(this, groupTag, type);
                } else if (form && mFormCallback)
                    hook = mFormCallback(this, groupTag, type);
                else if (!form && mListCallback)
                    hook = mListCallback(this, groupTag, type);
                if (hook == 0) {
                    r = parseKernel();
                    if (r == 1)
                        r = endReadGroup();
                } else
                    r = hook;
            }
        }
        if (r == 0)
            continue;
        // These two codes go up without being stored in flerrno; the other nonzero codes are
        // recorded below.
        if (r == 1 || r == 47)
            return r;
        flerrno = r;
        return r;
    }
}

template <class K> int awIffFileKind<K>::copyToBuffer(const void* bytes, unsigned n)
{
    if (awIffBuffer::fsIndex < 0 || awIffBuffer::fsIndex >= fsBufferCount)
        return awIffContractFailure("awIffBuffer::fsIndex >= 0", __LINE__);
    // The limit covers all buffered chunks together. With 65,000 bytes held, 536 more still fit,
    // but 537 move the group to direct writing: what is held goes out, the current chunk stays
    // open in the file, and the new bytes follow it there.
    if (std::int64_t(awIffBuffer::fsTotalSize) + n > 65536) {
        fsNeedToBufferData = false;
        fsInGroup = false;
        int r = flushBuffers(true);
        if (r)
            return r;
        std::size_t w = mFile ? flcore::put(mFile, bytes, n) : 0;
        return w == n ? int(n) : flerrno;
    }
    awIffBuffer* b = fsBuffers[awIffBuffer::fsIndex];
    // Keeps four spare bytes and grows by at least 1,024. At capacity 1,024 with 1,000 used, 21
    // more bytes make 1,025 and raise it to 2,048; 2,000 more would add 2,004.
    if (std::int64_t(b->mUsed) + n + 4 > b->mCapacity) {
        int grow = int(n + 4 > 1024 ? n + 4 : 1024);
        void* p = std::realloc(b->mBytes, std::size_t(b->mCapacity + grow));
        if (!p)
            return 0;
        b->mBytes = static_cast<unsigned char*>(p);
        b->mCapacity += grow;
    }
    // With no bytes to copy the pointer may be null, which memcpy does not allow.
    if (n)
        std::memcpy(b->mBytes + b->mUsed, bytes, n);
    b->mUsed += int(n);
    awIffBuffer::fsTotalSize += int(n);
    return int(n);
}

template <class K> int awIffFileKind<K>::flushBuffer(int index, bool keepOpen)
{
    if (!mFile || index < 0 || index >= fsBufferCount)
        return -1;
    awIffBuffer* b = fsBuffers[index];
    // A chunk that stays open is started with size -1, because more data will follow; a finished
    // one gets its exact length.
    int r = flcore::bgnput(mFile, b->mTag.value(), keepOpen ? typename K::S(-1) : typename K::S(b->mUsed));
    if (!r && b->mUsed && flcore::put(mFile, b->mBytes, std::size_t(b->mUsed)) != std::size_t(b->mUsed))
        r = flerrno ? flerrno : 13;
    if (!r && !keepOpen)
        r = flcore::endput(mFile);
    // Reset on failure too, so the next chunk to use this buffer does not start with old bytes.
    b->mUsed = 0;
    return r;
}

template <class K> int awIffFileKind<K>::flushBuffers(bool switchToDirect)
{
    fsNeedToBufferData = false;
    if (!mFile)
        return -1;
    int r = 0;
    int last = awIffBuffer::fsIndex;
    // The overflow route: the group is opened with no total given, earlier chunks are written
    // whole and the last is left open. With last at 2, chunks 0 and 1 are closed and 2 stays open
    // for the caller's bytes.
    if (switchToDirect) {
        r = flcore::bgnwgroup(mFile, fsGroupTag.value(), fsGroupType.value());
        for (int i = 0; !r && i < last; ++i)
            r = flushBuffer(i, false);
        if (!r && last >= 0)
            r = flushBuffer(last, true);
    } else {
        // The total starts with the four bytes of the group type and adds a header and the padded
        // data per chunk. Nine data bytes count as 12 in the 32-bit kind and 16 in the 64-bit one.
        // Since the header is written from this sum, it has to match the padding that endput
        // applies.
        std::uint64_t total = 4;
        unsigned mask = K::k64 ? 7 : 3;
        for (int i = 0; i <= last && i < fsBufferCount; ++i)
            total += K::kHeader + ((std::uint64_t(fsBuffers[i]->mUsed) + mask) & ~std::uint64_t(mask));
        if (total > 0x7FFFFFF0u)
            r = flcore::seterror(16);
        if (!r)
            r = flcore::bgnput(mFile, fsGroupTag.value(), typename K::S(total));
        unsigned char t[4];
        flcore::putBE32(t, fsGroupType.value());
        if (!r && flcore::put(mFile, t, 4) != 4)
            r = flerrno ? flerrno : 13;
        // The chunks below are children of this one and need a context of their own, which must be
        // freed again before endput can close the group's chunk.
        if (!r)
            r = flcore::newcontext(mFile);
        for (int i = 0; !r && i <= last && i < fsBufferCount; ++i)
            r = flushBuffer(i, false);
        if (!r) {
            flcore::freecontext(mFile);
            r = flcore::endput(mFile);
        }
    }
    // Also reached after a write error, so the next group starts from an empty list. The buffers
    // themselves are kept for reuse.
    awIffBuffer::fsIndex = -1;
    awIffBuffer::fsTotalSize = 0;
    return r;
}

// Lets fill produce the bytes where they are needed, sparing a full-size copy when writing
// directly. fill receives the start offset and a count and may be called several times, in rising
// order, so it must not depend on getting everything at once.
template <class K>
int awIffFileKind<K>::putChunkFilled(const awIffTag& tag, unsigned n, awIffFill fill, const void* context)
{
    if (!mFile)
        return flcore::seterror(24);
    constexpr std::size_t kPiece = 65536;
    constexpr std::size_t kRun = 16 * kPiece;
    // Both cases need putChunk's own handling, be it collecting into the buffers or its size
    // check, so the data is made in one block and passed on.
    if (fsNeedToBufferData || (!K::k64 && (n & 0x80000000u))) {
        unsigned char* scratch = static_cast<unsigned char*>(std::malloc(n ? n : 1));
        if (!scratch)
            return flcore::seterror(33);
        fill(scratch, context, 0, n);
        int r = putChunk(tag, n, scratch);
        std::free(scratch);
        return r;
    }
    flcore::File<K>* f = mFile;
    int r = flcore::bgnput(f, tag.value(), typename K::S(n));
    if (r)
        return r;
    // A first write after a read goes through the ordinary path once, which repositions the stream.
    if (f->fileFlags & flcore::kLastRead)
        flcore::writeBytes(f, "", 0);
    // Up to 262,144 bytes are filled in one go if they fit the buffer with at least one byte to
    // spare.
    if (f->wb && n <= 4 * kPiece && std::int64_t(f->wbCursor) + n < f->wbCap) {
        fill(f->wb + f->wbCursor, context, 0, n);
        f->wbCursor += int(n);
        // wbFill is the high mark of valid bytes. It is raised but not lowered, as the cursor may
        // stand inside data already there.
        if (f->wbFill < f->wbCursor)
            f->wbFill = f->wbCursor;
        f->cur->position += n;
        f->cur->offset += n;
    } else if (f->wb && std::size_t(f->wbCap) > 2 * kPiece) {
        // Large data: swapped in whole pieces straight into the write-behind buffer, which goes out in runs of
        // about 1 MiB. The page cache takes such runs for much less per byte than 64 KiB writes, and a run still
        // stays in the processor's cache between the swap and the system's copy (a full 5 MiB buffer does not).
        const std::size_t limit = std::min(std::size_t(f->wbCap - 1), kRun);
        for (std::size_t from = 0; from < n;) {
            std::size_t cursor = std::size_t(f->wbCursor);
            // Room is rounded down to whole pieces. With a limit of 1,048,576 and the cursor at
            // 100,000, 14 pieces or 917,504 bytes fit; at 1,000,000 less than one piece is left,
            // so the buffer is flushed and the loop tries again.
            std::size_t room = cursor < limit ? (limit - cursor) / kPiece * kPiece : 0;
            if (room == 0) {
                if (!flcore::flushBuffer(f))
                    return flerrno ? flerrno : flcore::seterror(40);
                continue;
            }
            std::size_t count = n - from < room ? n - from : room;
            fill(f->wb + f->wbCursor, context, from, count);
            f->wbCursor += int(count);
            if (f->wbFill < f->wbCursor)
                f->wbFill = f->wbCursor;
            f->cur->position += std::int64_t(count);
            f->cur->offset += typename K::U(count);
            from += count;
        }
    } else {
        // Large data without a buffer of room: swapped piece by piece in a block that stays in the cache, each
        // piece written at once.
        unsigned char piece[kPiece];
        // Bytes still waiting in the buffer belong before this data, so they must go out ahead of
        // the direct writes.
        flcore::flushBuffer(f);
        for (std::size_t from = 0; from < n;) {
            std::size_t count = n - from < kPiece ? n - from : kPiece;
            fill(piece, context, from, count);
            if (flcore::directWrite(f, piece, std::uint32_t(count)) != count)
                return flerrno ? flerrno : flcore::seterror(40);
            // Unlike the buffered branches, this one advances just the chunk offset; the file
            // position used below is left to directWrite.
            f->cur->offset += typename K::U(count);
            from += count;
        }
    }
    // Size and end are raised, not lowered, so overwriting the middle of a longer file keeps its
    // length.
    if (f->size < f->cur->position)
        f->size = f->cur->position;
    if (f->endpos < f->cur->position)
        f->endpos = f->cur->position;
    return flcore::endput(f);
}

// The template bodies live in this source file, so a further kind would need its own line here to
// link.
template class awIffFileKind<FLkind32>;
template class awIffFileKind<FLkind64>;

void awIffFile4::initInheritance(_FLfile* handle)
{
    // Passing the handle already held is harmless; a different one replaces it after a close. The
    // object owns the handle from here on, and its destructor closes it.
    if (mFile && mFile != handle)
        close();
    mFile = handle;
}

// Copies one chunk, or one group with all it contains. Returns 0 when something was copied, 1 when
// the source has nothing more at this level and -1 on failure; a caller repeats it until the
// result is not 0.
int awIffFile4::copy(awIffFile4* source, awIffFile4* destination)
{
    if (!source || !destination)
        return -1;
    awIffTag tag;
    unsigned size = 0;
    void* data = source->getChunk(tag, size);
    // No data can mean a group, the end of the level or an error; the attempt to open a group
    // below tells the first from the others.
    if (data)
        return destination->putChunk(tag, size, data) == 0 ? 0 : -1;
    awIffTag type;
    if (source->beginReadGroup(tag, type) != 0)
        return 1;
    if (destination->beginWriteGroup(tag, type) != 0)
        return -1;
    int r;
    // Calls itself for the members of the group until it answers 1, the normal end, after which
    // both groups are closed.
    while ((r = copy(source, destination)) == 0) {
    }
    if (r < 0)
        return -1;
    if (destination->endWriteGroup() != 0 || source->endReadGroup() != 0)
        return -1;
    return 0;
}
