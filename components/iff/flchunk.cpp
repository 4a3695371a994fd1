/*
 * Gives the chunk engine in flcore two sets of plain functions, the second with the suffix 8 for
 * 64-bit files. An entry point checks the file pointer, converts sizes where needed and forwards;
 * the type of the file selects the engine's width. The helpers at the top combine several engine
 * calls: skipping a group, reading a chunk into its own heap block, and writing a chunk from a
 * buffer that the caller fills between two calls. Functions that return a status give 24 for a
 * null file, while those that return a pointer give null and leave flerrno as it was.
 */
#include "components/iff/flchunk.h"

#include <cstdlib>

#include "components/iff/flcore.h"

namespace {

// Enters the group and leaves it at once; endrgroup does the skipping, by a seek when the size is
// known and member by member when it is not.
template <class K> int flSkipgroupKind(flcore::File<K>* f)
{
    int r = flcore::bgnrgroup(f, nullptr, nullptr);
    if (r)
        return flerrno ? flerrno : r;
    return flcore::endrgroup(f);
}

// Returns the body in a malloc block that the caller must release with free, unlike getchunk,
// whose result lies in the file's shared buffer. A group header or the end of the group gives null
// too, since bgnget then returns nonzero.
template <class K> void* flReadchunkKind(flcore::File<K>* f, std::uint32_t* tag, typename K::S* size)
{
    if (!f->cur->parent) {
        flcore::seterror(25);
        return nullptr;
    }
    std::uint32_t t = 0;
    typename K::U s = 0;
    if (flcore::bgnget(f, &t, &s) != 0)
        return nullptr;
    // Stored before the size is tested, so the caller learns the tag and the claimed size even
    // when the body is refused.
    if (tag)
        *tag = t;
    if (size)
        *size = typename K::S(s);
    if (flcore::isUnknown<K>(s) || std::int64_t(s) > flcore::fileBytes(f) - f->cur->position) {
        flcore::seterror(16);
        flcore::endget(f);
        return nullptr;
    }
    // An empty chunk still gets one byte, so that a null result means failure and not an empty
    // body.
    void* block = std::malloc(s ? std::size_t(s) : 1);
    if (!block) {
        flcore::seterror(33);
        return nullptr;
    }
    std::size_t got = flcore::get(f, block, std::size_t(s));
    // Kept because endget may seek over the padding and replace flerrno.
    int err = flerrno;
    flcore::endget(f);
    if (got < std::size_t(s)) {
        std::free(block);
        flerrno = err ? err : 9;
        return nullptr;
    }
    return block;
}

// Reads from the current position with readBytes, so the size of an open chunk sets no limit and
// its offset does not move. The pointer belongs to the file and is overwritten by the next use of
// the shared buffer.
template <class K> void* flBgnreadKind(flcore::File<K>* f, typename K::S n)
{
    if (n < 0 || std::int64_t(n) > flcore::fileBytes(f) - f->cur->position) {
        flcore::seterror(16);
        return nullptr;
    }
    if (!flcore::sharedReserve(f, std::size_t(n)))
        return nullptr;
    return flcore::readBytes(f, f->shared, std::size_t(n)) == std::size_t(n) ? f->shared : nullptr;
}

// Lays out header and body side by side in the shared buffer and returns the address of the body.
// Nothing reaches the file until flEndwbchunkKind, so no other call that uses the shared buffer
// may come between the two.
template <class K> void* flBgnwbchunkKind(flcore::File<K>* f, std::uint32_t tag, typename K::S size)
{
    using U = typename K::U;
    if (f->cur->tag) {
        flcore::seterror(29);
        return nullptr;
    }
    if (size < 0 || std::uint64_t(size) > 0x7FFFFFF0u - 16) {
        flcore::seterror(16);
        return nullptr;
    }
    if (flcore::setid(f, tag, U(size)))
        return nullptr;
    flcore::Context<K>* c = f->cur;
    // setid was called for the kind bits and the mask; the tag is cleared again because no chunk
    // stays open between the two halves.
    c->tag = 0;
    if (!c->parent && !(c->flags & flcore::kTopLevel)) {
        flcore::seterror(12);
        return nullptr;
    }
    if ((c->flags & flcore::kProp) && !(c->parent->flags & flcore::kHoldsProp)) {
        flcore::seterror(14);
        return nullptr;
    }
    if (c->parent) {
        U room = c->parent->size - c->parent->offset;
        // The header is tested first because the unsigned subtraction would wrap. Padding counts
        // too: 5 bytes at 2-byte alignment need 8 + 6 = 14 bytes of room in a 32-bit file.
        if (room < U(K::kHeader) || flcore::align(c, U(size)) > room - K::kHeader) {
            flcore::seterror(13);
            return nullptr;
        }
    }
    unsigned char* p = flcore::bgnwrite(f, typename K::S(size + K::kHeader));
    if (!p)
        return nullptr;
    // Bytes 4 to 7 of a 64-bit header hold neither tag nor size, and would otherwise carry
    // leftovers of the buffer's last use.
    std::memset(p, 0, K::kHeader);
    flcore::putBE32(p, tag);
    if (K::k64)
        flcore::putBE64(p + 8, std::uint64_t(size));
    else
        flcore::putBE32(p + 4, std::uint32_t(size));
    return p + K::kHeader;
}

// A negative m abandons the chunk unwritten, and zero means the whole size asked for. A smaller m
// shortens it: with 5 bytes asked for and m = 3 in a 32-bit file, the size field becomes 3, 11
// bytes go out and, at 2-byte alignment, one zero pads them.
template <class K> int flEndwbchunkKind(flcore::File<K>* f, typename K::S m)
{
    if (m < 0)
        return 0;
    if (m + K::kHeader > f->reserved)
        return flcore::seterror(16);
    if (m == 0)
        m = typename K::S(f->reserved - K::kHeader);
    unsigned char* p = f->shared;
    if (K::k64)
        flcore::putBE64(p + 8, std::uint64_t(m));
    else
        flcore::putBE32(p + 4, std::uint32_t(m));
    int r = flcore::endwrite(f, typename K::S(m + K::kHeader));
    if (r)
        return r;
    typename K::U pad = flcore::align(f->cur, typename K::U(m)) - typename K::U(m);
    if ((r = flcore::writeZeros(f, std::size_t(pad))) != 0)
        return r;
    // endwrite does not go through put, so the offset is advanced here by hand.
    f->cur->offset += typename K::U(m + K::kHeader) + pad;
    return 0;
}

} // namespace

