#pragma once
// Path text and the process environment. Paths accept '/' and '\' as separators and are produced with '/'; only a
// path that begins with '/' is absolute. Every function answers a new string and keeps no state except the
// temporary-folder override.

#include <cstdio>

#include "zudavi/base/zozstring.h"

namespace zudavi {

// Longest temporary folder, override included.
constexpr int kZozTempPathCapacity = 259;
// Most parts SplitDirs stores for one relative-path computation.
constexpr int kZozMaxDirParts = 130;

// An environment variable; empty for a null name or an unset variable.
ZozString ZozGetEnv(const char* name);

// The override when set, else TMPDIR with a trailing '/', else "/tmp/"; empty when TMPDIR is too long.
ZozString ZozGetSystemTempPath();
// A null or empty path clears the override; a path over the capacity is refused.
bool ZozSetSystemTempPath(const char* path);
// A folder of the temporary folder made for the caller alone: stem, "-" and six random characters, mode 0700
// (mkdtemp), never a fixed name that another user could have prepared. With a trailing '/'; empty when none could
// be made. The caller removes it.
ZozString ZozMakePrivateTempFolder(const char* stem);
// The temporary folder without the override, into a caller buffer of size bytes. Answers the length written,
// 0 when it does not fit.
int GetTempPath(int size, char* buffer);

// The current work folder without a trailing separator (the root aside); empty when it cannot be read.
ZozString ZozGetCurrentWorkPath();
void ZozSetCurrentWorkPath(const char* path);
// The folder of the running executable with a trailing '/'; empty when it cannot be determined.
ZozString ZozGetApplicationDirectory();

class ZozPathUtils
{
public:
    static ZozString Bind(const char* root, const char* fileName, bool clean = true);
    static ZozString Clean(const char* path);
    static ZozString GetFolderName(const char* path);
    static ZozString GetFileName(const char* path, bool withExtension = true);
    static ZozString GetExtensionName(const char* path);
    // The extension is given with its dot, such as ".zom".
    static ZozString ChangeExtension(const char* path, const char* extension);
    static bool IsRelative(const char* path);
    // The path from the folder of from to the file to.
    static ZozString GetRelativePath(const char* from, const char* to);
    static ZozString GetRelativeFilePath(const char* from, const char* toFile);
    static ZozString Resolve(const char* path);

    // A unique name of a file not yet there, in a private folder (mode 0700) made for it inside folder (the
    // temporary folder when null or empty); the folder stays, for the caller to remove with the file. Empty when
    // the folder cannot be made. CreateTemporaryFile makes the file itself.
    static ZozString GenerateFileName(const char* folder, const char* prefix);
    // Creates a new file of mode 0600 with a unique name in folder (the temporary folder when null or empty) and
    // opens it with the C mode text (null: "wb+"); the name is stored in fileName. Null when it cannot be made.
    static FILE* CreateTemporaryFile(const char* folder, const char* prefix, const char* mode, ZozString& fileName);

    // True only for an existing folder.
    static bool Exist(const char* path);
    // Makes the folder and its missing parents.
    static bool Create(const char* path);
    // Removes a file, or a folder with its contents; symbolic links are removed, never followed.
    static bool Delete(const char* path);
    // True when the folder holds nothing but "." and "..", or cannot be opened.
    static bool IsEmpty(const char* path);
};

// The drive prefix in upper case: up to the last ':', or a "//server/share" network prefix; else empty.
ZozString ExtractDrive(const char* path);
// The folder of path with a '/' appended (the current work folder when it has none), less the drive prefix.
ZozString ExtractFilePathNoDrive(const char* path);
// Overwrites every separator of path with a terminator and stores a pointer to the text after each one, at most
// maxParts of them. Answers the number of separators minus 1; an answer of maxParts or more means parts were
// left out.
int SplitDirs(ZozString& path, char** parts, int maxParts = kZozMaxDirParts);

} // namespace zudavi
