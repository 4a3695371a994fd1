/*
 * Builds and takes apart path text, and makes, empties and removes the folders it names. Clean is
 * the shared step that folds "." and ".." away; Bind, Resolve and Create pass their text through
 * it. GetRelativePath rests on the drive and split helpers at the end: it compares drives, cuts
 * both folders into parts and steps over the shared ones. Temporary names start from
 * ZozGetSystemTempPath, which looks at the override before TMPDIR. An empty string is the sign of
 * failure in the text functions, so callers test for it before they build on a result.
 */
#include "zudavi/base/zozpathutils.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozfolder.h"

namespace zudavi {

namespace {

// Buffer sizes, terminator included.
constexpr size_t kWorkPathSize = 1048;
constexpr size_t kResolveWorkPathSize = 1024;
constexpr size_t kApplicationPathSize = 1024;
// Longest path each operation examines.
constexpr size_t kDriveCapacity = 1031;
constexpr int kCreateCapacity = 1023;
constexpr size_t kDeleteMinimum = 2;
constexpr size_t kDeleteCapacity = 1000;

// The temporary-folder override. A zero first byte means that none is set, which is also the state
// at program start.
char gSystemTempPath[kZozTempPathCapacity + 1];

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

const char* PathOrEmpty(const char* text)
{
    return text ? text : "";
}

const char* LastSeparator(const char* path)
{
    const char* last = nullptr;
    for (const char* at = path; *at; ++at)
        if (IsSeparator(*at))
            last = at;
    return last;
}

bool EndsWithSeparator(const char* text)
{
    size_t length = std::strlen(text);
    return length > 0 && IsSeparator(text[length - 1]);
}

bool IsDotEntry(const char* name)
{
    return strcasecmp(name, ".") == 0 || strcasecmp(name, "..") == 0;
}

// TMPDIR with a trailing '/' (an empty value gives "/"); false when it is not set.
bool TempPathFromEnvironment(ZozString& result)
{
    const char* value = std::getenv("TMPDIR");
    if (!value)
        return false;
    result = value;
    if (!*value || value[std::strlen(value) - 1] != '/')
        result += '/';
    return true;
}

bool MakeFolder(const char* path)
{
    if (ZozPathUtils::Exist(path))
        return true;
    // Another process may make the folder after the test above. EEXIST then counts as success, but
    // only if the name belongs to a folder and not to a file. The umask narrows the 0777.
    if (mkdir(path, 0777) == 0)
        return true;
    return errno == EEXIST && ZozPathUtils::Exist(path);
}

} // namespace

// Environment.

ZozString ZozGetEnv(const char* name)
{
    if (!name)
        return ZozString();
    return ZozString(std::getenv(name));
}

ZozString ZozGetSystemTempPath()
{
    // The override is answered as it was given, with no '/' added, so callers check the ending
    // themselves.
    if (gSystemTempPath[0])
        return ZozString(gSystemTempPath);
    ZozString result;
    if (!TempPathFromEnvironment(result))
        return ZozString("/tmp/");
    if (result.GetLen() > kZozTempPathCapacity)
        return ZozString();
    return result;
}

ZozString ZozMakePrivateTempFolder(const char* stem)
{
    ZozString temporary = ZozGetSystemTempPath();
    if (temporary.IsEmpty())
        return ZozString();
    std::string pattern = temporary.Buffer();
    if (pattern.back() != '/')
        pattern += '/';
    pattern += stem && *stem ? stem : "tmp";
    pattern += "-XXXXXX";
    // mkdtemp writes its random characters over the X's in this buffer, so pattern holds the real
    // name afterwards.
    if (!::mkdtemp(pattern.data()))
        return ZozString();
    return ZozString(pattern.c_str()) + "/";
}

bool ZozSetSystemTempPath(const char* path)
{
    if (!path || !*path) {
        gSystemTempPath[0] = 0;
        return true;
    }
    size_t length = std::strlen(path);
    if (length > size_t(kZozTempPathCapacity))
        return false;
    std::memcpy(gSystemTempPath, path, length + 1);
    return true;
}

int GetTempPath(int size, char* buffer)
{
    if (!buffer || size <= 0)
        return 0;
    ZozString path;
    if (!TempPathFromEnvironment(path)) {
        if (size < 6)
            return 0;
        std::memcpy(buffer, "/tmp/", 6);
        return 5;
    }
    int length = path.GetLen();
    // The terminator needs a byte too: "/var/tmp/" has 9 characters and needs a size of 10.
    if (length >= size)
        return 0;
    std::memcpy(buffer, path.Buffer(), size_t(length) + 1);
    return length;
}

ZozString ZozGetCurrentWorkPath()
{
    char folder[kWorkPathSize];
    // A folder longer than the buffer fails with ERANGE and gives the empty text.
    if (!getcwd(folder, sizeof folder))
        return ZozString();
    size_t length = std::strlen(folder);
    if (length > 1 && IsSeparator(folder[length - 1]))
        folder[length - 1] = 0;
    return ZozString(folder);
}

void ZozSetCurrentWorkPath(const char* path)
{
    if (path)
        (void)chdir(path);
}

ZozString ZozGetApplicationDirectory()
{
    char executable[kApplicationPathSize];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable);
    // A full buffer may hold a cut path.
    if (length <= 0 || size_t(length) >= sizeof executable)
        return ZozString();
    // readlink writes no terminator; the length test above leaves room for this one.
    executable[length] = 0;
    char* last = std::strrchr(executable, '/');
    if (!last)
        return ZozString();
    last[1] = 0;
    return ZozString(executable);
}

