// Capture of standard output and standard error into two files. Descriptors 1 and 2 belong to the whole
// process, so every handle that captures a stream shares one capture of it: the first start points the
// descriptor at the file, later starts empty that same file, and the descriptor comes back when the last
// handle ends its capture, whatever the order in which handles go.

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_api/exposescene.h"

namespace {

struct CaptureShared
{
    FILE* mFile = nullptr;
    int mSaved = -1;
    int mUsers = 0;
};

CaptureShared gsCaptureStreams[2];

FILE* CaptureStdio(int descriptor)
{
    return descriptor == STDOUT_FILENO ? stdout : stderr;
}

CaptureShared& CaptureOf(int descriptor)
{
    return gsCaptureStreams[descriptor == STDOUT_FILENO ? 0 : 1];
}

// The capture file lies in the current folder, which others may share: it is never reached through a link, and
// only a regular file is emptied (a fifo or a device planted there would hang or swallow the output). A refused
// file leaves the stream uncaptured, with its line on the stream itself.
FILE* CaptureOpen(const char* path)
{
    int fd = ::open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::printf("ERROR: ExposeScene capture file %s not opened: %s\n", path, std::strerror(errno));
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ftruncate(fd, 0) != 0) {
        std::printf("ERROR: ExposeScene capture file %s is not a regular file\n", path);
        ::close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* opened = fdopen(fd, "w+");
    if (!opened)
        ::close(fd);
    return opened;
}

bool CaptureStart(const char* path, int descriptor, FILE*& file, int& saved)
{
    if (file)
        return true;
    CaptureShared& shared = CaptureOf(descriptor);
    std::fflush(CaptureStdio(descriptor));
    if (shared.mUsers > 0) {
        // The file and the descriptor share one offset: back to the start of the emptied file for both.
        if (ftruncate(fileno(shared.mFile), 0) != 0)
            return false;
        std::rewind(shared.mFile);
    } else {
        FILE* opened = CaptureOpen(path);
        if (!opened)
            return false;
        int duplicate = dup(descriptor);
        if (duplicate < 0 || dup2(fileno(opened), descriptor) < 0) {
            if (duplicate >= 0)
                close(duplicate);
            std::fclose(opened);
            return false;
        }
        shared.mFile = opened;
        shared.mSaved = duplicate;
    }
    ++shared.mUsers;
    file = shared.mFile;
    saved = shared.mSaved;
    return true;
}

void CaptureEnd(int descriptor, FILE*& file, int& saved)
{
    if (!file)
        return;
    file = nullptr;
    saved = -1;
    CaptureShared& shared = CaptureOf(descriptor);
    std::fflush(CaptureStdio(descriptor));
    if (--shared.mUsers > 0)
        return;
    std::fclose(shared.mFile);
    dup2(shared.mSaved, descriptor);
    close(shared.mSaved);
    shared = CaptureShared();
}

} // namespace

void ExposeScene::StartCapture()
{
    OpenStdOutRedirection();
    OpenStdErrRedirection();
}

bool ExposeScene::OpenStdOutRedirection()
{
    return CaptureStart(_stdOutPath, STDOUT_FILENO, _stdOutFile, _savedStdOut);
}

bool ExposeScene::OpenStdErrRedirection()
{
    return CaptureStart(_stdErrPath, STDERR_FILENO, _stdErrFile, _savedStdErr);
}

void ExposeScene::CloseStdOutRedirection()
{
    CaptureEnd(STDOUT_FILENO, _stdOutFile, _savedStdOut);
}

void ExposeScene::CloseStdErrRedirection()
{
    CaptureEnd(STDERR_FILENO, _stdErrFile, _savedStdErr);
}

void ExposeScene::ClearStdOutFile()
{
    CloseStdOutRedirection();
    OpenStdOutRedirection();
}

void ExposeScene::ClearStdErrFile()
{
    CloseStdErrRedirection();
    OpenStdErrRedirection();
}

int ExposeScene::GetFileSize(FILE* file)
{
    if (!file)
        return -1;
    // Counted from the start; the shared offset is left at the end, so later output lands after the count.
    std::rewind(file);
    long long count = 0;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
        count += (long long)got;
    return count > 0x7fffffff ? 0x7fffffff : int(count);
}

void ExposeScene::CopyFileToBuffer(FILE* file, char* buffer, int size)
{
    if (!file || !buffer || size <= 0)
        return;
    std::rewind(file);
    size_t copied = std::fread(buffer, 1, size_t(size), file);
    (void)copied;
}

int ExposeScene::GetOutputFileBufferSize()
{
    if (!_redirectStdHandles)
        return 0;
    std::fflush(stdout);
    return GetFileSize(_stdOutFile);
}

int ExposeScene::GetErrorOutputFileBufferSize()
{
    if (!_redirectStdHandles)
        return 0;
    std::fflush(stderr);
    return GetFileSize(_stdErrFile);
}

void ExposeScene::CopyOutputFileToBuffer(char* buffer, int size)
{
    if (!_redirectStdHandles)
        return;
    // Flushed first: what still sat in the stdio buffer would otherwise go with the emptied file.
    std::fflush(stdout);
    CopyFileToBuffer(_stdOutFile, buffer, size);
    ClearStdOutFile();
}

void ExposeScene::CopyErrorOutputFileToBuffer(char* buffer, int size)
{
    if (!_redirectStdHandles)
        return;
    std::fflush(stderr);
    CopyFileToBuffer(_stdErrFile, buffer, size);
    ClearStdErrFile();
}
