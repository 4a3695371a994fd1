/*
 * Deletes, copies, moves and renames whole files and answers simple questions about them, for C++
 * callers through Filename and for C callers through plain text. The narrow and wide overloads
 * turn their text into a Filename and hand it on, so the real work sits in the Filename forms. A
 * rename within one folder is a system rename; across folders it becomes a move, which is a copy
 * followed by a delete. The status questions go through File::query, while the C copy and header
 * read obtain File objects from the factory. Nothing is kept between calls.
 */
#include "components/aw/awOS/fileops.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "components/aw/awOS/file.h"

using awString::IString;
using awUtil::Error;

namespace awOS {

namespace {

// Falls back to fixed words when strerror gives null or an empty text, so a message is not left
// blank.
const char* systemText(int err)
{
    const char* text = std::strerror(err);
    return text && *text ? text : "unknown error";
}

Filename nameOf(const char* text)
{
    return Filename(IString(text, awString::kMultibyte, nullptr));
}
Filename nameOf(const wchar_t* text)
{
    return Filename(IString(text));
}

// One write may take fewer bytes than asked, so the loop goes on from where it stopped. With n at
// 4096 and a first write of 1000, data moves on by 1000 and 3096 bytes remain. An interrupted call
// is retried, and n of 0 succeeds without writing.
bool writeAll(int fd, const char* data, size_t n)
{
    while (n > 0) {
        ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        n -= size_t(put);
    }
    return true;
}

} // namespace

// unlink removes the name itself, so for a symbolic link the link goes and its target stays.
Error fileDelete(const Filename& name)
{
    if (::unlink(name.asIString().asUTF8()) != 0)
        return Error(1, "%s", systemText(errno));
    return Error();
}
Error fileDelete(const char* name)
{
    return fileDelete(nameOf(name));
}
Error fileDelete(const wchar_t* name)
{
    return fileDelete(nameOf(name));
}

// The codes tell the outcomes apart: 2 when the source has no status, 5 for the same file, 4 for a
// folder as destination, 3 for an existing file without overwrite, and 1 for failures to open,
// create or transfer. The checks run before either file is opened, so codes 2 to 5 leave the
// destination untouched.
Error fileCopy(const Filename& src, const Filename& dst, bool overwrite)
{
    std::string srcName = src.asIString().asUTF8();
    std::string dstName = dst.asIString().asUTF8();
    struct stat srcStat;
    if (::stat(srcName.c_str(), &srcStat) != 0)
        return Error(2, "%s", systemText(errno));
    struct stat dstStat;
    if (::stat(dstName.c_str(), &dstStat) == 0) {
        // Device and inode together identify a file, which also catches hard links, symbolic links
        // and different spellings of one path. This must come before the open with O_TRUNC, which
        // would empty the source.
        if (dstStat.st_dev == srcStat.st_dev && dstStat.st_ino == srcStat.st_ino)
            return Error(5, "Can't copy %s to itself.", srcName.c_str());
        // Tested ahead of the overwrite flag, so a folder gives code 4 whatever the flag says.
        if (S_ISDIR(dstStat.st_mode))
            return Error(4, "Qualified destination file %s is a directory.", dstName.c_str());
        if (!overwrite)
            return Error(3, "File %s exists, and 'overwrite' flag is not specified.", dstName.c_str());
    }
    int in = ::open(srcName.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return Error(1, "Can't open %s for reading", srcName.c_str());
    // The mode 0666 is narrowed by the process umask and matters just for a newly created file;
    // the source's permissions are not carried over.
    int out = ::open(dstName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (out < 0) {
        ::close(in);
        return Error(1, "Can't create %s", dstName.c_str());
    }
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the end of the source, so an empty source yields an empty destination and
        // success.
        if (got == 0)
            break;
        if (got < 0 || !writeAll(out, buffer, size_t(got))) {
            // A failed copy leaves no partial destination behind.
            ::close(in);
            ::close(out);
            ::unlink(dstName.c_str());
            return Error(1, "Error reading file %s.", srcName.c_str());
        }
    }
    ::close(in);
    ::close(out);
    return Error();
}
Error fileCopy(const char* src, const char* dst, bool overwrite)
{
    return fileCopy(nameOf(src), nameOf(dst), overwrite);
}
Error fileCopy(const wchar_t* src, const wchar_t* dst, bool overwrite)
{
    return fileCopy(nameOf(src), nameOf(dst), overwrite);
}

// The Error returned is the one from the copy, with the codes of fileCopy.
Error fileMove(const Filename& src, const Filename& dst, bool overwrite)
{
    Error e = fileCopy(src, dst, overwrite);
    // The source goes only after a copy with code 0. Moving a file onto itself gives code 5 and so
    // keeps its sole content.
    if (e.code() == 0)
        fileDelete(src);
    return e;
}
Error fileMove(const char* src, const char* dst, bool overwrite)
{
    return fileMove(nameOf(src), nameOf(dst), overwrite);
}
Error fileMove(const wchar_t* src, const wchar_t* dst, bool overwrite)
{
    return fileMove(nameOf(src), nameOf(dst), overwrite);
}

// Folders are compared as text. Renaming /a/x to /a/y uses the system call, while /a/x to /b/x is
// copied and deleted. Both ways replace an existing destination file, but failures of the move
// carry codes 1 to 5 and those of the system call carry 6.
Error fileRename(const Filename& src, const Filename& dst)
{
    if (!awString::equal(src.dirname(), dst.dirname()))
        return fileMove(src, dst, true);
    if (::rename(src.asIString().asUTF8(), dst.asIString().asUTF8()) == 0)
        return Error();
    switch (errno) {
    case ENOENT:
        return Error(6, L"File or path specified by %ls name not found.", dst.asIString().asWChar());
    case EACCES:
        return Error(6, "%s", "A component of either path prefix deniessearch permission");
    case EINVAL:
        return Error(6, "%s",
                     "source is a parent directory of target, or an attempt is made to rename the .  or ..  "
                     "directory.");
    default:
        return Error(6, "%s", "Unkown system error.");
    }
}
Error fileRename(const char* src, const char* dst)
{
    return fileRename(nameOf(src), nameOf(dst));
}
Error fileRename(const wchar_t* src, const wchar_t* dst)
{
    return fileRename(nameOf(src), nameOf(dst));
}

bool doesFileExist(const Filename& name)
{
    FileStatus status;
    // A failed query counts as "no", so callers can't tell a missing file from one whose status
    // could not be read.
    return File::query(name, status).code() == 0 && status.exists;
}

bool isFileWritable(const Filename& name)
{
    FileStatus status;
    return File::query(name, status).code() == 0 && status.isWritable;
}

} // namespace awOS

using awOS::File;
using awOS::FileStatus;

extern "C" {

bool awOS_DoesFileExistW(const wchar_t* path)
{
    if (!path)
        return false;
    FileStatus status;
    return File::query(IString(path), status).code() == 0 && status.exists;
}

bool awOS_DoesFileExist(const char* path)
{
    if (!path)
        return false;
    // The temporary IString lives until the end of the full expression, so the pointer from
    // asWChar stays valid throughout the nested call.
    return awOS_DoesFileExistW(IString(path, awString::kMultibyte, nullptr).asWChar());
}

bool awOS_IsFileWriteableW(const wchar_t* path)
{
    if (!path)
        return false;
    FileStatus status;
    return File::query(IString(path), status).code() == 0 && status.isWritable;
}

bool awOS_IsFileWriteable(const char* path)
{
    if (!path)
        return false;
    return awOS_IsFileWriteableW(IString(path, awString::kMultibyte, nullptr).asWChar());
}

bool awOS_DoesDirectoryExist(const char* path)
{
    if (!path)
        return false;
    FileStatus status;
    awOS::Filename name(IString(path, awString::kMultibyte, nullptr));
    return File::query(name, status).code() == 0 && status.exists;
}

bool awOS_CopyFileToW(const wchar_t* src, const wchar_t* dst)
{
    if (!src || !dst)
        return false;
    awOS::FileFactory* factory = awOS::FileFactory::getFileFactory();
    // The unique_ptrs own both File objects, so they are destroyed on each way out, including when
    // just one could be made.
    std::unique_ptr<File> from(factory->getFile(IString(src)));
    std::unique_ptr<File> to(factory->getFile(IString(dst)));
    if (!from || !to)
        return false;
    // A source that is already open is refused before its transport is touched.
    if (from->isOpen())
        return false;
    return from->getTransport()->copyTo(*to->getTransport()).code() == 0;
}

bool awOS_CopyFileTo(const char* src, const char* dst)
{
    if (!src || !dst)
        return false;
    IString s(src, awString::kMultibyte, nullptr);
    IString d(dst, awString::kMultibyte, nullptr);
    return awOS_CopyFileToW(s.asWChar(), d.asWChar());
}

int awOS_ReadHeaderFromFileW(const wchar_t* path, void* buf, int size)
{
    if (!path || !buf || size < 0)
        return -1;
    // Asking for nothing succeeds without opening the file, so a missing file also gives 0 here.
    if (size == 0)
        return 0;
    std::unique_ptr<File> file(awOS::FileFactory::getFileFactory()->getFile(IString(path)));
    if (!file || file->open(0x04).code() != 0)
        return -1;
    size_t got = 0;
    awUtil::Error e = file->read(buf, size_t(size), &got);
    // Reaching the end before `size` bytes (code 3) counts as a failure too.
    if (e.code() != 0)
        return -1;
    return int(got);
}

int awOS_ReadHeaderFromFile(const char* path, void* buf, int size)
{
    // Only path is checked here, as it is converted first; buf and size are checked by the wide
    // form.
    if (!path)
        return -1;
    return awOS_ReadHeaderFromFileW(IString(path, awString::kMultibyte, nullptr).asWChar(), buf, size);
}

} // extern "C"