// Path text.

ZozString ZozPathUtils::Bind(const char* root, const char* fileName, bool clean)
{
    root = PathOrEmpty(root);
    fileName = PathOrEmpty(fileName);
    ZozString result;
    // An absolute file name replaces root. Otherwise an empty root counts as "/", so "b" alone
    // gives "/b", while "/a" with "b/../c" gives "/a/c" once cleaned.
    if (fileName[0] == '/') {
        result = fileName;
    } else {
        result = *root ? root : "/";
        if (*root && !EndsWithSeparator(root))
            result += '/';
        result += fileName;
    }
    return clean ? Clean(result) : result;
}

ZozString ZozPathUtils::Clean(const char* path)
{
    if (!path)
        return ZozString();
    struct Part
    {
        const char* text;
        size_t length;
    };
    // Parts point into path, so no text is copied until the final size is known. A ".." takes back
    // the last kept part, or is counted in ups when there is none, so the counted ones stand
    // before the kept parts. "a/./b/../../../c" keeps a and b, drops both, counts one up and keeps
    // c, giving "../c".
    ZozArray<Part> kept;
    size_t ups = 0;
    for (const char* at = path; *at;) {
        if (IsSeparator(*at)) {
            ++at;
            continue;
        }
        const char* start = at;
        while (*at && !IsSeparator(*at))
            ++at;
        size_t length = size_t(at - start);
        if (length == 1 && start[0] == '.')
            continue;
        if (length == 2 && start[0] == '.' && start[1] == '.') {
            if (kept.GetCount() > 0)
                kept.RemoveLast();
            else
                ++ups;
            continue;
        }
        kept.Add(Part{start, length});
    }

    bool absolute = path[0] == '/';
    // An absolute path that climbs above the root is refused with the empty text; a relative one
    // keeps its leading ".." parts.
    if (absolute && ups > 0)
        return ZozString();
    if (absolute && kept.GetCount() == 0)
        return ZozString("/");
    size_t partCount = ups + size_t(kept.GetCount());
    if (partCount == 0)
        return ZozString();

    // Sized once and filled in place.
    size_t total = ups * 2 + (absolute ? partCount : partCount - 1);
    // For "../c" the sum is 2 for the dots, 1 for the separator and 1 for the name. An absolute
    // path has one separator more, in front of its first part.
    for (int i = 0; i < kept.GetCount(); ++i)
        total += kept[i].length;
    ZozString result(' ', total);
    // The writes below go straight into the buffer, so a string of a different length must not
    // reach them.
    if (result.GetLen() != int(total))
        return ZozString();
    char* out = result.Buffer();
    bool first = !absolute;
    for (size_t i = 0; i < ups; ++i) {
        if (!first)
            *out++ = '/';
        first = false;
        *out++ = '.';
        *out++ = '.';
    }
    for (int i = 0; i < kept.GetCount(); ++i) {
        if (!first)
            *out++ = '/';
        first = false;
        std::memcpy(out, kept[i].text, kept[i].length);
        out += kept[i].length;
    }
    return result;
}

