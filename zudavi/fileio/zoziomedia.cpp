// Embedded media: a media file's bytes as raw values of the record being written, each name once per project,
// or supplied by the application's callback.

#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zlib.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozfile.h"
#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozchainedfile.h"
#include "zudavi/fileio/zozembeddedfilecallback.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozioimpl.h"
#include "zudavi/objects/zozxrefmanager.h"

namespace zudavi {

namespace {

constexpr size_t kMediaPieceSize = 524288;
// The raw value's length word is read back as a signed size, so a file must stay below 2^31 bytes.
constexpr long long kMediaLargest = 0x7FFFFFFFLL;

// The on-disk name: the part after the last '/' or '\\' as one component; empty, ".", ".." and names with
// control bytes are refused (empty result).
ZozString MediaSafeName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
        return ZozString();
    for (const char* p = name; *p; ++p)
        if ((unsigned char)*p < 0x20 || *p == 0x7F)
            return ZozString();
    return ZozString(name);
}

ZozString MediaWithSlash(const ZozString& folder)
{
    int length = folder.GetLen();
    if (length == 0 || folder.Buffer()[length - 1] == '/' || folder.Buffer()[length - 1] == '\\')
        return folder;
    return folder + "/";
}

// Opens the target for writing, never through a link, and empties it only once it shows itself a regular file of
// ours with no other name (a fifo would hang the load, a device or another user's file would be written); -1
// when refused.
int MediaCreate(const char* path)
{
    int fd = ::open(path, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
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

// A media file opened for its bytes: never blocking on the open (a fifo would hang the write) and only a regular
// file, whose size is what the record states.
struct MediaSource
{
    MediaSource() = default;
    MediaSource(const MediaSource&) = delete;
    MediaSource& operator=(const MediaSource&) = delete;
    ~MediaSource()
    {
        if (mFd >= 0)
            ::close(mFd);
    }

    bool Open(const char* path)
    {
        if (!path || !*path)
            return false;
        const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status;
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            ::close(fd);
            return false;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        mFd = fd;
        mSize = (long long)status.st_size;
        return true;
    }

    // The next size bytes whole; false on an error or an early end (the file shrank meanwhile).
    bool Read(unsigned char* buffer, size_t size)
    {
        for (size_t done = 0; done < size;) {
            const ssize_t got = ::read(mFd, buffer + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            done += size_t(got);
        }
        return true;
    }

    int mFd = -1;
    long long mSize = 0;
};

// True when the folder named (trailing separators aside) is itself a symbolic link.
bool MediaFolderIsLink(const ZozString& folder)
{
    std::string path = folder.Buffer();
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
    struct stat status;
    return !path.empty() && lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Private folders the engine made for media that had no better place (a stream without extraction folder, a
// folder beside the file that cannot be used). Nobody else knows their names, so they go, with what is in them,
// when the process ends; a scene naming the media cannot outlive it.
struct MediaPrivateFolders
{
    std::mutex mLock;
    std::vector<std::string> mPaths;
};

MediaPrivateFolders& MediaPrivate()
{
    static MediaPrivateFolders folders;
    return folders;
}

int MediaRemoveEntry(const char* path, const struct stat*, int kind, struct FTW*)
{
    return kind == FTW_DP ? ::rmdir(path) : ::unlink(path);
}

void MediaRemovePrivateFolders()
{
    MediaPrivateFolders& folders = MediaPrivate();
    std::lock_guard<std::mutex> lock(folders.mLock);
    for (const std::string& path : folders.mPaths)
        nftw(path.c_str(), MediaRemoveEntry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    folders.mPaths.clear();
}

ZozString MediaPrivateFolder(const char* stem)
{
    ZozString folder = ZozMakePrivateTempFolder(stem);
    if (folder.IsEmpty())
        return folder;
    MediaPrivateFolders& folders = MediaPrivate();
    std::lock_guard<std::mutex> lock(folders.mLock);
    if (folders.mPaths.empty())
        std::atexit(MediaRemovePrivateFolders);
    folders.mPaths.push_back(folder.Buffer());
    return folder;
}

} // namespace

bool ZozIO::FieldWriteEmbeddedFile(const ZozString& fileName, const ZozString& relativeFileName, ZozClassId dataHint)
{
    InternalImpl& impl = *mImpl;
    if (!impl.CanWrite())
        return false;
    if (impl.mUsedEmbeddedNames.Get(fileName.Buffer()) != 0)
        return true;
    const void* supplied = nullptr;
    size_t suppliedSize = 0;
    bool fromCallback = false;
    if (impl.mEmbeddedFileCallback) {
        impl.mEmbeddedFileCallback->SetDataHint(dataHint);
        ZozCallback::State state = impl.mEmbeddedFileCallback->Trigger(fileName.Buffer(), &supplied, &suppliedSize);
        if (state == ZozCallback::eFailure)
            return false;
        fromCallback = state == ZozCallback::eHandled;
    }
    MediaSource file;
    long long size;
    if (fromCallback) {
        if (!supplied && suppliedSize)
            return false;
        size = (long long)suppliedSize;
    } else {
        if (!file.Open(fileName.Buffer()) && !file.Open(relativeFileName.Buffer()))
            return false;
        size = file.mSize;
    }
    if (size < 0 || size > kMediaLargest)
        return false;
    if (!BinaryWriteRawSize(int(size)))
        return false;
    ZozOwnedBlock<unsigned char> buffer(static_cast<unsigned char*>(ZozMalloc(kMediaPieceSize)));
    const unsigned char* from = static_cast<const unsigned char*>(supplied);
    for (long long done = 0; done < size;) {
        size_t piece = size - done < (long long)kMediaPieceSize ? size_t(size - done) : kMediaPieceSize;
        const unsigned char* bytes = from ? from + done : buffer.get();
        if (!from && !file.Read(buffer.get(), piece)) {
            mStatus.SetCode(ZozStatus::eFailure, "Unable to read %s", fileName.Buffer());
            return false;
        }
        if (impl.mBinary)
            impl.CheckWrite(impl.mTopFile->Write(bytes, piece) == piece);
        else
            impl.ASCIIWriteRawBlock(bytes, int(piece));
        if (mStatus.Error())
            return false;
        done += (long long)piece;
    }
    impl.mUsedEmbeddedNames.Add(fileName.Buffer(), fromCallback ? 2 : 1);
    return !mStatus.Error();
}

bool ZozIO::FieldReadEmbeddedFile(ZozString& fileName, ZozString& relativeFileName, const char* mediaFolder,
                                  bool* created, ZozClassId dataHint)
{
    InternalImpl& impl = *mImpl;
    impl.mHaveLoadedEmbeddedFile = true;
    if (created)
        *created = false;
    ZozIOFieldInstance* instance = CurrentReadInstance();
    uint64_t used = impl.mUsedEmbeddedNames.Get(fileName.Buffer());
    int values = instance ? FieldReadGetCount() : 0;
    // The record's raw values, in order, are the file: each piece goes to give(bytes, size), and false from it
    // stops. Whether the last value was missing or empty is the answer.
    auto pieces = [&](auto give) {
        bool empty = values == 0;
        if (!instance)
            return empty;
        int saved = instance->mValueCursor;
        instance->mValueCursor = 0;
        for (int k = 0; k < values; ++k) {
            int size = 0;
            const void* piece = FieldReadR(&size);
            empty = !piece || size <= 0;
            if (!empty && !give(static_cast<const char*>(piece), size_t(size)))
                break;
        }
        instance->mValueCursor = saved;
        return empty;
    };
    // Only a callback needs the file in one run of bytes; a file on disk is written piece by piece, so a large
    // clip is not held twice over.
    std::string bytes;
    bool collected = false;
    bool lastEmpty = values == 0;
    if (used == 0 && impl.mEmbeddedFileCallback) {
        lastEmpty = pieces([&](const char* piece, size_t size) {
            bytes.append(piece, size);
            return true;
        });
        collected = true;
    }
    if (used == 0 && impl.mEmbeddedFileCallback) {
        impl.mEmbeddedFileCallback->SetDataHint(dataHint);
        ZozCallback::State state = impl.mEmbeddedFileCallback->Trigger(fileName.Buffer(), bytes.data(), bytes.size());
        if (state == ZozCallback::eHandled)
            impl.mUsedEmbeddedNames.Add(fileName.Buffer(), 2);
        if (state != ZozCallback::eNotHandled) {
            if (created)
                *created = state == ZozCallback::eHandled;
            return state == ZozCallback::eHandled;
        }
    }
    if (used == 2)
        return true;
    ZozString name = MediaSafeName(fileName.Buffer());
    if (name.IsEmpty())
        return false;
    ZozString folder;
    if (mediaFolder && *mediaFolder) {
        folder = MediaWithSlash(ZozString(mediaFolder));
        ZozPathUtils::Create(folder.Buffer());
    } else if (!impl.mGivenPath.IsEmpty() || !impl.mExtractionFolder.IsEmpty()) {
        // A stream has no path to put a media folder beside, but may have been given an extraction folder.
        folder = GetMediaDirectory(true, nullptr);
    }
    ZozString target = folder + name;
    if (used != 0) {
        // Extracted before: the first extraction put it there.
        fileName = target;
        relativeFileName = GetRelativeFilePath(target.Buffer());
        return true;
    }
    int fd = -1;
    if (!folder.IsEmpty() && !MediaFolderIsLink(folder)) {
        if (impl.mUsedEmbeddedNames.Get(target.Buffer()) != 0)
            GetUnusedEmbeddedName(folder, name, target, true);
        // A numbered folder on the way is no link either.
        ZozString numbered = ZozPathUtils::GetFolderName(target.Buffer());
        if (numbered == ZozPathUtils::GetFolderName((folder + name).Buffer()) || !MediaFolderIsLink(numbered))
            fd = MediaCreate(target.Buffer());
    }
    if (fd < 0) {
        // A private folder of the system's temporary folder, which nobody else can have prepared.
        ZozString temporary = MediaPrivateFolder("zozmedia");
        if (!temporary.IsEmpty()) {
            target = temporary + name;
            fd = ::open(target.Buffer(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        }
    }
    if (fd < 0) {
        // The last resort points at a file that exists, as named or below the working folder, without
        // writing it.
        ZozString existing;
        if (ZozFileUtils::Exist(fileName.Buffer())) {
            existing = fileName;
        } else if (!relativeFileName.IsEmpty()) {
            ZozString joined = ZozPathUtils::Bind(ZozGetCurrentWorkPath(), relativeFileName);
            if (ZozFileUtils::Exist(joined.Buffer()))
                existing = joined;
        }
        if (existing.IsEmpty())
            return false;
        fileName = existing;
        relativeFileName = GetRelativeFilePath(existing.Buffer());
        return true;
    }
    if (mStatus.GetCode() != ZozStatus::eInvalidFile)
        mStatus.Clear();
    bool complete = true;
    size_t total = 0;
    auto put = [&](const char* piece, size_t size) {
        for (size_t done = 0; done < size;) {
            ssize_t written = ::write(fd, piece + done, size - done);
            if (written <= 0)
                return complete = false;
            done += size_t(written);
        }
        total += size;
        return true;
    };
    if (collected)
        put(bytes.data(), bytes.size());
    else
        lastEmpty = pieces(put);
    ::close(fd);
    if (!complete || total == 0 || lastEmpty) {
        ::unlink(target.Buffer());
        return false;
    }
    impl.mUsedEmbeddedNames.Add(fileName.Buffer(), 1);
    impl.mUsedEmbeddedNames.Add(target.Buffer(), 1);
    if (created)
        *created = true;
    fileName = target;
    relativeFileName = GetRelativeFilePath(target.Buffer());
    return true;
}

ZozString ZozIO::InternalImpl::ComputeCRC32AsHex(const ZozString& text)
{
    uLong sum = adler32(0L, Z_NULL, 0);
    sum = adler32(sum, reinterpret_cast<const Bytef*>(text.Buffer()), uInt(text.GetLen()));
    char hex[16];
    std::snprintf(hex, sizeof hex, "%lX", (unsigned long)sum);
    return ZozString(hex);
}

bool ZozIO::InternalImpl::CreateEmbeddedFolder(const ZozString& path, ZozString& folder)
{
    if (path.IsEmpty())
        return false;
    // A link there may point anywhere, another user's folder included: the next candidate is tried instead, and
    // the read tells why.
    if (MediaFolderIsLink(path)) {
        mStatus->SetCode(ZozStatus::eFailure, "Media folder %s is a link; it is not used", path.Buffer());
        return false;
    }
    if (!(ZozPathUtils::Exist(path.Buffer()) || ZozPathUtils::Create(path.Buffer())))
        return false;
    folder = MediaWithSlash(path);
    mExtractionFolder = folder;
    return true;
}

bool ZozIO::InternalImpl::CreateUniqueEmbeddedFolder(const char* projectUrl, ZozString& folder)
{
    if (!projectUrl || !*projectUrl)
        return false;
    ZozString url(projectUrl);
    if (!ZozPathUtils::Exist(projectUrl) && !ZozPathUtils::Create(projectUrl))
        return false;
    if (mGivenPath.IsEmpty()) {
        folder = MediaWithSlash(url);
    } else {
        std::string lower = mGivenPath.Buffer();
        for (char& c : lower)
            c = char(std::tolower((unsigned char)c));
        ZozString level = MediaWithSlash(url) + ComputeCRC32AsHex(ZozString(lower.c_str()));
        ZozString leaf = ZozPathUtils::Bind(
            level, ZozPathUtils::GetFileName(ZozPathUtils::ChangeExtension(mGivenPath, ".zom"), true));
        if ((!ZozPathUtils::Exist(level) && !ZozPathUtils::Create(level)) ||
            (!ZozPathUtils::Exist(leaf) && !ZozPathUtils::Create(leaf)))
            return false;
        folder = MediaWithSlash(leaf);
    }
    mExtractionFolder = folder;
    return true;
}

bool ZozIO::InternalImpl::CreateEmbeddedFolder(ZozString& folder)
{
    if (mGivenPath.IsEmpty())
        return false;
    return CreateEmbeddedFolder(ZozPathUtils::ChangeExtension(mGivenPath.Buffer(), ".zom"), folder);
}

bool ZozIO::ProjectCreateEmbeddedFolder(const ZozXRefManager& manager, ZozString& folder, const char* userFolder)
{
    InternalImpl& impl = *mImpl;
    if (!impl.mExtractionFolder.IsEmpty()) {
        folder = impl.mExtractionFolder;
        return true;
    }
    ZozString name = ZozPathUtils::GetFileName(ZozPathUtils::ChangeExtension(impl.mGivenPath.Buffer(), ".zom"), true);
    // The candidates in the order of preference: the user's folder, the project registered for embedded
    // media, beside the file, the temporary-file project, the system's temporary folder.
    // A stream has no file name to name a folder after: the user's folder itself takes its media.
    if (userFolder && *userFolder &&
        impl.CreateEmbeddedFolder(impl.mGivenPath.IsEmpty() ? ZozPathUtils::Clean(userFolder)
                                                            : ZozPathUtils::Bind(ZozPathUtils::Clean(userFolder), name),
                                  folder))
        return true;
    if (impl.CreateUniqueEmbeddedFolder(manager.GetXRefProjectUrl(ZozXRefManager::sEmbeddedFileProject), folder))
        return true;
    if (impl.CreateEmbeddedFolder(folder))
        return true;
    if (impl.CreateUniqueEmbeddedFolder(manager.GetXRefProjectUrl(ZozXRefManager::sTemporaryFileProject), folder))
        return true;
    // Never a fixed name in the shared temporary folder, which another user may have prepared.
    ZozString temporary = MediaPrivateFolder(impl.mGivenPath.IsEmpty() ? "zozmedia" : name.Buffer());
    return impl.CreateEmbeddedFolder(temporary, folder);
}

ZozString ZozIO::GetMediaDirectory(bool create, const char* userFolder)
{
    InternalImpl& impl = *mImpl;
    if (create && impl.mExtractionFolder.IsEmpty()) {
        ZozString folder;
        bool made = impl.mXRefManager && ProjectCreateEmbeddedFolder(*impl.mXRefManager, folder, userFolder);
        if (!made && !impl.mGivenPath.IsEmpty())
            impl.mExtractionFolder = GetDirectory(true, ".zom");
    }
    return impl.mExtractionFolder;
}

ZozString ZozIO::GetContainerTemplateDirectory(const char* templateName, bool create)
{
    if (create && mImpl->mExtractionFolder.IsEmpty())
        GetMediaDirectory(true, nullptr);
    std::string folder = mImpl->mExtractionFolder.Buffer();
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    folder += folder.empty() ? "templates" : "/templates";
    ZozPathUtils::Create(folder.c_str());
    std::string name = templateName ? templateName : "";
    size_t start = 0;
    for (size_t dot = name.find('.'); dot != std::string::npos; dot = name.find('.', start)) {
        std::string part = name.substr(start, dot - start);
        start = dot + 1;
        // Each part is one folder name: the name comes from a file.
        if (MediaSafeName(part.c_str()).IsEmpty() || part.find_first_of("/\\") != std::string::npos)
            return ZozString();
        folder += "/" + part;
        ZozPathUtils::Create(folder.c_str());
    }
    return ZozString(folder.c_str());
}

void ZozIO::GetUnusedEmbeddedName(const ZozString& folder, const ZozString& name, ZozString& result, bool create)
{
    result = folder + name;
    for (int n = 1; mImpl->mUsedEmbeddedNames.Get(result.Buffer()) != 0; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%d/", n);
        ZozString numbered = folder + number;
        result = numbered + name;
        if (create && mImpl->mUsedEmbeddedNames.Get(result.Buffer()) == 0)
            ZozPathUtils::Create(numbered.Buffer());
    }
}

} // namespace zudavi
