#pragma once
// FL support routines: the intrusive named-node list, memory blocks on a list, the read-open check, the
// extension test, file-name parts, temporary names, the search-path lists and the configuration word. The
// command, driver, work-folder and mark routines are not offered: nothing runs a process, looks for a program or
// marks a file here, and no open consults the search path.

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
// Sets (non-zero) or clears bit 0 of the configuration word, which nothing reads.
void FLsetreorder(int flag);

// ---- nodes and lists beyond what the file layer uses

_FLnode* FLnewcnode(const char* name, std::uint32_t word, std::size_t totalBytes);
// Moves the node (unlinking it from wherever it is) to the end; nothing when it is already last.
void FLtailnode(_FLlist* list, _FLnode* node);
// Unlinks the node, frees its name and clears its word; the node itself stays the caller's.
void FLclearnode(_FLnode* node);
// A new empty list (null, FL code 33, when memory runs out); FLfreelist frees its nodes and the list.
_FLlist* FLnewlist();
void* FLfreelist(_FLlist* list);
_FLlist* FLnewmkey();
void* FLfreemkey(_FLlist* list);
// First / last node, null for an empty list.
_FLnode* FLgethead(_FLlist* list);
_FLnode* FLgettail(_FLlist* list);
// Moves every node of from to the end of to, in order; from is left empty.
void FLmergelist(_FLlist* to, _FLlist* from);
void FLmergemkey(_FLlist* to, _FLlist* from);
// FLscanlist from the last node backwards (the function may free the node it is given).
_FLnode* FLrscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data);
// The function on every node, forwards / backwards; the last node for which it gave non-zero. The function must
// not free nodes here.
_FLnode* FLfscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data);
_FLnode* FLfrscanlist(_FLlist* list, int (*function)(_FLnode*, void*), void* data);
// First / last node whose word equals word.
_FLnode* FLgetnodebytype(_FLlist* list, std::uint32_t word);
_FLnode* FLrgetnodebytype(_FLlist* list, std::uint32_t word);

// ---- memory blocks: n data bytes after a node header whose word holds n; callers see the data's address

// At the front of the list (none: on no list); n = 0 gives null; no memory: FL code 33 and null.
void* FLmalloc(std::size_t n, _FLlist* list);
void* FLcalloc(std::size_t n, _FLlist* list);
// A zeroed block of n bytes (at least a node header) whose data begins with a node header holding word and a copy
// of name; the caller clears that inner node (FLclearnode) before it frees the block.
void* FLnodealloc(std::size_t n, const char* name, std::uint32_t word, _FLlist* list);
void FLfree(void* block);
// Resizes keeping the contents and puts the block at the front of the list; n = 0 frees it. No memory: FL code
// 33, null, and the old block stays whole (back at the list's front).
void* FLrealloc(void* block, std::size_t n, _FLlist* list);
// Moves the block to the end of the list, or with no list only unlinks it.
void FLmrelink(void* block, _FLlist* list);
// The data bytes of the list's blocks; the overhead (one node header a block) in overhead.
long FLminfo(_FLlist* list, long* overhead);

// ---- search-path lists: directory nodes (names ending in '/') and a flags word whose bit 0 says the list stays
// its maker's when the library replaces its search path. The library keeps one search path, empty at start.

struct FLpath
{
    _FLlist list;
    unsigned flags;
};
// A path list from ':'-separated directories; empty parts are skipped, and a part longer than 1024 characters is
// skipped with the OS error ENAMETOOLONG. Null when memory runs out.
FLpath* FLbuildpath(const char* text);
// Adds the text's directories to the end of the library's search path; 0, or -1 when memory runs out.
int FLaddpath(const char* text);
// Replaces the library's search path by one built from the text (the old one freed unless its maker keeps it).
FLpath* FLsetpath(const char* text);
void FLfreepath(FLpath* path);
// Installs the path (null: an empty one) as the library's search path: FLswitchpath frees the old one unless its
// maker keeps it and returns the new; FLswappath hands the old one back to the caller.
FLpath* FLswitchpath(FLpath* path);
FLpath* FLswappath(FLpath* path);

// ---- files and names

// Creates or empties the file and closes it: 1 on success, else 0 with the OS error kept.
int FLcreateIFFFile(const char* path);
// Splits the name's last part into base (everything before the extension's dot, folders included), extension
// (after the last dot that is not the part's first character) and a trailing version (after a ',' that follows
// the extension), each written, cut to its size, where a buffer is given. 1 when the name has an extension.
int FLgetext(const char* name, char* base, std::size_t baseSize, char* extension, std::size_t extensionSize,
             char* version, std::size_t versionSize);
// Whether the name ("fd:" and a number, "stdin", "stdout", "stderr", or a path) is a terminal: 0 or 1.
int FListty(const char* name);
// The C library's access check.
int ACCESS(const char* path, int mode);
