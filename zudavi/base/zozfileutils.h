#pragma once
// Static file operations. Paths are passed to the C library as given.

#include <cstdio>

struct stat;
struct utimbuf;

namespace zudavi {

class ZozString;

class ZozFileUtils
{
public:
    // Files and folders alike.
    static bool Exist(const char* path);
    static bool Delete(const char* path);
    static bool Rename(const char* from, const char* to);
    // Destination first. A destination that is a symbolic link is refused, not followed.
    static bool Copy(const char* destination, const char* source);
    // Where a new file is made to replace target once it is whole: target's folder ("." for a bare name) and the
    // name prefix "." + target's name + ".", so the new file is hidden and on the target's file system.
    static void GetReplacementPlace(const char* target, ZozString& folder, ZozString& prefix);
    // Puts the whole new file finished in target's place in one step, after giving it target's permission bits
    // (those the process gives a new file when target is no file). A symbolic link at target is replaced as a
    // link, its destination untouched. False when the rename fails: finished is then removed, target untouched.
    static bool ReplaceWith(const char* target, const char* finished);
    // 0 when the path cannot be examined.
    static long long Size(const char* path);
    static bool IsReadOnly(const char* path);
    // Seconds since 1970, cut to 32 bits; 0 when the path cannot be examined.
    static unsigned int GetLastDate(const char* path);
    // Sets the access and modification times of the resolved path.
    static bool SetLastDate(const char* path, unsigned int time);
    // fgets that also ends a line at a lone carriage return; terminators stay in the text.
    static char* FGets(char* buffer, int size, FILE* file);
};

// stat, utime and fopen.
bool GetFileStat(struct stat& info, const char* path);
bool SetFileTime(const char* path, const struct utimbuf* times);
FILE* OpenFileW(const char* path, const char* mode);

} // namespace zudavi