int FLsetid(_FLfile* f, std::uint32_t tag, std::int32_t size)
{
    return f ? flcore::setid(f, tag, std::uint32_t(size)) : flcore::seterror(24);
}
int FLbgnget(_FLfile* f, std::uint32_t* tag, std::int32_t* size)
{
    if (!f)
        return flcore::seterror(24);
    std::uint32_t s = 0;
    int r = flcore::bgnget(f, tag, &s);
    // A size is handed back with 0, a data chunk, and with 31, a group; otherwise the caller's
    // variable keeps its value.
    if (size && (r == 0 || r == 31))
        *size = std::int32_t(s);
    return r;
}
int FLendget(_FLfile* f)
{
    return f ? flcore::endget(f) : flcore::seterror(24);
}
void* FLgetchunk(_FLfile* f, std::uint32_t* tag, std::int32_t* size)
{
    std::uint32_t s = 0;
    void* p = f ? flcore::getchunk(f, tag, &s) : nullptr;
    // Written on failure as well; it is zero when no header was read.
    if (size)
        *size = std::int32_t(s);
    return p;
}
void* FLreadchunk(_FLfile* f, std::uint32_t* tag, std::int32_t* size)
{
    return f ? flReadchunkKind(f, tag, size) : nullptr;
}
void* FLsget(_FLfile* f, std::int32_t n)
{
    return f ? flcore::sget(f, std::uint32_t(n)) : nullptr;
}
void* FLbgnread(_FLfile* f, std::int32_t n)
{
    return f ? flBgnreadKind(f, n) : nullptr;
}
char* FLgets(_FLfile* f, char* buffer, int length)
{
    return f ? flcore::gets(f, buffer, length) : nullptr;
}
int FLbgnrgroup(_FLfile* f, std::uint32_t* tag, std::uint32_t* type)
{
    return f ? flcore::bgnrgroup(f, tag, type) : flcore::seterror(24);
}
int FLendrgroup(_FLfile* f)
{
    return f ? flcore::endrgroup(f) : flcore::seterror(24);
}
int FLskipgroup(_FLfile* f)
{
    return f ? flSkipgroupKind(f) : flcore::seterror(24);
}
int FLbgnput(_FLfile* f, std::uint32_t tag, std::int32_t size)
{
    return f ? flcore::bgnput(f, tag, size) : flcore::seterror(24);
}
int FLendput(_FLfile* f)
{
    return f ? flcore::endput(f) : flcore::seterror(24);
}
int FLputchunk(_FLfile* f, std::uint32_t tag, std::int32_t size, const void* data)
{
    return f ? flcore::putchunk(f, tag, size, data) : flcore::seterror(24);
}
int FLputchunkTyped(_FLfile* f, std::uint32_t tag, std::int32_t size, const void* data, std::uint32_t type)
{
    return f ? flcore::putchunkTyped(f, tag, size, data, type) : flcore::seterror(24);
}
int FLputs(_FLfile* f, const char* text)
{
    return f && text ? flcore::puts(f, text) : flcore::seterror(24);
}
// No size is asked for: the group begins with an unknown one, which endwgroup fills in or, on a
// stream, makes good with an end marker.
int FLbgnwgroup(_FLfile* f, std::uint32_t tag, std::uint32_t type)
{
    return f ? flcore::bgnwgroup(f, tag, type) : flcore::seterror(24);
}
int FLendwgroup(_FLfile* f)
{
    return f ? flcore::endwgroup(f) : flcore::seterror(24);
}
void* FLbgnwrite(_FLfile* f, std::int32_t n)
{
    return f ? flcore::bgnwrite(f, n) : nullptr;
}
int FLendwrite(_FLfile* f, std::int32_t m)
{
    return f ? flcore::endwrite(f, m) : flcore::seterror(24);
}
void* FLbgnwbchunk(_FLfile* f, std::uint32_t tag, std::int32_t size)
{
    return f ? flBgnwbchunkKind(f, tag, size) : nullptr;
}
int FLendwbchunk(_FLfile* f, std::int32_t m)
{
    return f ? flEndwbchunkKind(f, m) : flcore::seterror(24);
}
int FLnewcontext(_FLfile* f)
{
    return f ? flcore::newcontext(f) : flcore::seterror(24);
}
void FLfreecontext(_FLfile* f)
{
    if (f)
        flcore::freecontext(f);
}
int FLdepth(_FLfile* f)
{
    return f ? f->cur->depth : 0;
}
_FLcontext* FLgetcontext()
{
    _FLcontext* c = new (std::nothrow) _FLcontext;
    if (!c)
        flcore::seterror(33);
    return c;
}
// For blocks from FLgetcontext: the contexts on a file's chain are deleted by the engine and would
// be freed twice.
void FLputcontext(_FLcontext* context)
{
    delete context;
}

