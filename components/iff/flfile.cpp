/*
 * Exposes the flcore file templates as plain functions in two parallel families: file functions
 * whose names end in 8 work on FLkind64 files, their counterparts on FLkind32 files. Steps that
 * need more than one flcore call sit in templates in the unnamed namespace, so both families share
 * one body. A handle starts at one of the open functions and ends at a close; a reopen may also
 * end it, so callers must go on with the pointer it returns. The last functions stand apart from
 * file handles: a write loop on a raw descriptor and access to the error codes.
 */
#include "components/iff/flfile.h"

#include "components/iff/flcore.h"

int flerrno = 0;
int floserror = 0;
int fldelay = 0;

namespace {

// A single slot: a second FLpushoserror before FLpoposerror overwrites the first saved value, so
// the pairs cannot nest.
int gsFlSavedOsError = 0;

// Rewinds the file in place when it can, and otherwise closes it and opens anew. The old handle
// stays valid only in the rewind case; on the other paths it has been closed, even when the result
// is null.
template <class K> flcore::File<K>* flReopenKind(const char* path, const char* mode, flcore::File<K>* file)
{
    if (!file)
        return flcore::open<K>(path, mode);
    if (!mode || (mode[0] != 'r' && mode[0] != 'w')) {
        flcore::close(file);
        flcore::seterror(24);
        return nullptr;
    }
    // True for 'r' on a file with kRead set, or 'w' on one without it. The exact match with "r"
    // below narrows this further, so "w" and longer modes such as "rb" take the close and open
    // path.
    bool sameDirection = (mode[0] == 'r') == ((file->fileFlags & flcore::kRead) != 0);
    if (sameDirection && !(file->fileFlags & flcore::kStream) && std::strcmp(mode, "r") == 0 &&
        (!path || file->name == path)) {
        // Leave every nested context first, since the rewind must end with the root as the current
        // one. The root's fields are then cleared so that parsing starts afresh.
        while (file->cur->parent)
            flcore::freecontext(file);
        file->root.tag = 0;
        file->root.size = 0;
        file->root.offset = 0;
        flcore::seek(file, 0, 0, false);
        return file;
    }
    // Copy the name before closing, because file->name belongs to the object being closed. A null
    // path means the same file again.
    std::string name = path ? std::string(path) : file->name;
    flcore::close(file);
    return flcore::open<K>(name.c_str(), mode);
}

// Replaces the write buffer. A capacity of zero or less leaves the file without one.
template <class K> void flInitializeBufferKind(flcore::File<K>* f, int capacity)
{
    if (!f)
        return;
    // Flush while the old buffer still exists, as it is freed on the next line.
    flcore::flushBuffer(f);
    delete[] f->wb;
    f->wb = nullptr;
    f->wbCap = 0;
    if (capacity > 0) {
        // The allocation has 256 bytes beyond the recorded capacity: 4096 allocates 4352 but
        // stores 4096 in wbCap. If it fails, wb stays null and wbCap 0, so the two always agree.
        f->wb = new (std::nothrow) unsigned char[std::size_t(capacity) + 256];
        f->wbCap = f->wb ? capacity : 0;
    }
}

template <class K> std::size_t flUngetKind(flcore::File<K>* f, const void* bytes, std::size_t n)
{
    // No more can be put back than the current context has consumed. With offset 10, n = 12 is
    // refused with error 13, while n = 4 fully accepted leaves offset 6.
    if (n > f->cur->offset) {
        flcore::seterror(13);
        return 0;
    }
    std::size_t r = flcore::unread(f, bytes, n);
    // Subtract what unread accepted, not what was asked for, so a partial result keeps the offset
    // right.
    f->cur->offset -= typename K::U(r);
    return r;
}

template <class K> int flFlushStream(flcore::File<K>* f)
{
    if (!f || !f->stream)
        return flcore::seterror(24);
    // Empty the file's own buffer into the stream first; fflush can only push out bytes the stream
    // already holds.
    flcore::flushBuffer(f);
    return fflush(f->stream) == 0 ? 0 : flcore::setoserror(errno);
}

// Returns buffer bytes and, if asked, stores object overhead separately. A null file sums over the
// open files of this kind only, as each K has its own list.
template <class K> long flFminfoKind(flcore::File<K>* f, long* overhead)
{
    const long object = K::k64 ? 352 : 304;
    long bytes = 0, over = 0;
    auto add = [&](const flcore::File<K>* one) {
        bytes += long(one->sharedCap) + long(one->wbCap);
        over += object + long(one->extra);
    };
    if (f) {
        add(f);
    } else {
        // Held for the whole walk so that the list cannot change under it.
        std::lock_guard<std::mutex> hold(flcore::File<K>::sOpenFilesLock);
        for (const flcore::File<K>* one = flcore::File<K>::sOpenFiles; one; one = one->nextOpen)
            add(one);
    }
    if (overhead)
        *overhead = over;
    return bytes;
}

template <class K> void flSettmpKind(flcore::File<K>* f, int flag)
{
    // Files with any of these flags ignore the request silently.
    if (!f || (f->fileFlags & (flcore::kStream | flcore::kSocket | 0x80 | flcore::kTerminal)))
        return;
    if (flag)
        f->fileFlags |= flcore::kTmp;
    else
        f->fileFlags &= ~flcore::kTmp;
}

template <class K> int flQcloseKind(flcore::File<K>* f)
{
    if (!f)
        return -1;
    // Cleared before the call, so close runs on a file no longer marked as writable.
    f->fileFlags &= ~flcore::kWrite;
    return flcore::close(f);
}

} // namespace

