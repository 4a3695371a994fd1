#include "components/iff/flsupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "components/iff/flcore.h"

unsigned flflags = 0;

namespace {

void flUnlinkNode(_FLnode* n)
{
    if (n->next)
        n->next->prev = n->prev;
    if (n->prev)
        n->prev->next = n->next;
    n->next = nullptr;
    n->prev = nullptr;
}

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

_FLnode* flHeadSentinel(_FLlist* list)
{
    return reinterpret_cast<_FLnode*>(list);
}
_FLnode* flEndSentinel(_FLlist* list)
{
    return reinterpret_cast<_FLnode*>(&list->null);
}

} // namespace

void FLinitlist(_FLlist* list)
{
    list->first = flEndSentinel(list);
    list->null = nullptr;
    list->last = flHeadSentinel(list);
}

void* FLclearlist(_FLlist* list)
{
    _FLnode* n = list->first;
    while (n && n->next) {
        _FLnode* next = n->next;
        std::free(n->name);
        std::free(n);
        n = next;
    }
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

void FLinsnode(_FLnode* node, _FLnode* newNode)
{
    if (newNode->next || newNode->prev)
        flUnlinkNode(newNode);
    newNode->next = node->next;
    newNode->prev = node;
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
        _FLnode* next = n->next;
        if (function(n, data))
            return n;
        n = next;
    }
    return nullptr;
}

void* FLgrow(void* block, std::size_t n, _FLlist* list)
{
    if (block) {
        _FLnode* node = static_cast<_FLnode*>(block) - 1;
        if (node->word >= n)
            return block;
        FLfreenode(node);
    }
    if (n == 0)
        return nullptr;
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

int FLwait(int n)
{
    return n;
}
