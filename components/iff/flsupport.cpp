/*
 * Keeps named nodes on doubly linked lists and builds the rest on them: a memory block is a node
 * with its data behind it, and a search path is a list of directory nodes. Because a list header
 * also serves as the nodes at both ends, linking and unlinking need no special case for the first
 * or last node, and unlinking does not need the list at all. A header must therefore be
 * initialised before anything is inserted. Failures are reported through flcore's error setters
 * together with a null, zero or -1 result. The configuration word, the installed search path and
 * the temporary-name counter are process-wide and changed without locking.
 */
#include "components/iff/flsupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "components/iff/flcore.h"

// FLconfig changes bits 4 to 10 of this word and FLsetreorder bit 0; each leaves the other bits
// alone.
unsigned flflags = 0;

namespace {

// A neighbour may be a sentinel, in which case these writes update the list's first or last.
// Clearing both links marks the node as being on no list, which FLinsnode tests, and makes a
// second unlink harmless.
void flUnlinkNode(_FLnode* n)
{
    if (n->next)
        n->next->prev = n->prev;
    if (n->prev)
        n->prev->next = n->next;
    n->next = nullptr;
    n->prev = nullptr;
}

// Null comes back both for a null name and when memory runs out, so a caller that needs the name
// must check it. The copy is released with std::free.
char* flCopyName(const char* name)
{
    if (!name)
        return nullptr;
    std::size_t n = std::strlen(name) + 1;
    char* p = static_cast<char*>(std::malloc(n));
    if (p)
        std::memcpy(p, name, n);
    return p;
}

// Read as a node, the header's first and null words fall on next and prev, so this sentinel's next
// is the first real node and its prev is null. The end sentinel starts one word later: its next is
// the null word and its prev is last. Both casts depend on the field order of _FLnode and _FLlist.
_FLnode* flHeadSentinel(_FLlist* list)
{
    return reinterpret_cast<_FLnode*>(list);
}
_FLnode* flEndSentinel(_FLlist* list)
{
    return reinterpret_cast<_FLnode*>(&list->null);
}

} // namespace

// An empty list points at its own sentinels, so an initialised header must not be copied or moved
// to another address.
void FLinitlist(_FLlist* list)
{
    list->first = flEndSentinel(list);
    list->null = nullptr;
    list->last = flHeadSentinel(list);
}

void* FLclearlist(_FLlist* list)
{
    _FLnode* n = list->first;
    // Only the end sentinel has a null next, which stops the walk there. The test of n itself also
    // lets a header whose first is null pass through and be initialised.
    while (n && n->next) {
        _FLnode* next = n->next;
        std::free(n->name);
        std::free(n);
        n = next;
    }
    // The nodes were freed without being unlinked, so the header still points at freed memory
    // until this resets it.
    FLinitlist(list);
    return nullptr;
}

void* FLclean(_FLlist* list)
{
    return FLclearlist(list);
}

void FLinitmkey(_FLlist* list)
{
    FLinitlist(list);
}

// Puts newNode directly after node, which must be linked or be a head sentinel, since node->next
// is dereferenced. A newNode that sits on another list is taken off it first.
void FLinsnode(_FLnode* node, _FLnode* newNode)
{
    if (newNode->next || newNode->prev)
        flUnlinkNode(newNode);
    newNode->next = node->next;
    newNode->prev = node;
    // The old successor must be reached through node->next before the next line overwrites it.
    node->next->prev = newNode;
    node->next = newNode;
}

void FLheadnode(_FLlist* list, _FLnode* node)
{
    if (list->first == node)
        return;
    FLinsnode(flHeadSentinel(list), node);
}

void* FLdelnode(_FLnode* node)
{
    flUnlinkNode(node);
    return nullptr;
}

void FLinitnode(_FLnode* node, const char* name, std::uint32_t word)
{
    node->next = nullptr;
    node->prev = nullptr;
    node->name = flCopyName(name);
    node->word = word;
}

// The node starts on no list, and bytes beyond the header are left uninitialised. A failed name
// copy does not fail the call: the node comes back with a null name.
_FLnode* FLnewnode(const char* name, std::uint32_t word, std::size_t totalBytes)
{
    if (totalBytes < sizeof(_FLnode))
        totalBytes = sizeof(_FLnode);
    _FLnode* n = static_cast<_FLnode*>(std::malloc(totalBytes));
    if (n)
        FLinitnode(n, name, word);
    return n;
}

int FLfreenode(_FLnode* node)
{
    if (!node)
        return 0;
    flUnlinkNode(node);
    std::free(node->name);
    std::free(node);
    return 0;
}