// The 64-bit set from here on mirrors the 32-bit one with wider sizes, so a change to one entry
// point belongs in its twin as well.
int FLsetid8(_FLfile8* f, std::uint32_t tag, std::int64_t size)
{
    return f ? flcore::setid(f, tag, std::uint64_t(size)) : flcore::seterror(24);
}
int FLbgnget8(_FLfile8* f, std::uint32_t* tag, std::int64_t* size)
{
    if (!f)
        return flcore::seterror(24);
    std::uint64_t s = 0;
    int r = flcore::bgnget(f, tag, &s);
    if (size && (r == 0 || r == 31))
        *size = std::int64_t(s);
    return r;
}
int FLendget8(_FLfile8* f)
{
    return f ? flcore::endget(f) : flcore::seterror(24);
}
void* FLgetchunk8(_FLfile8* f, std::uint32_t* tag, std::int64_t* size)
{
    std::uint64_t s = 0;
    void* p = f ? flcore::getchunk(f, tag, &s) : nullptr;
    if (size)
        *size = std::int64_t(s);
    return p;
}
void* FLreadchunk8(_FLfile8* f, std::uint32_t* tag, std::int64_t* size)
{
    return f ? flReadchunkKind(f, tag, size) : nullptr;
}
void* FLsget8(_FLfile8* f, std::int64_t n)
{
    return f ? flcore::sget(f, std::uint64_t(n)) : nullptr;
}
void* FLbgnread8(_FLfile8* f, std::int64_t n)
{
    return f ? flBgnreadKind(f, n) : nullptr;
}
char* FLgets8(_FLfile8* f, char* buffer, int length)
{
    return f ? flcore::gets(f, buffer, length) : nullptr;
}
int FLbgnrgroup8(_FLfile8* f, std::uint32_t* tag, std::uint32_t* type)
{
    return f ? flcore::bgnrgroup(f, tag, type) : flcore::seterror(24);
}
int FLendrgroup8(_FLfile8* f)
{
    return f ? flcore::endrgroup(f) : flcore::seterror(24);
}
int FLskipgroup8(_FLfile8* f)
{
    return f ? flSkipgroupKind(f) : flcore::seterror(24);
}
int FLbgnput8(_FLfile8* f, std::uint32_t tag, std::int64_t size)
{
    return f ? flcore::bgnput(f, tag, size) : flcore::seterror(24);
}
int FLendput8(_FLfile8* f)
{
    return f ? flcore::endput(f) : flcore::seterror(24);
}
int FLputchunk8(_FLfile8* f, std::uint32_t tag, std::int64_t size, const void* data)
{
    return f ? flcore::putchunk(f, tag, size, data) : flcore::seterror(24);
}
int FLputchunkTyped8(_FLfile8* f, std::uint32_t tag, std::int64_t size, const void* data, std::uint32_t type)
{
    return f ? flcore::putchunkTyped(f, tag, size, data, type) : flcore::seterror(24);
}
int FLputs8(_FLfile8* f, const char* text)
{
    return f && text ? flcore::puts(f, text) : flcore::seterror(24);
}
int FLbgnwgroup8(_FLfile8* f, std::uint32_t tag, std::uint32_t type)
{
    return f ? flcore::bgnwgroup(f, tag, type) : flcore::seterror(24);
}
int FLendwgroup8(_FLfile8* f)
{
    return f ? flcore::endwgroup(f) : flcore::seterror(24);
}
// The parameter is wider but the limit is not: bgnwrite refuses more than 0x7FFFFFF0 bytes for
// this kind too.
void* FLbgnwrite8(_FLfile8* f, std::int64_t n)
{
    return f ? flcore::bgnwrite(f, n) : nullptr;
}
int FLendwrite8(_FLfile8* f, std::int64_t m)
{
    return f ? flcore::endwrite(f, m) : flcore::seterror(24);
}
void* FLbgnwbchunk8(_FLfile8* f, std::uint32_t tag, std::int64_t size)
{
    return f ? flBgnwbchunkKind(f, tag, size) : nullptr;
}
int FLendwbchunk8(_FLfile8* f, std::int64_t m)
{
    return f ? flEndwbchunkKind(f, m) : flcore::seterror(24);
}
int FLnewcontext8(_FLfile8* f)
{
    return f ? flcore::newcontext(f) : flcore::seterror(24);
}
void FLfreecontext8(_FLfile8* f)
{
    if (f)
        flcore::freecontext(f);
}
int FLdepth8(_FLfile8* f)
{
    return f ? f->cur->depth : 0;
}
_FLcontext8* FLgetcontext8()
{
    _FLcontext8* c = new (std::nothrow) _FLcontext8;
    if (!c)
        flcore::seterror(33);
    return c;
}
void FLputcontext8(_FLcontext8* context)
{
    delete context;
}
