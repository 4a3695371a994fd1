/*
 * Reads and writes nested chunks through a stdio stream, with a chain of contexts that holds one
 * level for each group entered. For data a caller goes through bgnget, get and endget, or bgnput,
 * put and endput; bgnrgroup and bgnwgroup push a level, endrgroup and endwgroup pop it. The
 * position is current in the innermost context and is folded into the parent when that level is
 * popped. A size not known at the start is written as a placeholder and patched by endput, or on a
 * stream made good by end markers. Error codes travel both as return values and in flerrno.
 */
#pragma once
// The FL engine shared by the 32-bit and the 64-bit file kinds. The two kinds differ only in widths (header
// length, size field, room at the root, unknown-size values), so each routine is written once over a kind
// and the FL entry points of both widths call it. Only the FL sources and the IFF classes include this.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "components/iff/flsupport.h"

// The last error for files of both kinds. The value 40 stands for a failed system call, whose
// errno setoserror keeps in floserror.
extern int flerrno;
extern int floserror;
// How many more times readBytes tries after it meets the end of the file.
extern int fldelay;
extern unsigned flflags;

struct FLkind32
{
    using U = std::uint32_t;
    using S = std::int32_t;
    static constexpr int kHeader = 8;
    // The room bgnget assumes at the root, where no parent sets a limit.
    static constexpr U kRootRoom = 0x7FFFFFF0u;
    // Sizes with this bit are not lengths: bgnget takes kTop to kTop + 3 as unknown sizes and
    // refuses the others.
    static constexpr U kTop = 0x80000000u;
    static constexpr bool k64 = false;
};

struct FLkind64
{
    using U = std::uint64_t;
    using S = std::int64_t;
    // The tag is in bytes 0 to 3, zeros in 4 to 7 and the size in 8 to 15.
    static constexpr int kHeader = 16;
    static constexpr U kRootRoom = 0x7FFFFFFFFFFFFFF0ull;
    static constexpr U kTop = 0x8000000000000000ull;
    static constexpr bool k64 = true;
};