// The old name is freed before the copy is made, so name must not point into it.
char* FLrenamenode(_FLnode* node, const char* name)
{
    std::free(node->name);
    node->name = flCopyName(name);
    return node->name;
}

_FLnode* FLscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data)
{
    _FLnode* n = list->first;
    while (n && n->next) {
        // Taken before the call so that the function may unlink or free the node it is given,
        // though not the following one. A function that frees its node should return 0, or the
        // scan hands back a freed pointer.
        _FLnode* next = n->next;
        if (function(n, data))
            return n;
        n = next;
    }
    return nullptr;
}

// Returns a block of at least n bytes, reusing the given one when its recorded size is enough.
// Otherwise the old block is freed and its contents are lost; FLrgrow is the variant that copies
// them. A 100-byte block asked for 80 is returned unchanged and still records 100.
void* FLgrow(void* block, std::size_t n, _FLlist* list)
{
    if (block) {
        // The header lies directly before the data, so block must be an address that these block
        // routines returned.
        _FLnode* node = static_cast<_FLnode*>(block) - 1;
        if (node->word >= n)
            return block;
        FLfreenode(node);
    }
    if (n == 0)
        return nullptr;
    // The node's word holds the size in 32 bits; a larger n would be recorded truncated.
    if (n > 0xFFFFFFFFu) {
        flcore::seterror(33);
        return nullptr;
    }
    _FLnode* node = FLnewnode(nullptr, std::uint32_t(n), sizeof(_FLnode) + n);
    if (!node) {
        flcore::seterror(33);
        return nullptr;
    }
    if (list)
        FLinsnode(flHeadSentinel(list), node);
    return node + 1;
}

// Like FLgrow, but the old bytes are copied into the new block. The old block is freed whenever a
// new one was asked for, even if that gave null, so use only the returned pointer afterwards.
void* FLrgrow(void* block, std::size_t n, _FLlist* list)
{
    if (!block)
        return FLgrow(nullptr, n, list);
    _FLnode* node = static_cast<_FLnode*>(block) - 1;
    if (node->word >= n)
        return block;
    void* fresh = FLgrow(nullptr, n, list);
    if (fresh)
        std::memcpy(fresh, block, node->word);
    FLfreenode(node);
    return fresh;
}

// Success is the empty string, not the path, so callers must test for null and not for content.
// Only modes beginning with 'r' are accepted.
const char* FLfindfile(const char* path, const char* mode)
{
    if (!path || !*path) {
        flcore::seterror(21);
        return nullptr;
    }
    if (!mode || mode[0] != 'r') {
        flcore::seterror(24);
        return nullptr;
    }
    int how = R_OK | (mode[1] == '+' ? W_OK : 0);
    struct stat st;
    errno = 0;
    if (access(path, how) == 0 && stat(path, &st) == 0) {
        // access succeeds on a directory too, so directories are refused here with EISDIR.
        if (!S_ISDIR(st.st_mode)) {
            flcore::setoserror(0);
            return "";
        }
        errno = EISDIR;
    }
    flcore::setoserror(errno ? errno : ENOENT);
    return nullptr;
}

namespace flcore {
int findFileCheck(const char* path, const char* mode)
{
    return FLfindfile(path, mode) != nullptr;
}
} // namespace flcore

// Tests every dot in the name, not just the last: "a.iff.gz" matches both "iff" and "gz", and
// "a.iff,2" matches "iff", but "a.iffx" does not. Names starting with '|' or "pipe:" never match.
int FLcheckext(const char* name, const char* extension)
{
    if (!name || !extension || name[0] == '|' || std::strncmp(name, "pipe:", 5) == 0)
        return 0;
    std::size_t n = std::strlen(extension);
    for (const char* p = std::strchr(name, '.'); p; p = std::strchr(p + 1, '.')) {
        if (std::strncmp(p + 1, extension, n) != 0)
            continue;
        char after = p[1 + n];
        if (after == 0 || after == ',' || after == '.')
            return 1;
    }
    return 0;
}

void FLtmpname(char* buffer, std::size_t size, const char* prefix)
{
    static std::string directory;
    static bool looked = false;
    static int counter = 0;
    if (!buffer || size == 0)
        return;
    if (!looked) {
        const char* d = std::getenv("FLTMPDIR");
        if (!d)
            d = std::getenv("TMPDIR");
        directory = d ? d : "/usr/tmp";
        looked = true;
    }
    // The process id and a rising counter keep names from one process distinct: prefix "ab" in
    // process 1234 first gives "/usr/tmp/ab1234.1" with the default directory. A buffer that is
    // too small cuts the name, which can lose the counter.
    std::snprintf(buffer, size, "%s/%s%d.%d", directory.c_str(), prefix ? prefix : "", int(getpid()), ++counter);
}