ZozString ZozPathUtils::GetFolderName(const char* path)
{
    if (!path)
        return ZozString();
    const char* last = LastSeparator(path);
    // A name right under the root, such as "/a", answers empty just as "a" does, which has no
    // folder at all.
    if (!last || last == path)
        return ZozString();
    return ZozString(path, size_t(last - path));
}

ZozString ZozPathUtils::GetFileName(const char* path, bool withExtension)
{
    if (!path)
        return ZozString();
    const char* last = LastSeparator(path);
    const char* name = last ? last + 1 : path;
    if (!withExtension) {
        // Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".profile" gives the empty text.
        const char* dot = std::strrchr(name, '.');
        if (dot)
            return ZozString(name, size_t(dot - name));
    }
    return ZozString(name);
}

ZozString ZozPathUtils::GetExtensionName(const char* path)
{
    if (!path)
        return ZozString();
    const char* dot = std::strrchr(path, '.');
    const char* last = LastSeparator(path);
    // A dot in front of the last separator belongs to a folder: "/v1.2/readme" has no extension.
    // The answer leaves out the dot itself.
    if (!dot || (last && last > dot))
        return ZozString();
    return ZozString(dot + 1);
}

ZozString ZozPathUtils::ChangeExtension(const char* path, const char* extension)
{
    path = PathOrEmpty(path);
    extension = PathOrEmpty(extension);
    // Only the last component changes, and in it only the text from its last '.': a folder of the same name as
    // the file, or an extension spelled twice in the name, stays as it is.
    const char* last = LastSeparator(path);
    const char* name = last ? last + 1 : path;
    const char* dot = std::strrchr(name, '.');
    // "a.b/c" with ".txt" becomes "a.b/c.txt", as c has no dot of its own; an empty extension
    // turns "x/a.zip" into "x/a".
    size_t kept = dot ? size_t(dot - path) : std::strlen(path);
    return ZozString(path, kept) + extension;
}

bool ZozPathUtils::IsRelative(const char* path)
{
    return path && path[0] != '/';
}

ZozString ZozPathUtils::GetRelativePath(const char* from, const char* to)
{
    from = PathOrEmpty(from);
    to = PathOrEmpty(to);
    if (ExtractDrive(from) != ExtractDrive(to))
        return ZozString(to);

    ZozString fromFolder = ExtractFilePathNoDrive(from);
    ZozString toFolder = ExtractFilePathNoDrive(to);
    // The parts point into fromFolder and toFolder, so both strings must stay unchanged until
    // result is built.
    char* fromParts[kZozMaxDirParts];
    char* toParts[kZozMaxDirParts];
    // Adding 1 to the answer gives the number of separators, 3 for "/a/b/". The last part is the
    // empty text after the final '/', which is why the loops below stop at the count less 1.
    int fromCount = SplitDirs(fromFolder, fromParts) + 1;
    int toCount = SplitDirs(toFolder, toParts) + 1;
    if (fromCount > kZozMaxDirParts || toCount > kZozMaxDirParts)
        return ZozString();

    int common = 0;
    if (fromCount >= 2 && toCount >= 2) {
        int limit = fromCount - 1 < toCount - 1 ? fromCount - 1 : toCount - 1;
        while (common < limit && strcasecmp(fromParts[common], toParts[common]) == 0)
            ++common;
    }
    // From "/a/b/x" to "/a/c/y.txt" one part is shared: one "../" leaves b, then "c/" and the file
    // name give "../c/y.txt".
    ZozString result;
    for (int i = 0; i < fromCount - 1 - common; ++i)
        result += "../";
    for (int i = common; i < toCount - 1; ++i) {
        result += toParts[i];
        result += '/';
    }
    result += GetFileName(to, true);
    return result;
}

