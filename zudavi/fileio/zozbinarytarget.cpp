#include "zudavi/fileio/zozbinarytarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "zudavi/base/zozpathutils.h"

namespace zudavi {

namespace {

// The parts of a relative name; "/" and "\" both separate, empty and "." parts drop out.
std::vector<std::string> BinaryTargetParts(const char* name)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (!part.empty() && part != ".")
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    return parts;
}

// Opens the file for writing, never through a link, and empties it only once it shows itself a regular file of
// ours with no other name: a fifo would hang the read, a device or another user's file would be written. -1 when
// refused.
int BinaryTargetOpenRegular(int folder, const char* name)
{
    int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 || status.st_uid != geteuid() ||
        ftruncate(fd, 0) != 0) {
        ::close(fd);
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

bool ZozBinaryBlobTarget::Initialize(int size)
{
    if (size < 0)
        return false;
    mBlob = ZozBlob(size);
    mPosition = 0;
    return true;
}

bool ZozBinaryBlobTarget::AppendData(const char* data, int size)
{
    if (size < 0 || (long long)mPosition + size > mBlob.Size())
        return false;
    if (size > 0) {
        std::memcpy(static_cast<char*>(mBlob.Modify()) + mPosition, data, size_t(size));
        mPosition += size;
    }
    return true;
}

ZozBinaryFileTarget::ZozBinaryFileTarget(const char* path) : mPath(path ? path : "") {}

ZozBinaryFileTarget::ZozBinaryFileTarget(const char* folder, const char* relativeName)
    : mFolder(folder ? folder : ""), mRelativeName(relativeName ? relativeName : ""), mConfined(true)
{
    // The cleaned name: "\" separates like "/", empty and "." parts drop out.
    std::string clean;
    for (const std::string& part : BinaryTargetParts(mRelativeName.Buffer()))
        clean += (clean.empty() ? "" : "/") + part;
    mPath = ZozPathUtils::Bind(mFolder.Buffer(), clean.c_str(), true);
}

ZozBinaryFileTarget::~ZozBinaryFileTarget()
{
    Close();
}

bool ZozBinaryFileTarget::IsSafeRelativeName(const char* name)
{
    if (!name || !*name || name[0] == '/' || name[0] == '\\')
        return false;
    if (((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')) && name[1] == ':')
        return false;
    for (const char* p = name; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == 0x7F)
            return false;
    std::vector<std::string> parts = BinaryTargetParts(name);
    if (parts.empty())
        return false;
    for (const std::string& part : parts)
        if (part == "..")
            return false;
    return true;
}

void ZozBinaryFileTarget::Close()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = -1;
    if (mFolderDescriptor >= 0)
        ::close(mFolderDescriptor);
    mFolderDescriptor = -1;
}

void ZozBinaryFileTarget::RemoveCreatedFile()
{
    if (mDescriptor >= 0)
        ::close(mDescriptor);
    mDescriptor = -1;
    // The confined file goes from the folder it was made in, so no link swapped in since is followed.
    if (mCreated) {
        if (mFolderDescriptor >= 0)
            ::unlinkat(mFolderDescriptor, mLeafName.Buffer(), 0);
        else
            ::unlink(mPath.Buffer());
    }
    mCreated = false;
    Close();
}

bool ZozBinaryFileTarget::Initialize(int /*size*/)
{
    Close();
    return mConfined ? OpenConfined() : OpenPlain();
}

bool ZozBinaryFileTarget::OpenPlain()
{
    if (mPath.IsEmpty())
        return false;
    ZozString folder = ZozPathUtils::GetFolderName(mPath.Buffer());
    if (!folder.IsEmpty() && !ZozPathUtils::Create(folder.Buffer()))
        return false;
    mDescriptor = BinaryTargetOpenRegular(AT_FDCWD, mPath.Buffer());
    mCreated = mDescriptor >= 0;
    return mCreated;
}

bool ZozBinaryFileTarget::OpenConfined()
{
    if (mFolder.IsEmpty() || !IsSafeRelativeName(mRelativeName.Buffer()))
        return false;
    if (!ZozPathUtils::Create(mFolder.Buffer()))
        return false;
    std::vector<std::string> parts = BinaryTargetParts(mRelativeName.Buffer());
    // The media folder itself is no link either: one planted there could point anywhere.
    int at = ::open(mFolder.Buffer(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (at < 0)
        return false;
    // Each folder below the media folder is entered without following a link.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (::mkdirat(at, parts[i].c_str(), 0755) != 0 && errno != EEXIST) {
            ::close(at);
            return false;
        }
        int next = ::openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(at);
        if (next < 0)
            return false;
        at = next;
    }
    mDescriptor = BinaryTargetOpenRegular(at, parts.back().c_str());
    mCreated = mDescriptor >= 0;
    if (mCreated) {
        mFolderDescriptor = at;
        mLeafName = parts.back().c_str();
    } else {
        ::close(at);
    }
    return mCreated;
}

bool ZozBinaryFileTarget::AppendData(const char* data, int size)
{
    if (mDescriptor < 0 || size < 0)
        return false;
    for (int done = 0; done < size;) {
        ssize_t written = ::write(mDescriptor, data + done, size_t(size - done));
        if (written <= 0)
            return false;
        done += int(written);
    }
    return true;
}

} // namespace zudavi