void* FLfilter(const char*, const char*, void*)
{
    return nullptr;
}
void* FLfilter8(const char*, const char*, void*)
{
    return nullptr;
}

// The senses differ by kind: kind 2 sets its bit for a non-zero value, while kinds 3 and 4 set
// theirs for zero. Kind 1 clears bits 4 to 7 first, then sets all four for 0, only 0x10 for 2 and
// none for other values. Unknown kinds change nothing.
void FLconfig(int kind, int value)
{
    switch (kind) {
    case 1:
        flflags &= ~0xF0u;
        flflags |= value == 0 ? 0xF0u : value == 2 ? 0x10u : 0u;
        break;
    case 2:
        flflags = value ? (flflags | 0x100u) : (flflags & ~0x100u);
        break;
    case 3:
        flflags = value == 0 ? (flflags | 0x200u) : (flflags & ~0x200u);
        break;
    case 4:
        flflags = value == 0 ? (flflags | 0x400u) : (flflags & ~0x400u);
        break;
    default:
        break;
    }
}

int FLsetdelay(int n)
{
    fldelay = n < 0 ? 0 : n;
    return fldelay;
}

// Returns its argument at once without waiting.
int FLwait(int n)
{
    return n;
}

void FLsetreorder(int flag)
{
    flflags = flag ? (flflags | 0x1u) : (flflags & ~0x1u);
}

// ---- nodes and lists

_FLnode* FLnewcnode(const char* name, std::uint32_t word, std::size_t totalBytes)
{
    if (totalBytes < sizeof(_FLnode))
        totalBytes = sizeof(_FLnode);
    _FLnode* n = static_cast<_FLnode*>(std::calloc(1, totalBytes));
    if (n)
        FLinitnode(n, name, word);
    return n;
}

void FLtailnode(_FLlist* list, _FLnode* node)
{
    // Needed for correctness: inserting the last node after itself would unlink it first and then
    // follow its null next.
    if (list->last == node)
        return;
    if (node->next || node->prev)
        flUnlinkNode(node);
    FLinsnode(list->last, node);
}

void FLclearnode(_FLnode* node)
{
    flUnlinkNode(node);
    std::free(node->name);
    node->name = nullptr;
    node->word = 0;
}

_FLlist* FLnewlist()
{
    _FLlist* list = static_cast<_FLlist*>(std::malloc(sizeof(_FLlist)));
    if (!list) {
        flcore::seterror(33);
        return nullptr;
    }
    FLinitlist(list);
    return list;
}

void* FLfreelist(_FLlist* list)
{
    if (list) {
        FLclearlist(list);
        std::free(list);
    }
    return nullptr;
}

_FLlist* FLnewmkey()
{
    return FLnewlist();
}

void* FLfreemkey(_FLlist* list)
{
    return FLfreelist(list);
}

_FLnode* FLgethead(_FLlist* list)
{
    return list && list->first->next ? list->first : nullptr;
}

_FLnode* FLgettail(_FLlist* list)
{
    return list && list->last != flHeadSentinel(list) ? list->last : nullptr;
}

void FLmergelist(_FLlist* to, _FLlist* from)
{
    // Merging a list into itself would never end, because its head would never run out.
    if (!to || !from || to == from)
        return;
    while (_FLnode* n = FLgethead(from))
        FLtailnode(to, n);
}

void FLmergemkey(_FLlist* to, _FLlist* from)
{
    FLmergelist(to, from);
}

_FLnode* FLrscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data)
{
    // Going backwards, the end is found by comparing with the head sentinel, whose next is not
    // null.
    for (_FLnode* n = list->last; n != flHeadSentinel(list);) {
        _FLnode* prev = n->prev;
        if (function(n, data))
            return n;
        n = prev;
    }
    return nullptr;
}

_FLnode* FLfscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data)
{
    _FLnode* hit = nullptr;
    for (_FLnode* n = list->first; n->next; n = n->next)
        if (function(n, data))
            hit = n;
    return hit;
}

// Since the walk runs backwards and keeps the latest hit, the result is the matching node nearest
// the front.
_FLnode* FLfrscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data)
{
    _FLnode* hit = nullptr;
    for (_FLnode* n = list->last; n != flHeadSentinel(list); n = n->prev)
        if (function(n, data))
            hit = n;
    return hit;
}