namespace flcore {

// File flags.
constexpr unsigned kRead = 0x1, kWrite = 0x2, kStream = 0x10, kSocket = 0x20, kTerminal = 0x400, kTmp = 0x1000;
// Direction of the last transfer. stdio needs a reposition between reading and writing on one
// stream, and readBytes and writeBytes see from these bits when it is due.
constexpr unsigned kLastWrite = 0x4000000, kLastRead = 0x8000000;
// Element-kind bits.
constexpr unsigned kData = 0x10000, kKnown = 0x20000, kTopLevel = 0x40000, kHoldsProp = 0x80000;
constexpr unsigned kForm = 0x100000, kCat = 0x200000, kList = 0x400000, kProp = 0x800000, kGroup = 0x1000000;
// kKindBits spans kData to kGroup, the bits setid works out anew for each tag. The two begun bits
// lie outside it and survive setid.
constexpr unsigned kKindBits = 0x01FF0000, kBegunWrite = 0x20000000, kBegunRead = 0x40000000;
// Deeper nesting than this is refused, so a hostile file cannot grow the context chain without bound.
constexpr int kMaxDepth = 64;

// Reads four characters whatever the literal holds, so a shorter name needs padding, like the
// space in CAT. Being constexpr, it lets the tag tables be built at compile time.
constexpr std::uint32_t tag4(const char* s)
{
    return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
           (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
constexpr std::uint32_t kGEND = tag4("GEND"), kPATH = tag4("PATH"), kINCL = tag4("INCL"), kEOVC = tag4("EOVC");

inline std::uint32_t getBE32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
inline std::uint64_t getBE64(const unsigned char* p)
{
    return (std::uint64_t(getBE32(p)) << 32) | getBE32(p + 4);
}
inline void putBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}
inline void putBE64(unsigned char* p, std::uint64_t v)
{
    putBE32(p, std::uint32_t(v >> 32));
    putBE32(p + 4, std::uint32_t(v));
}

// Passing 0 clears errno and both codes. Any other value is reported as 40, so callers test for
// one number and find the cause in floserror.
inline int setoserror(int e)
{
    errno = e;
    floserror = e;
    flerrno = e ? 40 : 0;
    return flerrno;
}
// Hands the code back so that a caller can record and return it in one statement.
inline int seterror(int code)
{
    flerrno = code;
    return code;
}

// One level of nesting, describing the chunk or group now open there; tag is zero when none is. A
// parent's position and offset stand still while a child is on top of it.
template <class K> struct Context
{
    using U = typename K::U;
    Context* next = nullptr;
    Context* parent = nullptr;
    unsigned flags = 0;
    std::uint32_t tag = 0;
    // Body length without header and padding, or an unknown-size value. For a group it includes
    // the 4 bytes of the type.
    U size = 0;
    std::uint32_t type = 0;
    // Body bytes passed so far; get and put allow size - offset more.
    U offset = 0;
    // Absolute file position, counting bytes that are still in the write buffer.
    std::int64_t position = 0;
    // Alignment minus one: 1, 3 or 7. A new level starts with its parent's value.
    U mask = 1;
    int depth = 0;
    // Set by newcontext for the level below: the absolute position where this group's members end.
    std::int64_t end = 0;
};

// One open file. It owns the contexts pushed above root, the shared buffer and the write buffer,
// and its destructor frees them.
template <class K> struct File
{
    using U = typename K::U;
    std::string name;
    FILE* stream = nullptr;
    // This and endpos are -16 on a stream, which has no known length. Seeks with whence 2 count
    // back from endpos.
    std::int64_t size = 0;
    std::int64_t endpos = 0;
    unsigned fileFlags = 0;
    // Part of the object and so not deleted by itself; loops that pop levels stop here.
    Context<K> root;
    Context<K>* cur = &root;
    unsigned char* shared = nullptr;
    std::size_t sharedCap = 0;
    // Size asked for in the last bgnwrite, from which endwrite takes its limit.
    std::int64_t reserved = 0;
    // Bytes given back on a stream; readBytes hands them out before it reads on.
    std::string pushback;
    unsigned char* wb = nullptr;
    // wbCursor is the place of the next write and wbFill the end of the valid bytes. The cursor
    // falls behind the fill after a seek back inside the buffer.
    int wbFill = 0, wbCursor = 0, wbCap = 0;
    std::size_t extra = 0;
    // The open files of the kind, most recent first, for the memory summary over all of them.
    File* nextOpen = nullptr;
    File* prevOpen = nullptr;
    // A static member belongs to each instantiation, so 32-bit and 64-bit files have separate
    // lists and locks.
    static inline File* sOpenFiles = nullptr;
    static inline std::mutex sOpenFilesLock;

    File()
    {
        std::lock_guard<std::mutex> hold(sOpenFilesLock);
        nextOpen = sOpenFiles;
        if (sOpenFiles)
            sOpenFiles->prevOpen = this;
        sOpenFiles = this;
    }
    // A copy would aim its cur at the other file's contexts and free the same buffers twice.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    ~File()
    {
        {
            // The lock covers the list alone; the rest belongs to this file and is released
            // without it.
            std::lock_guard<std::mutex> hold(sOpenFilesLock);
            if (prevOpen)
                prevOpen->nextOpen = nextOpen;
            else
                sOpenFiles = nextOpen;
            if (nextOpen)
                nextOpen->prevOpen = prevOpen;
        }
        while (cur != &root) {
            Context<K>* p = cur->parent;
            delete cur;
            cur = p;
        }
        delete[] shared;
        delete[] wb;
    }
};

// Ignores the two low bits, so for the 32-bit kind 0x80000000 to 0x80000003 are unknown and
// 0x80000004 is not. bgnput uses kTop | 1 for a size to be patched and kTop | 2 for a chunk closed
// by a marker.
template <class K> bool isUnknown(typename K::U s)
{
    return (s & ~typename K::U(3)) == K::kTop;
}

// readBytes raises endpos alone when a file has grown since it was opened, so the larger of the
// two figures counts.
template <class K> std::int64_t fileBytes(const File<K>* f)
{
    return f->size > f->endpos ? f->size : f->endpos;
}

// Old contents are lost when the buffer grows, and pointers handed out earlier go stale. The new
// block is obtained before the old one is released, so a failure leaves the buffer as it was.
template <class K> bool sharedReserve(File<K>* f, std::size_t n)
{
    if (n <= f->sharedCap && f->shared)
        return true;
    unsigned char* p = new (std::nothrow) unsigned char[n ? n : 1];
    if (!p) {
        seterror(33);
        return false;
    }
    delete[] f->shared;
    f->shared = p;
    f->sharedCap = n ? n : 1;
    return true;
}

// ---- the write-behind buffer and raw positions ----

// False when the buffered bytes could not all be written (error 40).
template <class K> bool flushBuffer(File<K>* f)
{
    if (!f->stream)
        return true;
    bool written = true;
    if (f->wbFill > 0) {
        // errno steers the loop below, so the earlier value is kept and put back unless error 40
        // is on record.
        int saved = errno;
        std::size_t done = 0;
        while (done < std::size_t(f->wbFill)) {
            std::size_t w = fwrite(f->wb + done, 1, std::size_t(f->wbFill) - done, f->stream);
            done += w;
            if (done < std::size_t(f->wbFill)) {
                if (errno == EINTR) {
                    clearerr(f->stream);
                    continue;
                }
                setoserror(errno ? errno : EIO);
                written = false;
                break;
            }
        }
        if (flerrno != 40)
            errno = saved;
        // A stream cannot be repositioned, and needs no repositioning: its bytes only go forward.
        if (!(f->fileFlags & kStream) && fseeko(f->stream, f->cur->position, SEEK_SET) != 0) {
            setoserror(errno);
            written = false;
        }
    }
    // Emptied on failure too, so the next flush does not try the same bytes again.
    f->wbFill = 0;
    f->wbCursor = 0;
    return written;
}

// Moves to an absolute position of a repositionable file, inside the buffered span when it can.
template <class K> int rawSeekTo(File<K>* f, std::int64_t target)
{
    // File position of the first buffered byte. With position 1000 and cursor 200 it is 800; if
    // 300 bytes are valid, a target from 800 to 1100 just moves the cursor.
    std::int64_t start = f->cur->position - f->wbCursor;
    if (f->wbFill > 0 && target >= start && target <= start + f->wbFill) {
        f->wbCursor = int(target - start);
        f->cur->position = target;
        return 0;
    }
    // Pending bytes must go out while the stream still stands at their place; after the fseeko
    // they would land at the target.
    flushBuffer(f);
    if (fseeko(f->stream, target, SEEK_SET) != 0)
        return setoserror(errno ? errno : EINVAL);
    f->cur->position = target;
    return 0;
}

// Collects small writes in memory, which lets endput patch a size without a file access while the
// header is still buffered. Without a buffer, or when the bytes do not fit, directWrite takes
// over.
template <class K> std::size_t bufferedWrite(File<K>* f, const void* bytes, std::uint32_t n)
{
    if (f->wb && f->wbCap > 0 && std::int64_t(f->wbCursor) + n < f->wbCap) {
        std::memcpy(f->wb + f->wbCursor, bytes, n);
        f->wbCursor += int(n);
        // A patch in the middle leaves the fill mark alone; bytes written past it carry it along.
        if (f->wbFill < f->wbCursor)
            f->wbFill = f->wbCursor;
        f->cur->position += n;
        return n;
    }
    return directWrite(f, bytes, n);
}

// Writes out the write-behind buffer, then the bytes straight to the stream.
template <class K> std::size_t directWrite(File<K>* f, const void* bytes, std::uint32_t n)
{
    // Keeps the file order: earlier bytes go first, and on a repositionable file the flush leaves
    // the stream at the current position.
    flushBuffer(f);
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    std::size_t done = 0;
    while (done < n) {
        std::size_t w = fwrite(p + done, 1, n - done, f->stream);
        done += w;
        if (done < n) {
            if (errno == EINTR) {
                clearerr(f->stream);
                continue;
            }
            setoserror(errno ? errno : EIO);
            // The position counts what did get out, although the return value of 0 reports the
            // write as failed.
            f->cur->position += std::int64_t(done);
            return 0;
        }
    }
    f->cur->position += n;
    return n;
}

// Moves the engine makes for its own patches, so the chunk offset stays untouched. With whence 2
// the offset counts back from the end: 10 in a file of 100 bytes gives 90.
template <class K> int bufferedSeek(File<K>* f, std::int64_t offset, int whence)
{
    std::int64_t target = whence == 0 ? offset : whence == 1 ? f->cur->position + offset : f->endpos - offset;
    if (target < 0)
        return seterror(16);
    if (target == f->cur->position)
        return 0;
    if (f->fileFlags & kStream)
        return seterror(20);
    return rawSeekTo(f, target);
}

// Raw read at the current position, without regard to chunk limits. A short count at the end of
// the file sets no error here; get turns it into one.
template <class K> std::size_t readBytes(File<K>* f, void* buffer, std::size_t n)
{
    if (!f->stream)
        return 0;
    if (f->wbFill > 0 || f->wbCursor > 0)
        flushBuffer(f);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    std::size_t got = 0;
    if (f->fileFlags & kStream) {
        std::size_t take = f->pushback.size() < n ? f->pushback.size() : n;
        if (take) {
            std::memcpy(out, f->pushback.data(), take);
            // Used up here, since the stream itself has already moved past these bytes.
            f->pushback.erase(0, take);
            got = take;
        }
    } else if (f->fileFlags & kLastWrite) {
        if (fseeko(f->stream, f->cur->position, SEEK_SET) != 0) {
            setoserror(errno);
            return 0;
        }
    }
    f->fileFlags = (f->fileFlags | kLastRead) & ~kLastWrite;
    int tries = 0;
    while (got < n) {
        std::size_t r = fread(out + got, 1, n - got, f->stream);
        got += r;
        if (got == n)
            break;
        if (feof(f->stream)) {
            clearerr(f->stream);
            // With fldelay at 2 the read is tried twice more before the short count is accepted.
            if (tries++ < fldelay)
                continue;
            break;
        }
        if (ferror(f->stream)) {
            clearerr(f->stream);
            if (errno == EINTR)
                continue;
            setoserror(errno ? errno : EIO);
            break;
        }
    }
    f->cur->position += std::int64_t(got);
    if (f->endpos < f->cur->position && !(f->fileFlags & kStream))
        f->endpos = f->cur->position;
    return got;
}

template <class K> std::size_t writeBytes(File<K>* f, const void* bytes, std::size_t n)
{
    if (!f->stream)
        return 0;
    // After a read, stdio may have read ahead of the logical position, so the stream is set back
    // to it before bytes go out.
    if ((f->fileFlags & kLastRead) && !(f->fileFlags & kStream)) {
        flushBuffer(f);
        fflush(f->stream);
        if (fseeko(f->stream, f->cur->position, SEEK_SET) != 0) {
            setoserror(errno);
            return 0;
        }
    }
    f->fileFlags = (f->fileFlags | kLastWrite) & ~kLastRead;
    std::size_t done = 0;
    const unsigned char* p = static_cast<const unsigned char*>(bytes);
    while (done < n) {
        // bufferedWrite takes a 32-bit count, so longer data goes in pieces of at most 1 GiB.
        std::uint32_t piece = n - done > 0x40000000u ? 0x40000000u : std::uint32_t(n - done);
        std::size_t w = bufferedWrite(f, p + done, piece);
        done += w;
        if (w < piece)
            break;
    }
    // A write past the end extends the recorded length, while one in the middle leaves it alone.
    // Streams keep their -16.
    if (!(f->fileFlags & kStream)) {
        if (f->size < f->cur->position)
            f->size = f->cur->position;
        if (f->endpos < f->cur->position)
            f->endpos = f->cur->position;
    }
    return done;
}

// FLseek; adjustOffset is false for the moves the chunk engine makes on its own account.
template <class K> int seek(File<K>* f, std::int64_t offset, int whence, bool adjustOffset = true)
{
    if (!f->stream)
        return seterror(24);
    std::int64_t pos = f->cur->position;
    std::int64_t target;
    if (whence == 0)
        target = offset;
    else if (whence == 1)
        target = pos + offset;
    else if (whence == 2) {
        if (f->fileFlags & kStream)
            return seterror(28);
        target = f->endpos - offset;
    } else
        return seterror(16);
    if (target < 0)
        return seterror(16);
    if (target == pos)
        return 0;
    std::int64_t dist = target - pos;
    // A stream moves forward by reading and discarding up to 512 bytes at a time, and cannot go
    // back.
    if (f->fileFlags & kStream) {
        if (dist < 0)
            return seterror(20);
        unsigned char junk[512];
        std::int64_t left = dist;
        while (left > 0) {
            std::size_t piece = left > 512 ? 512 : std::size_t(left);
            std::size_t r = readBytes(f, junk, piece);
            left -= std::int64_t(r);
            if (r < piece) {
                // Bytes skipped before the data ran out still count: dist 1000 with 300 left means
                // 700 were passed.
                if (adjustOffset && f->cur->tag)
                    f->cur->offset += typename K::U(dist - left);
                return seterror(13);
            }
        }
    } else if (dist > 256 || dist < 0 || !(f->fileFlags & kRead)) {
        int r = rawSeekTo(f, target);
        if (r)
            return r;
    } else {
        // A forward hop of up to 256 bytes is read rather than sought, which lets stdio serve it
        // from its own buffer.
        unsigned char junk[256];
        std::size_t r = readBytes(f, junk, std::size_t(dist));
        if (r < std::size_t(dist)) {
            // Past the end of the file: reposition there, as a seek would.
            if (rawSeekTo(f, target))
                return seterror(40);
        }
    }
    // The offset is unsigned, and a backward move works by wrapping: offset 20 with dist -8 gives
    // 12.
    if (adjustOffset && f->cur->tag)
        f->cur->offset += typename K::U(dist);
    return 0;
}

// On a repositionable file this is a step back and the bytes are not looked at; on a stream they
// go in front of those given back before. The chunk offset stays as it is, so readBytes followed
// by unread is neutral.
template <class K> std::size_t unread(File<K>* f, const void* bytes, std::size_t n)
{
    if (n == 0)
        return 0;
    if (!(f->fileFlags & kStream)) {
        if (std::int64_t(n) > f->cur->position || rawSeekTo(f, f->cur->position - std::int64_t(n)))
            return 0;
        return n;
    }
    f->pushback.insert(0, static_cast<const char*>(bytes), n);
    f->cur->position -= std::int64_t(n);
    return n;
}

template <class K> std::size_t get(File<K>* f, void* buffer, std::size_t n)
{
    Context<K>* c = f->cur;
    typename K::U room = c->size - c->offset;
    // A read past the chunk is cut to what remains: size 10, offset 8 and n = 4 read 2 bytes and
    // leave error 13.
    if (n > room) {
        seterror(13);
        n = std::size_t(room);
    }
    std::size_t got = readBytes(f, buffer, n);
    c->offset += typename K::U(got);
    // 8 means that nothing came, 9 that the data broke off part way, and 7 the same on a stream.
    // An error already on record, such as the 13 above, is kept.
    if (got < n && flerrno == 0)
        seterror(got ? ((f->fileFlags & kStream) ? 7 : 9) : 8);
    return got;
}

// Unlike get, which shortens the request, this writes nothing at all when the bytes do not fit.
template <class K> std::size_t put(File<K>* f, const void* bytes, std::size_t n)
{
    Context<K>* c = f->cur;
    typename K::U room = c->size - c->offset;
    if (n > room) {
        seterror(13);
        return 0;
    }
    std::size_t w = writeBytes(f, bytes, n);
    c->offset += typename K::U(w);
    return w;
}

// ---- open and close ----

int findFileCheck(const char* path, const char* mode);

// Returns a file that the caller must hand to close, or null. The failure paths release what was
// opened up to that point.
template <class K> File<K>* open(const char* path, const char* mode)
{
    if (!path || !mode || (mode[0] != 'r' && mode[0] != 'w')) {
        seterror(24);
        return nullptr;
    }
    // Names are literal: a '|' name would start a process, which this library never does.
    if (path[0] == '|' || std::strncmp(path, "pipe:", 5) == 0 || std::strncmp(path, "mmap:", 5) == 0) {
        seterror(11);
        return nullptr;
    }
    if (std::strlen(path) + 1 > 16384) {
        seterror(16);
        return nullptr;
    }
    File<K>* f = new (std::nothrow) File<K>;
    if (!f) {
        seterror(33);
        return nullptr;
    }
    f->name = path;
    bool reading = mode[0] == 'r';
    if (!reading) {
        // 5 MiB of write-behind. If it cannot be had, wbCap is 0 and bufferedWrite passes bytes
        // straight on, so the open can still succeed.
        f->wb = new (std::nothrow) unsigned char[0x500000 + 256];
        f->wbCap = f->wb ? 0x500000 : 0;
    }
    setoserror(0);
    f->fileFlags = reading ? kRead : kWrite;
    if (reading && !findFileCheck(path, mode)) {
        delete f;
        return nullptr;
    }
    f->stream = fopen(path, mode);
    if (!f->stream) {
        setoserror(errno ? errno : ENOENT);
        delete f;
        return nullptr;
    }
    struct stat st;
    int err = 0;
    if (fstat(fileno(f->stream), &st) != 0)
        err = setoserror(errno);
    else {
        f->size = f->endpos = st.st_size;
        if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        } else if (S_ISFIFO(st.st_mode) || S_ISBLK(st.st_mode) || (st.st_mode & S_IFMT) == 0)
            f->fileFlags |= kStream;
        else if (S_ISCHR(st.st_mode))
            f->fileFlags |= kStream | (isatty(fileno(f->stream)) ? kTerminal : 0);
        else if (S_ISSOCK(st.st_mode))
            f->fileFlags |= kStream | kSocket;
        else
            err = seterror(11);
    }
    // The temporary copies that "r+" and "w+" need on a stream are not made: such opens are refused.
    if (!err && (f->fileFlags & kStream) && mode[1] == '+')
        err = seterror(11);
    if (err) {
        fclose(f->stream);
        f->stream = nullptr;
        delete f;
        return nullptr;
    }
    if (f->fileFlags & kStream)
        f->size = f->endpos = -16;
    // With both bits set, the first transfer on a repositionable file sets the stream position,
    // whether it is a read or a write.
    f->fileFlags |= kLastRead | kLastWrite;
    if (reading && !(f->fileFlags & kTerminal) && !(flflags & 0x400)) {
        unsigned char magic[2];
        std::size_t got = readBytes(f, magic, 2);
        // An empty file is refused, and so is one that starts with 0x1F 0x9D. A file of a single
        // byte passes.
        if (got == 0 || (got == 2 && magic[0] == 0x1F && magic[1] == 0x9D)) {
            fclose(f->stream);
            f->stream = nullptr;
            delete f;
            if (got == 0)
                setoserror(32);
            else
                seterror(11);
            return nullptr;
        }
        // Puts the two bytes back, so the caller starts at the first byte; on a stream this works
        // through pushback.
        unread(f, magic, got);
    }
    if (!reading && !(f->fileFlags & kStream) && !(flflags & 0x200) && FLcheckext(path, "Z")) {
        fclose(f->stream);
        f->stream = nullptr;
        delete f;
        seterror(24);
        return nullptr;
    }
    return f;
}

template <class K> int endput(File<K>* f);
template <class K> int endwgroup(File<K>* f);

// Frees the file whether or not it succeeds, so the pointer is dead after -1 too. The flerrno from
// before the call is put back on success.
template <class K> int close(File<K>* f)
{
    if (!f)
        return -1;
    int saved = flerrno;
    flerrno = 0;
    bool failed = false;
    if (f->fileFlags & kTmp)
        unlink(f->name.c_str());
    if (f->fileFlags & kWrite) {
        // Finishes what the caller left open, innermost first: the chunk, then its group, up to
        // the root. A group's size is complete once its members are.
        for (;;) {
            if (f->cur->tag && (f->cur->flags & kBegunWrite) && endput(f)) {
                failed = true;
                break;
            }
            if (!f->cur->parent)
                break;
            if (endwgroup(f)) {
                failed = true;
                break;
            }
        }
    }
    flushBuffer(f);
    if (flerrno)
        failed = true;
    int result = 0;
    if (f->stream) {
        if (f->fileFlags & kWrite)
            fflush(f->stream);
        result = fclose(f->stream);
        if (result != 0) {
            setoserror(errno);
            failed = true;
        }
        f->stream = nullptr;
    }
    delete f;
    if (failed)
        return -1;
    flerrno = saved;
    return result;
}

// ---- contexts ----

template <class K> int newcontext(File<K>* f)
{
    Context<K>* p = f->cur;
    if (p->depth >= kMaxDepth)
        return seterror(16);
    // A size the read let through can still end past the last offset a file can have: a top-level group may
    // claim up to the whole offset range wherever it starts.
    if (!isUnknown<K>(p->size) && std::int64_t(p->size) - 4 > INT64_MAX - p->position)
        return seterror(16);
    Context<K>* c = new (std::nothrow) Context<K>;
    if (!c)
        return seterror(33);
    p->next = c;
    c->parent = p;
    c->depth = p->depth + 1;
    c->mask = p->mask;
    c->position = p->position;
    // These bits describe the parent's own element, so the new level starts without them.
    c->flags = p->flags & ~(kKindBits | kBegunRead | kBegunWrite);
    // The position stands just after the type, whose 4 bytes the size includes. A 32-bit group at
    // 0 with size 20 has position 12, so its members end at 12 + 20 - 4 = 28, which is 8 + 20.
    p->end = isUnknown<K>(p->size) ? INT64_MAX : p->position + std::int64_t(p->size) - 4;
    f->cur = c;
    return 0;
}

template <class K> void freecontext(File<K>* f)
{
    Context<K>* c = f->cur;
    // The root lives inside File, so it is cleared where other levels are deleted.
    if (!c->parent) {
        c->tag = 0;
        c->size = 0;
        c->type = 0;
        return;
    }
    Context<K>* p = c->parent;
    // What was passed in the child counts as the parent's body: a parent at 12 with offset 4 and a
    // child at 40 give offset 32.
    p->offset += typename K::U(c->position - p->position);
    p->position = c->position;
    p->next = nullptr;
    delete c;
    f->cur = p;
}

// ---- classifying ----

template <class K> typename K::U align(const Context<K>* c, typename K::U x)
{
    // Rounds up to a multiple of mask + 1: 5 becomes 6 with mask 1 and 8 with mask 3. It relies on
    // the mask being a power of two minus one.
    return (x + c->mask) & ~c->mask;
}

// One family of group tags, recognised by the first three letters. The order of the variants must
// match kRowMask, which stands for alignments of 4, 2 and 8 bytes.
struct Row
{
    std::uint32_t family;
    std::uint32_t variant[3];
    unsigned bits;
};
// The bits are sums of the kind constants. The four rows share kGroup and kKnown; PRO lacks
// kTopLevel, and LIS alone has kHoldsProp. setid knows the PRO row by its index 3, so the order of
// the rows counts.
constexpr Row kRows[4] = {
    {tag4("LIS\0"), {tag4("LIS4"), tag4("LIST"), tag4("LIS8")}, 0x14E0000},
    {tag4("FOR\0"), {tag4("FOR4"), tag4("FORM"), tag4("FOR8")}, 0x1160000},
    {tag4("CAT\0"), {tag4("CAT4"), tag4("CAT "), tag4("CAT8")}, 0x1260000},
    {tag4("PRO\0"), {tag4("PRO4"), tag4("PROP"), tag4("PRO8")}, 0x1820000},
};
constexpr unsigned kRowMask[3] = {3, 1, 7};

// Replaces the size from the header by one measured in the data. It looks ahead up to 4096 bytes
// for the next FRAM, GRUP or SHAP at an even offset and takes that offset, say 40; if none turns
// up, the size is the number of bytes it could read.
template <class K> void sizeRepair(File<K>* f, typename K::U& size)
{
    unsigned char peek[4096];
    std::size_t got = readBytes(f, peek, sizeof peek);
    unread(f, peek, got);
    typename K::U found = typename K::U(got);
    std::size_t limit = got ? ((got - 1) & ~std::size_t(1)) : 0;
    for (std::size_t o = 0; o < limit && o + 4 <= got; o += 2) {
        std::uint32_t t = getBE32(peek + o);
        if (t == tag4("FRAM") || t == tag4("GRUP") || t == tag4("SHAP")) {
            found = typename K::U(o);
            break;
        }
    }
    size = found;
}

// Classifies the tag and stores kind bits, size and mask in the current context. The tag stays set
// after a refusal, and bgnget and bgnput clear it themselves.
template <class K> int setid(File<K>* f, std::uint32_t tag, typename K::U size)
{
    Context<K>* c = f->cur;
    c->tag = tag;
    c->size = size;
    flerrno = 0;
    c->flags &= ~kKindBits;
    c->mask = c->parent ? c->parent->mask : 1;
    std::uint32_t fam = tag & 0xFFFFFF00u;
    for (int r = 0; r < 4; ++r) {
        // PRO counts as a family inside a group alone, so a PROP at the root ends in the refusal
        // with 12.
        if (kRows[r].family != fam || (r == 3 && !c->parent))
            continue;
        for (int v = 0; v < 3; ++v) {
            if (tag != kRows[r].variant[v])
                continue;
            // Alignment does not get weaker further in: a FORM within a FOR4 keeps mask 3.
            if (c->mask < kRowMask[v])
                c->mask = kRowMask[v];
            c->flags |= kRows[r].bits;
            // A group holds at least its 4 type bytes, so a size of 0 is taken as unknown.
            if (size == 0)
                c->size = K::kTop | 1;
            return 0;
        }
        unsigned char d = std::uint8_t(tag);
        // Other digits, as in FOR5, are refused, while another character, as in FORK, goes on to
        // the tests for ordinary tags.
        if (d >= '0' && d <= '9')
            return seterror(34);
        break;
    }
    bool family = false;
    for (int r = 0; r < 4; ++r)
        family = family || (kRows[r].family == fam && (r != 3 || c->parent));
    if (!c->parent && !family)
        return seterror(12);
    if (tag == kGEND || tag == kPATH || tag == kINCL) {
        if (c->mask < 3)
            c->mask = 3;
        c->flags |= tag == kINCL ? 0 : kKnown;
        return 0;
    }
    c->flags |= kData;
    if ((f->fileFlags & kRead) && (tag == tag4("FRAM") || tag == tag4("GRUP") || tag == tag4("SHAP")))
        sizeRepair(f, c->size);
    return 0;
}

// ---- reading ----

template <class K> int bgnget(File<K>* f, std::uint32_t* tagOut, typename K::U* sizeOut)
{
    using U = typename K::U;
    // The result is 0 for a data chunk, 31 for a group, 1 at the end of the level and an error
    // code otherwise.
    Context<K>* c = f->cur;
    // An open chunk is reported again until endget clears its tag. GEND stays in place, so further
    // calls keep answering 1.
    if (c->tag) {
        if (c->tag == kGEND)
            return 1;
        if (tagOut)
            *tagOut = c->tag;
        if (sizeOut)
            *sizeOut = c->size;
        return (c->flags & kGroup) ? 31 : 0;
    }
    std::int64_t room = c->parent ? c->parent->end - c->position : std::int64_t(K::kRootRoom);
    if (room == 0)
        return 1;
    if (room < 0)
        return seterror(16);
    if (room < K::kHeader)
        return seterror(5);
    unsigned char h[16];
    // A header cut short reads as the end, which is how the root level finishes at the end of the
    // file.
    if (readBytes(f, h, K::kHeader) < std::size_t(K::kHeader))
        return 1;
    std::uint32_t tag = getBE32(h);
    U size = K::k64 ? U(getBE64(h + 8)) : U(getBE32(h + 4));
    c->flags = (c->flags & ~kBegunWrite) | kBegunRead;
    c->offset = 0;
    if (size & K::kTop) {
        if (!isUnknown<K>(size))
            return seterror(c->parent ? 16 : 12);
    } else if (size > U(room - K::kHeader))
        return seterror(16);
    int r = setid(f, tag, size);
    if (r) {
        c->tag = 0;
        return r;
    }
    if (!c->parent && !(c->flags & kTopLevel)) {
        c->tag = 0;
        return seterror(12);
    }
    // A PROP must stand directly in a LIST. The parent needs no null test, because setid gives
    // kProp inside a group alone.
    if ((c->flags & kProp) && !(c->parent->flags & kHoldsProp)) {
        c->tag = 0;
        return seterror(14);
    }
    if (!isUnknown<K>(c->size)) {
        // The repaired size must fit as well, and a data chunk cannot claim more than the file still holds.
        bool tooBig = c->size > U(room - K::kHeader);
        if ((c->flags & kData) && !(f->fileFlags & kStream) && std::int64_t(c->size) > fileBytes(f) - c->position)
            tooBig = true;
        if (tooBig) {
            c->tag = 0;
            return seterror(16);
        }
    }
    if (c->flags & kGroup) {
        unsigned char t[4];
        // Reading the type through get moves offset to 4, so it counts as part of the body.
        if (get(f, t, 4) < 4) {
            c->tag = 0;
            return flerrno ? flerrno : seterror(8);
        }
        c->type = getBE32(t);
    }
    if (tag == kGEND) {
        Context<K>* p = c->parent;
        // Length of the group's body up to and including the GEND header, plus 4 for the type. A
        // parent at 12 and a GEND header ending at 40 give 32. The value kTop | 1 is replaced by
        // it, and a stated size must agree.
        U measured = U(c->position - p->position + 4);
        if (p->size == (K::kTop | 1))
            p->size = measured;
        else if (!isUnknown<K>(p->size) && p->size != measured)
            return seterror(19);
        return 1;
    }
    if (tag == kPATH) {
        c->tag = 0;
        return seterror(10);
    }
    if (tagOut)
        *tagOut = tag;
    if (sizeOut)
        *sizeOut = c->size;
    return (c->flags & kGroup) ? 31 : 0;
}

template <class K> int endget(File<K>* f)
{
    using U = typename K::U;
    Context<K>* c = f->cur;
    if (!c->tag)
        return 0;
    // The members of a group are passed by endrgroup; here it is enough to forget the header.
    if (c->flags & (kKnown | kGroup)) {
        c->tag = 0;
        return 0;
    }
    U s = c->size;
    bool marked = s == (K::kTop | 2);
    // A marked chunk has no stated length, so its padding follows from the bytes read so far, and
    // the search for the marker starts after it.
    if (marked)
        s = c->offset;
    int r = 0;
    if (isUnknown<K>(s)) {
        r = seterror((f->fileFlags & kStream) ? 16 : 27);
    } else {
        // Unread bytes and padding are skipped in one move: size 9, offset 4 and mask 1 seek 6
        // bytes forward, to 10.
        U padded = align(c, s);
        if (padded > c->offset)
            r = seek(f, std::int64_t(padded - c->offset), 1);
        if (!r && marked) {
            // Steps through the data 4 bytes at a time until EOVC with a size of kTop turns up,
            // the header that endput writes. An EOVC with another size is passed over. In the
            // 64-bit kind 4 more bytes lie between tag and size.
            unsigned char w[8];
            for (;;) {
                if (readBytes(f, w, 4) < 4) {
                    r = seterror(15);
                    break;
                }
                if (getBE32(w) != kEOVC)
                    continue;
                if (K::k64 && readBytes(f, w, 4) < 4) {
                    r = seterror(15);
                    break;
                }
                std::size_t n = K::k64 ? 8 : 4;
                if (readBytes(f, w, n) < n) {
                    r = seterror(15);
                    break;
                }
                U v = K::k64 ? U(getBE64(w)) : U(getBE32(w));
                if (v == K::kTop)
                    break;
            }
        }
    }
    // Cleared on failure as well, so the next bgnget reads a new header.
    c->tag = 0;
    return r;
}

// The result lies in the file's shared buffer and lasts until the next use of it.
template <class K> unsigned char* sget(File<K>* f, typename K::U n)
{
    if (typename K::S(n) < 0) {
        seterror(16);
        return nullptr;
    }
    if (!(f->fileFlags & kStream)) {
        if (std::int64_t(n) > fileBytes(f) - f->cur->position) {
            seterror(16);
            return nullptr;
        }
        if (!sharedReserve(f, std::size_t(n)))
            return nullptr;
        return get(f, f->shared, std::size_t(n)) == std::size_t(n) ? f->shared : nullptr;
    }
    // A stream's length is unknown: grow the buffer only as the bytes arrive.
    std::size_t have = 0;
    while (have < n) {
        std::size_t want = std::size_t(n) - have > 65536 ? 65536 : std::size_t(n) - have;
        if (have + want > f->sharedCap) {
            unsigned char* p = new (std::nothrow) unsigned char[have + want];
            if (!p) {
                seterror(33);
                return nullptr;
            }
            // sharedReserve would lose the bytes read so far, so the buffer is grown here with a
            // copy. A request for 150000 bytes arrives as 65536, 65536 and 18928.
            if (have)
                std::memcpy(p, f->shared, have);
            delete[] f->shared;
            f->shared = p;
            f->sharedCap = have + want;
        }
        std::size_t got = get(f, f->shared + have, want);
        have += got;
        if (got < want)
            return nullptr;
    }
    // With n = 0 the loop does not run, yet the result must not be null, because null means
    // failure.
    if (!f->shared && !sharedReserve(f, 1))
        return nullptr;
    return f->shared;
}

template <class K> unsigned char* getchunk(File<K>* f, std::uint32_t* tag, typename K::U* size)
{
    if (!f->cur->parent) {
        seterror(25);
        return nullptr;
    }
    std::uint32_t t = 0;
    typename K::U s = 0;
    if (bgnget(f, &t, &s) != 0)
        return nullptr;
    unsigned char* p = sget(f, s);
    int err = flerrno;
    if (tag)
        *tag = t;
    if (size)
        *size = s;
    int r = endget(f);
    if (err)
        flerrno = err;
    // A failure that comes from endget alone also gives null; an error from the read itself has
    // been put back in flerrno.
    return r && !err ? nullptr : p;
}

// Stops after a line feed or carriage return, which it keeps, at a zero byte, which it drops, or
// when length - 1 characters are stored. A CR LF pair therefore ends one line and leaves LF as the
// next. Inside an open chunk get holds it to the chunk's size.
template <class K> char* gets(File<K>* f, char* buffer, int length)
{
    if (!f || !buffer || length < 2)
        return nullptr;
    int n = 0;
    while (n < length - 1) {
        char ch;
        std::size_t got = f->cur->tag ? get(f, &ch, 1) : readBytes(f, &ch, 1);
        if (got == 0) {
            if (n == 0)
                return nullptr;
            break;
        }
        if (ch == 0)
            break;
        buffer[n++] = ch;
        if (ch == '\n' || ch == '\r')
            break;
    }
    buffer[n] = 0;
    return buffer;
}

template <class K> int bgnrgroup(File<K>* f, std::uint32_t* tag, std::uint32_t* type)
{
    Context<K>* c = f->cur;
    // A group already reported by bgnget is entered without reading its header again.
    if (!(c->tag && (c->flags & kGroup))) {
        int r = bgnget(f, nullptr, nullptr);
        // The data chunk that was met stays open, so the caller can read it or pass it with
        // endget.
        if (r == 0)
            return 32;
        if (r == 8 && !c->parent) {
            flerrno = 0;
            return 1;
        }
        if (r != 31)
            return r;
    }
    if (tag)
        *tag = c->tag;
    if (type)
        *type = c->type;
    return newcontext(f);
}

// Leaves the group the current context belongs to. Unknown-size groups are consumed member by member; nested
// groups met on the way are entered and left by the same loop, so a deep file costs no stack.
template <class K> int endrgroup(File<K>* f)
{
    if (!f->cur->parent) {
        f->cur->tag = 0;
        return 0;
    }
    // The level to be left. Starting at depth 2 with a nested group entered on the way, the loop
    // pops 3, then 2, and returns with depth 1 current.
    int base = f->cur->depth;
    for (;;) {
        Context<K>* c = f->cur;
        Context<K>* p = c->parent;
        if (p->tag && isUnknown<K>(p->size)) {
            int r = bgnget(f, nullptr, nullptr);
            if (r == 0) {
                if ((r = endget(f)) != 0)
                    return r;
                continue;
            }
            if (r == 31) {
                if ((r = newcontext(f)) != 0)
                    return r;
                continue;
            }
            if (r != 1)
                return r;
            c->tag = 0;
            unsigned char w[8];
            // An end marker may follow the group; if the next bytes are something else, they are
            // given back.
            std::size_t got = readBytes(f, w, 8);
            if (!(got >= 4 && getBE32(w) == kEOVC))
                unread(f, w, got);
        } else if (p->tag) {
            std::int64_t end = p->position + std::int64_t(p->size) - 4;
            if (end != c->position) {
                // The offset needs no adjustment, because freecontext works out the parent's from
                // the positions.
                int r = seek(f, end - c->position, 1, false);
                if (r)
                    return r;
            }
        }
        freecontext(f);
        // Closes the group in the parent, so the next bgnget there reads the header that follows
        // it.
        f->cur->tag = 0;
        if (f->cur->depth < base)
            return 0;
    }
}

// ---- writing ----

template <class K> int writeHeader(File<K>* f, std::uint32_t tag, typename K::U size)
{
    unsigned char h[16] = {};
    putBE32(h, tag);
    if (K::k64)
        putBE64(h + 8, std::uint64_t(size));
    else
        putBE32(h + 4, std::uint32_t(size));
    if (writeBytes(f, h, K::kHeader) < std::size_t(K::kHeader))
        return flerrno ? flerrno : seterror(40);
    return 0;
}

template <class K> int bgnput(File<K>* f, std::uint32_t tag, typename K::S size)
{
    using U = typename K::U;
    if (!f->stream)
        return seterror(24);
    int r = setid(f, tag, U(size));
    Context<K>* c = f->cur;
    // Stays zero until the header is out, so a failure leaves no chunk open.
    c->tag = 0;
    if (r)
        return r;
    if (!c->parent && !(c->flags & kTopLevel))
        return seterror(12);
    if ((c->flags & kProp) && !(c->parent->flags & kHoldsProp))
        return seterror(14);
    // A file can be patched later and a stream cannot; the two values tell endput which way to
    // finish.
    if (size < 0)
        c->size = (f->fileFlags & kStream) ? (K::kTop | 2) : (K::kTop | 1);
    else if (c->parent) {
        U room = c->parent->size - c->parent->offset;
        if (room < U(K::kHeader) || U(size) > room - K::kHeader)
            return seterror(13);
    }
    c->flags = (c->flags & ~kBegunRead) | kBegunWrite;
    c->offset = 0;
    if ((r = writeHeader(f, tag, c->size)) != 0)
        return r;
    c->tag = tag;
    return 0;
}

// The source holds 16 zeros, so n must not exceed that. With masks up to 7, the padding asked for
// is 7 bytes at most.
template <class K> int writeZeros(File<K>* f, std::size_t n)
{
    static const unsigned char zeros[16] = {};
    if (n && writeBytes(f, zeros, n) < n)
        return flerrno ? flerrno : seterror(40);
    return 0;
}

template <class K> int endput(File<K>* f)
{
    using U = typename K::U;
    Context<K>* c = f->cur;
    if (!c->tag)
        return 0;
    if (c->flags & kBegunRead)
        return endget(f);
    int r = 0;
    if (!isUnknown<K>(c->size)) {
        // A chunk with a stated size has to be filled exactly, since its header is already written
        // and is not patched.
        if (c->offset != c->size)
            r = seterror(16);
        else
            r = writeZeros(f, std::size_t(align(c, c->size) - c->size));
    } else {
        bool group = (c->flags & kKnown) != 0;
        // With an unknown size the padding can go beyond the mask: the 32-bit kind rounds to 4
        // bytes, 64-bit data to 8, and a 64-bit group gets none.
        U pad = align(c, c->offset);
        if (K::k64)
            pad = group ? c->offset : ((pad + 7) & ~U(7));
        else
            pad = (pad + 3) & ~U(3);
        r = writeZeros(f, std::size_t(pad - c->offset));
        if (!r && c->size == (K::kTop | 1)) {
            unsigned char v[8];
            int width = K::k64 ? 8 : 4;
            if (K::k64)
                putBE64(v, std::uint64_t(c->offset));
            else
                putBE32(v, std::uint32_t(c->offset));
            // The size field ends the header, so it begins pad + width bytes back. A 32-bit chunk
            // at 0 with offset 10 is padded to 12 and ends at 20: 16 back is byte 4, the 4 bytes
            // written lead to 8, and 12 forward return to 20. The value stored is 10, without the
            // padding.
            std::int64_t back = std::int64_t(pad) + width;
            if (bufferedSeek(f, -back, 1) || bufferedWrite(f, v, std::uint32_t(width)) != std::size_t(width) ||
                bufferedSeek(f, std::int64_t(pad), 1))
                r = seterror(40);
        } else if (!r && c->size == (K::kTop | 2) && !group) {
            // This is the marker that endget searches for.
            r = writeHeader(f, kEOVC, K::kTop);
        }
    }
    c->tag = 0;
    c->size = 0;
    c->offset = 0;
    c->flags &= ~kBegunWrite;
    return r;
}

// With size 0 the data pointer is not used and may be null.
template <class K> int putchunk(File<K>* f, std::uint32_t tag, typename K::S size, const void* data)
{
    if (size < 0)
        return seterror(16);
    int r = bgnput(f, tag, size);
    if (r)
        return r;
    if (size && put(f, data, std::size_t(size)) < std::size_t(size))
        return flerrno ? flerrno : seterror(13);
    return endput(f);
}

// The size includes the type, so 12 means the type and 8 bytes from data. With size 4 data is not
// used.
template <class K>
int putchunkTyped(File<K>* f, std::uint32_t tag, typename K::S size, const void* data, std::uint32_t type)
{
    if (size < 4)
        return seterror(16);
    int r = bgnput(f, tag, size);
    if (r)
        return r;
    unsigned char t[4];
    putBE32(t, type);
    if (put(f, t, 4) < 4 || (size > 4 && put(f, data, std::size_t(size - 4)) < std::size_t(size - 4)))
        return flerrno ? flerrno : seterror(13);
    return endput(f);
}

// In an open chunk the closing zero byte is written as well, and gets stops at it; outside a chunk
// it is left off. So abc takes 4 bytes or 3.
template <class K> int puts(File<K>* f, const char* text)
{
    std::size_t n = std::strlen(text);
    if (f->cur->tag) {
        if (put(f, text, n + 1) < n + 1)
            return flerrno ? flerrno : seterror(13);
    } else if (writeBytes(f, text, n) < n)
        return flerrno ? flerrno : seterror(40);
    return 0;
}

template <class K> int bgnwgroup(File<K>* f, std::uint32_t tag, std::uint32_t type)
{
    if (type & 0x80000000u)
        return seterror(3);
    // Tested before anything is written; newcontext would refuse too, but with the header already
    // in the file.
    if (f->cur->depth >= kMaxDepth)
        return seterror(16);
    int r = bgnput(f, tag, -1);
    if (r)
        return r;
    unsigned char t[4];
    putBE32(t, type);
    if (put(f, t, 4) < 4)
        return flerrno ? flerrno : seterror(13);
    f->cur->type = type;
    return newcontext(f);
}

template <class K> int endwgroup(File<K>* f)
{
    Context<K>* c = f->cur;
    Context<K>* p = c->parent;
    if (!p) {
        c->tag = 0;
        return 0;
    }
    if (p->flags & kBegunRead)
        return endrgroup(f);
    if (!(p->tag && (p->flags & kBegunWrite))) {
        freecontext(f);
        return 0;
    }
    if (c->tag && (c->flags & kBegunWrite)) {
        int r = endput(f);
        if (r)
            return r;
    }
    // The group's header on a stream cannot be patched, so an empty GEND chunk tells bgnget where
    // the members end.
    if ((f->fileFlags & kStream) && isUnknown<K>(p->size)) {
        int r = bgnput(f, kGEND, 0);
        if (!r)
            r = endput(f);
        if (r)
            return r;
    }
    // Must come before endput: it adds the members' bytes to the group's offset, which endput then
    // writes as the size.
    freecontext(f);
    return endput(f);
}

template <class K> unsigned char* bgnwrite(File<K>* f, typename K::S n)
{
    if (n < 0 || std::uint64_t(n) > 0x7FFFFFF0u) {
        seterror(16);
        return nullptr;
    }
    // The buffer gets 8 bytes more than asked for, which is also how far endwrite lets m go beyond
    // the reserved size.
    if (!sharedReserve(f, std::size_t(n) + 8))
        return nullptr;
    f->reserved = n;
    return f->shared;
}

// A negative m drops the buffer unwritten, and zero writes all that was reserved. The bytes go
// through writeBytes, so the offset of the current context does not move.
template <class K> int endwrite(File<K>* f, typename K::S m)
{
    if (m < 0)
        return 0;
    if (m > f->reserved + 8)
        return seterror(16);
    if (m == 0)
        m = typename K::S(f->reserved);
    if (writeBytes(f, f->shared, std::size_t(m)) < std::size_t(m))
        return flerrno ? flerrno : seterror(40);
    return 0;
}

} // namespace flcore