ZozString ZozPathUtils::GetRelativeFilePath(const char* from, const char* toFile)
{
    toFile = PathOrEmpty(toFile);
    ZozString folder = GetFolderName(toFile);
    if (folder.IsEmpty())
        folder = ZozGetCurrentWorkPath();
    // The ending '/' makes GetRelativePath take this whole text as the folder, with an empty file
    // name; Bind then adds the real name.
    folder += '/';
    ZozString relative = GetRelativePath(from, folder);
    return Bind(relative, GetFileName(toFile, true), true);
}

ZozString ZozPathUtils::Resolve(const char* path)
{
    if (!path || path[0] == '/')
        return Clean(path);
    char workFolder[kResolveWorkPathSize];
    ZozString folder;
    // With the work folder "/home/u", "../x" becomes "/home/x". When getcwd fails for a reason
    // other than length, the temporary folder takes its place.
    if (getcwd(workFolder, sizeof workFolder))
        folder = workFolder;
    else if (errno == ERANGE)
        return ZozString(); // too long to hold: refused rather than resolved against another folder
    else
        folder = ZozGetSystemTempPath();
    if (folder.IsEmpty())
        return ZozString();
    if (!EndsWithSeparator(folder))
        folder += '/';
    folder += path;
    return Clean(folder);
}

// Files and folders.

ZozString ZozPathUtils::GenerateFileName(const char* folder, const char* prefix)
{
    // A name chosen in a shared folder can be taken by another process before it is used: the name is made in a
    // folder of its own instead, created fresh with mode 0700, where no one else can put a file or a link.
    std::string pattern = folder && *folder ? folder : ZozGetSystemTempPath().Buffer();
    if (pattern.empty())
        return ZozString();
    if (pattern.back() != '/')
        pattern += '/';
    const char* stem = prefix && *prefix ? prefix : "file";
    pattern += stem;
    pattern += "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return ZozString();
    pattern += '/';
    pattern += stem;
    return ZozString(pattern.c_str());
}

FILE* ZozPathUtils::CreateTemporaryFile(const char* folder, const char* prefix, const char* mode, ZozString& fileName)
{
    // Cleared first so that a failure leaves no old name behind; it is set only once the file is
    // open.
    fileName.Clear();
    ZozString name = folder && *folder ? ZozString(folder) : ZozGetSystemTempPath();
    if (name.IsEmpty())
        return nullptr;
    if (!EndsWithSeparator(name))
        name += '/';
    name += PathOrEmpty(prefix);
    name += "XXXXXX";
    // mkstemp creates the file exclusively with mode 0600, so no other name can be slipped in before the open.
    int descriptor = mkstemp(name.Buffer());
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, mode ? mode : "wb+");
    // A failed fdopen has not taken over the descriptor, so it is closed here and the new file is
    // removed.
    if (!file) {
        close(descriptor);
        unlink(name);
        return nullptr;
    }
    fileName = name;
    return file;
}