_FLnode* FLgetnodebytype(_FLlist* list, std::uint32_t word)
{
    for (_FLnode* n = list->first; n->next; n = n->next)
        if (n->word == word)
            return n;
    return nullptr;
}

_FLnode* FLrgetnodebytype(_FLlist* list, std::uint32_t word)
{
    for (_FLnode* n = list->last; n != flHeadSentinel(list); n = n->prev)
        if (n->word == word)
            return n;
    return nullptr;
}

// ---- memory blocks

void* FLmalloc(std::size_t n, _FLlist* list)
{
    return FLgrow(nullptr, n, list);
}

void* FLcalloc(std::size_t n, _FLlist* list)
{
    void* block = FLgrow(nullptr, n, list);
    if (block)
        std::memset(block, 0, n);
    return block;
}

void* FLnodealloc(std::size_t n, const char* name, std::uint32_t word, _FLlist* list)
{
    if (n < sizeof(_FLnode))
        n = sizeof(_FLnode);
    // The result carries two headers: the block's own, hidden before the returned address, and the
    // inner node at that address. FLfree releases only the outer one's name.
    void* block = FLcalloc(n, list);
    if (block)
        FLinitnode(static_cast<_FLnode*>(block), name, word);
    return block;
}

void FLfree(void* block)
{
    if (block)
        FLfreenode(static_cast<_FLnode*>(block) - 1);
}

void* FLrealloc(void* block, std::size_t n, _FLlist* list)
{
    if (!block)
        return FLmalloc(n, list);
    if (n == 0) {
        FLfree(block);
        return nullptr;
    }
    _FLnode* node = static_cast<_FLnode*>(block) - 1;
    // The links point at the node's old place: it leaves its list before it moves.
    flUnlinkNode(node);
    // An oversized n skips realloc and takes the same failure path. When realloc fails it leaves
    // the old memory untouched, so node can be relinked below.
    _FLnode* fresh = n > 0xFFFFFFFFu ? nullptr : static_cast<_FLnode*>(std::realloc(node, sizeof(_FLnode) + n));
    if (!fresh) {
        if (list)
            FLinsnode(flHeadSentinel(list), node);
        flcore::seterror(33);
        return nullptr;
    }
    fresh->word = std::uint32_t(n);
    if (list)
        FLinsnode(flHeadSentinel(list), fresh);
    return fresh + 1;
}

void FLmrelink(void* block, _FLlist* list)
{
    if (!block)
        return;
    _FLnode* node = static_cast<_FLnode*>(block) - 1;
    if (list)
        FLtailnode(list, node);
    else
        flUnlinkNode(node);
}

// Meaningful only for lists of memory blocks, where word is a byte count. Blocks of 100 and 28
// bytes give 128, with two node headers as overhead.
long FLminfo(_FLlist* list, long* overhead)
{
    long bytes = 0, blocks = 0;
    if (list)
        for (_FLnode* n = list->first; n->next; n = n->next, ++blocks)
            bytes += long(n->word);
    if (overhead)
        *overhead = blocks * long(sizeof(_FLnode));
    return bytes;
}

// ---- search paths

namespace {

FLpath* gsFlSearchPath = nullptr;

FLpath* flNewPath()
{
    FLpath* path = static_cast<FLpath*>(std::malloc(sizeof(FLpath)));
    if (!path)
        return nullptr;
    FLinitlist(&path->list);
    path->flags = 0;
    return path;
}

// Appends the text's directories to the path; false when memory ran out.
bool flAppendDirectories(FLpath* path, const char* text)
{
    // Each directory is stored with a closing '/': "/a::b/" adds "/a/" and "b/". A part that is
    // too long does not make the call fail, and directories added before memory ran out stay on
    // the path.
    for (const char* p = text ? text : ""; *p;) {
        const char* end = std::strchr(p, ':');
        std::size_t length = end ? std::size_t(end - p) : std::strlen(p);
        if (length > 1024) {
            flcore::setoserror(ENAMETOOLONG);
        } else if (length > 0) {
            std::string name(p, length);
            if (name.back() != '/')
                name += '/';
            _FLnode* node = FLnewnode(name.c_str(), 0, sizeof(_FLnode));
            // The name is the node's whole content here, so a node whose name copy failed counts
            // as out of memory.
            if (!node || !node->name) {
                FLfreenode(node);
                flcore::seterror(33);
                return false;
            }
            FLtailnode(&path->list, node);
        }
        p += length;
        if (*p == ':')
            ++p;
    }
    return true;
}

} // namespace