_FLfile* FLopen(const char* path, const char* mode)
{
    return flcore::open<FLkind32>(path, mode);
}
_FLfile* FLsopen(const char* path, const char* mode, std::size_t objectSize)
{
    _FLfile* f = flcore::open<FLkind32>(path, mode);
    // Only records the excess over the 304-byte base that flFminfoKind adds back: 400 stores 96
    // and is reported as 400. Smaller sizes store 0.
    if (f)
        f->extra = objectSize > 304 ? objectSize - 304 : 0;
    return f;
}
// The two trailing values are accepted but ignored.
_FLfile* FLopenCreatorType(const char* path, const char* mode, long, long)
{
    return flcore::open<FLkind32>(path, mode);
}
_FLfile* FLreopen(const char* path, const char* mode, _FLfile* file)
{
    return flReopenKind(path, mode, file);
}
int FLclose(_FLfile* file)
{
    return flcore::close(file);
}
int FLqclose(_FLfile* file)
{
    return flQcloseKind(file);
}
void FLinitializeBuffer(_FLfile* file, int capacity)
{
    flInitializeBufferKind(file, capacity);
}
std::uint32_t FLread(_FLfile* file, void* buffer, std::uint32_t n)
{
    return file ? std::uint32_t(flcore::readBytes(file, buffer, n)) : 0;
}
std::uint32_t FLget(_FLfile* file, void* buffer, std::uint32_t n)
{
    return file ? std::uint32_t(flcore::get(file, buffer, n)) : 0;
}
std::uint32_t FLwrite(_FLfile* file, const void* bytes, std::uint32_t n)
{
    return file ? std::uint32_t(flcore::writeBytes(file, bytes, n)) : 0;
}
std::uint32_t FLput(_FLfile* file, const void* bytes, std::uint32_t n)
{
    return file ? std::uint32_t(flcore::put(file, bytes, n)) : 0;
}
std::uint32_t FLbufferedWrite(_FLfile* file, const void* bytes, std::uint32_t n)
{
    // Needs a stream; without one it returns 0 and sets no error, unlike FLbufferedSeek, which
    // reports 24.
    return file && file->stream ? std::uint32_t(flcore::bufferedWrite(file, bytes, n)) : 0;
}
void FLflushBuffer(_FLfile* file)
{
    if (file)
        flcore::flushBuffer(file);
}
int FLflush(_FLfile* file)
{
    return flFlushStream(file);
}
int FLseek(_FLfile* file, int offset, int whence)
{
    return file ? flcore::seek(file, offset, whence) : flcore::seterror(24);
}
int FLbufferedSeek(_FLfile* file, int offset, int whence)
{
    return file && file->stream ? flcore::bufferedSeek(file, offset, whence) : flcore::seterror(24);
}
int FLtell(_FLfile* file)
{
    return file ? int(file->cur->position) : -1;
}
std::uint32_t FLunread(_FLfile* file, const void* bytes, std::uint32_t n)
{
    return file ? std::uint32_t(flcore::unread(file, bytes, n)) : 0;
}
std::uint32_t FLunget(_FLfile* file, const void* bytes, std::uint32_t n)
{
    return file ? std::uint32_t(flUngetKind(file, bytes, n)) : 0;
}
void* FLinsbytes(_FLfile*, int)
{
    // Only in-memory files can open a gap, and none are offered.
    flcore::seterror(24);
    return nullptr;
}
void FLsettmp(_FLfile* file, int flag)
{
    flSettmpKind(file, flag);
}
int FListtyfile(_FLfile* file)
{
    return file && (file->fileFlags & flcore::kTerminal) ? 1 : 0;
}
int FLfilesize(_FLfile* file)
{
    return file ? int(flcore::fileBytes(file)) : 0;
}
int FLstreamerror(_FLfile* file)
{
    return file && file->stream ? ferror(file->stream) : 0;
}
long FLfminfo(_FLfile* file, long* overhead)
{
    return flFminfoKind(file, overhead);
}

