#pragma once
// FL support routines: the intrusive named-node list, memory blocks on a list, the read-open check, the
// extension test, temporary names and the configuration word. The command, driver, work-folder, path and
// mark routines are not offered: nothing runs a process or searches a path here.

#include <cstddef>
#include <cstdint>

struct _FLnode
{
    _FLnode* next;
    _FLnode* prev;
    std::uint32_t word;
    char* name;
};

// first, a word that is always null, last: the header doubles as the two sentinels.
struct _FLlist
{
    _FLnode* first;
    _FLnode* null;
    _FLnode* last;
};

extern unsigned flflags;

void FLinitlist(_FLlist* list);
void* FLclearlist(_FLlist* list);
void* FLclean(_FLlist* list);
void FLinitmkey(_FLlist* list);
void FLheadnode(_FLlist* list, _FLnode* node);
void FLinsnode(_FLnode* node, _FLnode* newNode);
void* FLdelnode(_FLnode* node);
void FLinitnode(_FLnode* node, const char* name, std::uint32_t word);
_FLnode* FLnewnode(const char* name, std::uint32_t word, std::size_t totalBytes);
int FLfreenode(_FLnode* node);
char* FLrenamenode(_FLnode* node, const char* name);
_FLnode* FLscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data);
void* FLgrow(void* block, std::size_t n, _FLlist* list);
void* FLrgrow(void* block, std::size_t n, _FLlist* list);
const char* FLfindfile(const char* path, const char* mode);
int FLcheckext(const char* name, const char* extension);
// Writes a temporary file name (at most size bytes with the zero); the caller creates it with mkstemp-style
// care. FLTMPDIR, then TMPDIR, else "/usr/tmp", looked up once.
void FLtmpname(char* buffer, std::size_t size, const char* prefix);
void* FLfilter(const char* command, const char* mode, void* file);
void* FLfilter8(const char* command, const char* mode, void* file);
void FLconfig(int kind, int value);
int FLsetdelay(int n);
int FLwait(int n);