FLpath* FLbuildpath(const char* text)
{
    FLpath* path = flNewPath();
    if (!path) {
        flcore::seterror(33);
        return nullptr;
    }
    if (!flAppendDirectories(path, text)) {
        FLfreepath(path);
        return nullptr;
    }
    return path;
}

int FLaddpath(const char* text)
{
    if (!gsFlSearchPath && !(gsFlSearchPath = flNewPath())) {
        flcore::seterror(33);
        return -1;
    }
    return flAppendDirectories(gsFlSearchPath, text) ? 0 : -1;
}

FLpath* FLsetpath(const char* text)
{
    FLpath* path = FLbuildpath(text);
    return path ? FLswitchpath(path) : nullptr;
}

// Does not reset the library's search path, so an installed path must be swapped out before it is
// freed here.
void FLfreepath(FLpath* path)
{
    if (!path)
        return;
    FLclearlist(&path->list);
    std::free(path);
}

FLpath* FLswitchpath(FLpath* path)
{
    FLpath* old = FLswappath(path);
    // Reinstalling the current path must not free it, hence the comparison with the new one.
    if (old && old != path && !(old->flags & 1u))
        FLfreepath(old);
    return path;
}

FLpath* FLswappath(FLpath* path)
{
    FLpath* old = gsFlSearchPath;
    gsFlSearchPath = path;
    return old;
}

// ---- files and names

int FLcreateIFFFile(const char* path)
{
    if (!path || !*path) {
        flcore::seterror(21);
        return 0;
    }
    // Non-blocking, so a fifo without a reader is refused instead of hanging the open.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        flcore::setoserror(errno);
        return 0;
    }
    ::close(fd);
    return 1;
}

namespace {

// Cuts the text to size - 1 characters so the closing zero always fits; a null or zero-sized
// buffer is skipped.
void flCopyPart(char* out, std::size_t size, const char* from, std::size_t length)
{
    if (!out || size == 0)
        return;
    if (length > size - 1)
        length = size - 1;
    std::memcpy(out, from, length);
    out[length] = 0;
}

} // namespace

// "dir/model.iff,3" gives base "dir/model", extension "iff" and version "3". For ".profile" the
// whole name is the base, the other parts are empty and the result is 0. Dots in folder names are
// ignored, because the search starts after the last '/'.
int FLgetext(const char* name, char* base, std::size_t baseSize, char* extension, std::size_t extensionSize,
             char* version, std::size_t versionSize)
{
    const char* text = name ? name : "";
    const std::size_t length = std::strlen(text);
    const char* slash = std::strrchr(text, '/');
    const char* part = slash ? slash + 1 : text;
    const char* dot = std::strrchr(part, '.');
    // A ',' after the last dot starts the version; a dot leading the part (".profile") is no extension.
    const char* comma = dot ? std::strchr(dot, ',') : nullptr;
    const bool has = dot && dot != part;
    const char* baseEnd = has ? dot : text + length;
    flCopyPart(base, baseSize, text, std::size_t(baseEnd - text));
    const char* extensionEnd = comma ? comma : text + length;
    flCopyPart(extension, extensionSize, has ? dot + 1 : "", has ? std::size_t(extensionEnd - dot - 1) : 0);
    const bool versioned = has && comma;
    flCopyPart(version, versionSize, versioned ? comma + 1 : "", versioned ? std::strlen(comma + 1) : 0);
    return has ? 1 : 0;
}

int FListty(const char* name)
{
    if (!name || !*name)
        return 0;
    if (std::strncmp(name, "fd:", 3) == 0) {
        char* end = nullptr;
        errno = 0;
        long fd = std::strtol(name + 3, &end, 10);
        // Rejects missing digits, trailing text such as "fd:1x", and numbers that would not
        // survive the cast to int.
        if (end == name + 3 || *end || errno || fd < 0 || fd > 0x7FFFFFFF)
            return 0;
        return isatty(int(fd)) ? 1 : 0;
    }
    if (std::strcmp(name, "stdin") == 0)
        return isatty(0) ? 1 : 0;
    if (std::strcmp(name, "stdout") == 0)
        return isatty(1) ? 1 : 0;
    if (std::strcmp(name, "stderr") == 0)
        return isatty(2) ? 1 : 0;
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISCHR(st.st_mode))
        return 0;
    // Only a character device can be a terminal; it is opened without becoming the controlling one.
    int fd = ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    int result = isatty(fd) ? 1 : 0;
    ::close(fd);
    return result;
}

int ACCESS(const char* path, int mode)
{
    // A null path gives -1 without calling access, so errno is left as it was.
    return path ? access(path, mode) : -1;
}