bool ZozPathUtils::Exist(const char* path)
{
    if (!path || access(path, F_OK) != 0)
        return false;
    struct stat info;
    // stat follows links, so a link to a folder counts, while a plain file or a broken link does
    // not.
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool ZozPathUtils::Create(const char* path)
{
    if (!path || !*path)
        return false;
    ZozString folder = Clean(path);
    int length = folder.GetLen();
    if (length == 0 || length > kCreateCapacity)
        return false;
    if (Exist(folder))
        return true;
    char* text = folder.Buffer();
    // Cuts the text at each '/' in turn and puts it back, so "/a/b/c" makes "/a", then "/a/b", and
    // the whole path after the loop. Starting at 1 skips a leading '/'. Parents already made stay
    // when a later step fails.
    for (int i = 1; i < length; ++i) {
        if (text[i] != '/')
            continue;
        text[i] = 0;
        bool made = MakeFolder(text);
        text[i] = '/';
        if (!made)
            return false;
    }
    return MakeFolder(text);
}

namespace {

// Empties the folder open on descriptor (taken over and closed). Every child is reached relative to its
// folder's descriptor, never by path again, so a folder swapped for a link while the walk runs is removed,
// never entered.
void EmptyFolderAt(int descriptor)
{
    // From here on closedir closes the descriptor as well; only when fdopendir fails is it closed
    // by hand.
    DIR* folder = fdopendir(descriptor);
    if (!folder) {
        close(descriptor);
        return;
    }
    const int at = dirfd(folder);
    while (dirent* entry = readdir(folder)) {
        if (IsDotEntry(entry->d_name))
            continue;
        struct stat info;
        // Without following links, a link to a folder shows up as a link and is unlinked below
        // instead of being entered.
        if (fstatat(at, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(info.st_mode)) {
            unlinkat(at, entry->d_name, 0);
            continue;
        }
        const int child = openat(at, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            EmptyFolderAt(child);
        // Succeeds only on an empty folder, so it comes after the recursion. Failures go
        // unreported here, but whatever remains makes the final remove in Delete fail.
        unlinkat(at, entry->d_name, AT_REMOVEDIR);
    }
    closedir(folder);
}

} // namespace

bool ZozPathUtils::Delete(const char* path)
{
    if (!path)
        return false;
    size_t length = std::strlen(path);
    if (length < kDeleteMinimum || length > kDeleteCapacity)
        return false;
    // O_NOFOLLOW: a link given as the path is removed, never entered.
    const int descriptor = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A plain file fails the open because of O_DIRECTORY and goes straight to remove.
    if (descriptor >= 0)
        EmptyFolderAt(descriptor);
    return std::remove(path) == 0;
}

bool ZozPathUtils::IsEmpty(const char* path)
{
    ZozFolder folder;
    if (!folder.Open(path))
        return true;
    do {
        if (!IsDotEntry(folder.GetEntryName()))
            return false;
    } while (folder.Next());
    return true;
}

// Drive prefixes.

ZozString ExtractDrive(const char* path)
{
    if (!path)
        return ZozString();
    size_t length = std::strlen(path);
    if (length > kDriveCapacity)
        return ZozString();
    // The last colon counts, wherever it stands: "c:/x" gives "C:". The upper case lets
    // GetRelativePath compare drives without regard to case.
    const char* colon = std::strrchr(path, ':');
    if (colon)
        return ZozString(path, size_t(colon - path) + 1).Upper();
    if (length < 3 || !IsSeparator(path[0]) || path[1] != path[0])
        return ZozString();
    // A network prefix ends before the fourth separator: "//server/share/f" gives
    // "//SERVER/SHARE". With exactly three the whole text is the prefix, and "//server" alone has
    // none.
    int separators = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!IsSeparator(path[i]))
            continue;
        if (++separators == 4)
            return ZozString(path, i).Upper();
    }
    return separators == 3 ? ZozString(path).Upper() : ZozString();
}

ZozString ExtractFilePathNoDrive(const char* path)
{
    ZozString folder = ZozPathUtils::GetFolderName(path);
    if (folder.IsEmpty())
        folder = ZozGetCurrentWorkPath();
    else
        folder += '/';
    // Only the length of the drive is used here: "c:/a/f.txt" has the folder "c:/a/", which loses
    // 2 characters and leaves "/a/".
    return folder.Mid(size_t(ExtractDrive(path).GetLen()));
}

int SplitDirs(ZozString& path, char** parts, int maxParts)
{
    char* text = path.Buffer();
    int length = path.GetLen();
    int separators = 0;
    for (int i = 0; i < length; ++i) {
        if (!IsSeparator(text[i]))
            continue;
        text[i] = 0;
        // Null parts are allowed, and then the text is only cut and counted. "/a/b/" stores "a",
        // "b" and an empty last part, and the answer is 2.
        if (parts && separators < maxParts)
            parts[separators] = text + i + 1;
        ++separators;
    }
    return separators - 1;
}

} // namespace zudavi