_FLfile8* FLopen8(const char* path, const char* mode)
{
    return flcore::open<FLkind64>(path, mode);
}
_FLfile8* FLsopen8(const char* path, const char* mode, std::size_t objectSize)
{
    _FLfile8* f = flcore::open<FLkind64>(path, mode);
    // Same scheme with the 352-byte base of this kind: 500 stores 148.
    if (f)
        f->extra = objectSize > 352 ? objectSize - 352 : 0;
    return f;
}
_FLfile8* FLopenCreatorType8(const char* path, const char* mode, long, long)
{
    return flcore::open<FLkind64>(path, mode);
}
_FLfile8* FLreopen8(const char* path, const char* mode, _FLfile8* file)
{
    return flReopenKind(path, mode, file);
}
int FLclose8(_FLfile8* file)
{
    return flcore::close(file);
}
int FLqclose8(_FLfile8* file)
{
    return flQcloseKind(file);
}
void FLinitializeBuffer8(_FLfile8* file, int capacity)
{
    flInitializeBufferKind(file, capacity);
}
std::uint64_t FLread8(_FLfile8* file, void* buffer, std::uint64_t n)
{
    return file ? flcore::readBytes(file, buffer, std::size_t(n)) : 0;
}
std::uint64_t FLget8(_FLfile8* file, void* buffer, std::uint64_t n)
{
    return file ? flcore::get(file, buffer, std::size_t(n)) : 0;
}
std::uint64_t FLwrite8(_FLfile8* file, const void* bytes, std::uint64_t n)
{
    return file ? flcore::writeBytes(file, bytes, std::size_t(n)) : 0;
}
std::uint64_t FLput8(_FLfile8* file, const void* bytes, std::uint64_t n)
{
    return file ? flcore::put(file, bytes, std::size_t(n)) : 0;
}
std::uint32_t FLbufferedWrite8(_FLfile8* file, const void* bytes, std::uint32_t n)
{
    return file && file->stream ? std::uint32_t(flcore::bufferedWrite(file, bytes, n)) : 0;
}
void FLflushBuffer8(_FLfile8* file)
{
    if (file)
        flcore::flushBuffer(file);
}
int FLflush8(_FLfile8* file)
{
    return flFlushStream(file);
}
int FLseek8(_FLfile8* file, std::int64_t offset, int whence)
{
    return file ? flcore::seek(file, offset, whence) : flcore::seterror(24);
}
int FLbufferedSeek8(_FLfile8* file, std::int64_t offset, int whence)
{
    return file && file->stream ? flcore::bufferedSeek(file, offset, whence) : flcore::seterror(24);
}
std::int64_t FLtell8(_FLfile8* file)
{
    // Returns the position in full width, where FLtell narrows it to int.
    return file ? file->cur->position : -1;
}
std::uint64_t FLunread8(_FLfile8* file, const void* bytes, std::uint64_t n)
{
    return file ? flcore::unread(file, bytes, std::size_t(n)) : 0;
}
std::uint64_t FLunget8(_FLfile8* file, const void* bytes, std::uint64_t n)
{
    return file ? flUngetKind(file, bytes, std::size_t(n)) : 0;
}
void* FLinsbytes8(_FLfile8*, std::int64_t)
{
    flcore::seterror(24);
    return nullptr;
}
void FLsettmp8(_FLfile8* file, int flag)
{
    flSettmpKind(file, flag);
}
int FListtyfile8(_FLfile8* file)
{
    return file && (file->fileFlags & flcore::kTerminal) ? 1 : 0;
}
std::int64_t FLfilesize8(_FLfile8* file)
{
    return file ? flcore::fileBytes(file) : 0;
}
int FLstreamerror8(_FLfile8* file)
{
    return file && file->stream ? ferror(file->stream) : 0;
}
long FLfminfo8(_FLfile8* file, long* overhead)
{
    return flFminfoKind(file, overhead);
}

// Repeats until all n bytes are written, since one write may take only part. A result below n
// means an error stopped it: if 60 of 100 bytes go out and the next call fails, it returns 60.
int FLfdwrite(int fd, const void* bytes, std::size_t n)
{
    const char* p = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(fd, p + done, n - done);
        if (w < 0) {
            // Interrupted by a signal before anything was written, so the same range is tried
            // again.
            if (errno == EINTR)
                continue;
            flcore::setoserror(errno);
            break;
        }
        done += std::size_t(w);
    }
    return int(done);
}
int FLerror()
{
    return flerrno;
}
// Returns the code it stores, so a caller can set and return an error in one statement.
int FLseterror(int code)
{
    flerrno = code;
    return code;
}
int FLoserror()
{
    return errno;
}
int FLsetoserror(int number)
{
    return flcore::setoserror(number);
}
// Saves errno and clears it, letting calls made before FLpoposerror set it without losing the
// earlier value.
void FLpushoserror()
{
    gsFlSavedOsError = errno;
    errno = 0;
}
void FLpoposerror()
{
    errno = gsFlSavedOsError;
}
