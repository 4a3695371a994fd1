#include "zudavi/base/zozfileutils.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

namespace {

constexpr size_t kCopyBlockSize = 1048576;

// "wb" without following a link at the destination.
FILE* OpenCopyDestination(const char* path)
{
    int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    FILE* file = fdopen(descriptor, "wb");
    if (!file)
        close(descriptor);
    return file;
}

} // namespace

bool GetFileStat(struct stat& info, const char* path)
{
    return path && stat(path, &info) == 0;
}

bool SetFileTime(const char* path, const struct utimbuf* times)
{
    return path && utime(path, times) == 0;
}

FILE* OpenFileW(const char* path, const char* mode)
{
    return path && mode ? std::fopen(path, mode) : nullptr;
}

bool ZozFileUtils::Exist(const char* path)
{
    struct stat info;
    return GetFileStat(info, path);
}

bool ZozFileUtils::Delete(const char* path)
{
    return path && std::remove(path) == 0;
}

bool ZozFileUtils::Rename(const char* from, const char* to)
{
    return from && to && std::rename(from, to) == 0;
}

void ZozFileUtils::GetReplacementPlace(const char* target, ZozString& folder, ZozString& prefix)
{
    folder = ZozPathUtils::GetFolderName(target);
    if (folder.IsEmpty())
        folder = target && target[0] == '/' ? "/" : ".";
    prefix = ".";
    prefix += ZozPathUtils::GetFileName(target, true);
    prefix += ".";
}

bool ZozFileUtils::ReplaceWith(const char* target, const char* finished)
{
    if (!target || !finished)
        return false;
    // A new file is made with mode 0600; it takes the target's permission bits, or those the process gives a new
    // file.
    struct stat info;
    mode_t mode;
    if (stat(target, &info) == 0 && S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
    } else {
        const mode_t mask = umask(022);
        umask(mask);
        mode = 0666 & ~mask;
    }
    chmod(finished, mode);
    // rename replaces the target in one step; a symbolic link is replaced as a link, its destination untouched.
    if (std::rename(finished, target) != 0) {
        Delete(finished);
        return false;
    }
    return true;
}

bool ZozFileUtils::Copy(const char* destination, const char* source)
{
    struct stat info;
    if (!destination || !GetFileStat(info, source))
        return false;
    // Opening the destination truncates it: copying a file onto itself would empty it.
    struct stat target;
    if (stat(destination, &target) == 0 && target.st_dev == info.st_dev && target.st_ino == info.st_ino)
        return false;
    // Releases whatever is still held on every way out, an allocation failure included.
    struct Held
    {
        FILE* in = nullptr;
        FILE* out = nullptr;
        char* block = nullptr;
        ~Held()
        {
            if (out)
                std::fclose(out);
            ZozFree(block);
            if (in)
                std::fclose(in);
        }
    } held;
    held.in = std::fopen(source, "rb");
    if (!held.in)
        return false;
    held.out = OpenCopyDestination(destination);
    if (!held.out)
        return false;
    held.block = static_cast<char*>(ZozMalloc(kCopyBlockSize));
    bool ok = true;
    for (;;) {
        size_t count = std::fread(held.block, 1, kCopyBlockSize, held.in);
        if (count == 0)
            break;
        if (std::fwrite(held.block, 1, count, held.out) != count) {
            ok = false;
            break;
        }
    }
    // A read error also ends the loop with a count of 0; buffered bytes may fail only at the close.
    if (std::ferror(held.in) || std::ferror(held.out))
        ok = false;
    FILE* out = held.out;
    held.out = nullptr;
    if (std::fclose(out) != 0)
        ok = false;
    return ok;
}

long long ZozFileUtils::Size(const char* path)
{
    struct stat info;
    return GetFileStat(info, path) ? static_cast<long long>(info.st_size) : 0;
}

bool ZozFileUtils::IsReadOnly(const char* path)
{
    struct stat info;
    return GetFileStat(info, path) && (info.st_mode & 0200) == 0;
}

unsigned int ZozFileUtils::GetLastDate(const char* path)
{
    struct stat info;
    return GetFileStat(info, path) ? static_cast<unsigned int>(info.st_mtime) : 0;
}

bool ZozFileUtils::SetLastDate(const char* path, unsigned int time)
{
    if (!path)
        return false;
    ZozString resolved = ZozPathUtils::Resolve(path);
    struct utimbuf times;
    times.actime = static_cast<time_t>(time);
    times.modtime = static_cast<time_t>(time);
    return SetFileTime(resolved, &times);
}

char* ZozFileUtils::FGets(char* buffer, int size, FILE* file)
{
    if (!buffer || size <= 0 || !file)
        return nullptr;
    flockfile(file);
    int stored = 0;
    bool atEnd = false;
    while (stored < size - 1) {
        int c = getc_unlocked(file);
        if (c == EOF) {
            atEnd = true;
            break;
        }
        buffer[stored++] = char(c);
        if (c == '\n')
            break;
        if (c != '\r')
            continue;
        int next = getc_unlocked(file);
        // The line feed of a pair is kept only when it and the terminator both fit.
        if (next == '\n' && stored < size - 1)
            buffer[stored++] = char(next);
        else if (next != EOF)
            ungetc(next, file);
        break;
    }
    buffer[stored] = 0;
    funlockfile(file);
    return atEnd && stored == 0 ? nullptr : buffer;
}

} // namespace zudavi
