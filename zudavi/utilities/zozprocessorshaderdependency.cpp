#include "zudavi/utilities/zozprocessorshaderdependency.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozbindingtable.h"

namespace zudavi {

namespace {

constexpr char kShaderIncludeWord[] = "#include";
constexpr int kShaderIncludeWordLength = 8;
constexpr size_t kShaderReadBlock = 65536;

// Closes a descriptor on every way out.
struct ShaderFd
{
    int mFd = -1;
    ~ShaderFd()
    {
        if (mFd >= 0)
            close(mFd);
    }
};

// Opens path for reading when it is a regular file; a FIFO or a device would block or never end.
int ShaderOpenRegular(const char* path, struct stat& info)
{
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The whole file when it ends before the buffer is full. The buffer grows with the file instead of being taken
// at its full size for every small shader.
bool ShaderReadWhole(const ZozString& path, std::string& text)
{
    struct stat info;
    ShaderFd in;
    in.mFd = ShaderOpenRegular(path.Buffer(), info);
    if (in.mFd < 0)
        return false;
    const size_t limit = size_t(ZozProcessorShaderDependency::kShaderBufferSize);
    size_t capacity = info.st_size >= 0 && uint64_t(info.st_size) < limit ? size_t(info.st_size) + 1 : limit;
    text.assign(capacity, '\0');
    size_t length = 0;
    for (;;) {
        if (length == capacity) {
            if (capacity == limit)
                return false;
            capacity = capacity > limit / 2 ? limit : capacity * 2 + kShaderReadBlock;
            if (capacity > limit)
                capacity = limit;
            text.resize(capacity);
        }
        const ssize_t count = read(in.mFd, &text[length], capacity - length);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        length += size_t(count);
    }
    text.resize(length);
    return true;
}

bool ShaderWriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t count = write(fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= size_t(count);
    }
    return true;
}

// The first position at or after a start of any character of a set, remembered so that a scan whose starts only
// grow looks at each byte once however many directives lack their delimiters.
class ShaderNextOf
{
public:
    ShaderNextOf(const std::string& text, const char* set) : mText(text), mSet(set) {}
    // npos when there is none.
    size_t From(size_t start)
    {
        if (mSearched && start >= mStart && (mFound == std::string::npos || mFound >= start))
            return mFound;
        mSearched = true;
        mStart = start;
        mFound = start < mText.size() ? mText.find_first_of(mSet, start) : std::string::npos;
        return mFound;
    }

private:
    const std::string& mText;
    const char* mSet;
    bool mSearched = false;
    size_t mStart = 0;
    size_t mFound = std::string::npos;
};

// Replaces every occurrence of from by to, resuming after each inserted text; false when there was none.
bool ShaderReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    std::string result;
    size_t copied = 0;
    while (at != std::string::npos) {
        result.append(text, copied, at - copied);
        result += to;
        copied = at + from.size();
        at = text.find(from, copied);
    }
    result.append(text, copied, std::string::npos);
    text.swap(result);
    return true;
}

// The folder against which a file's includes resolve: a name without a folder lies in the work folder.
ZozString ShaderFolderOf(const ZozString& path)
{
    const ZozString folder = ZozPathUtils::GetFolderName(path);
    if (!folder.IsEmpty())
        return folder;
    return ZozPathUtils::IsRelative(path) ? ZozGetCurrentWorkPath() : ZozString("/");
}

ZozString ShaderWithoutTrailingSeparator(const ZozString& folder)
{
    int length = folder.GetLen();
    while (length > 1 && folder.Buffer()[length - 1] == '/')
        --length;
    return folder.Left(size_t(length));
}

// Whether folder is still the private folder made earlier: a real folder of this user that no one else may enter.
bool ShaderOwnPrivateFolder(const ZozString& folder)
{
    // A trailing separator would make lstat follow a link.
    const ZozString path = ShaderWithoutTrailingSeparator(folder);
    struct stat info;
    if (folder.IsEmpty() || lstat(path.Buffer(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0077) == 0;
}

} // namespace

ZOZOBJECT_IMPLEMENT(ZozProcessorShaderDependency)

ZozProcessorShaderDependency::ZozProcessorShaderDependency(ZozManager& manager, const char* name)
    : ZozProcessor(manager, name)
{
}

ZozProcessorShaderDependency::~ZozProcessorShaderDependency() = default;

uint32_t ZozProcessorShaderDependency::StringHash::Hash(const ZozString& text)
{
    uint32_t h = 0;
    const char* at = text.Buffer();
    for (; *at; ++at) {
        h = (h + uint32_t(int32_t(static_cast<signed char>(*at)))) * 1025u;
        h ^= h >> 16;
    }
    if (at != text.Buffer())
        h *= 9u;
    return h;
}

uint32_t ZozProcessorShaderDependency::StringHash::operator()(const ZozString& text) const
{
    const uint32_t h = Hash(text);
    return (h ^ (h >> 11)) * 32769u;
}

void ZozProcessorShaderDependency::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    RootProcessPath.StaticInit(this, "RootProcessPath", ZozStringDT, ZozString(), forceSet);
    CleanupOnDestroy.StaticInit(this, "CleanupOnDestroy", ZozBoolDT, true, forceSet);
    AdditionalIncludePaths.StaticInit(this, "AdditionalIncludePaths", ZozStringDT, ZozString(), forceSet);
}

void ZozProcessorShaderDependency::Destruct(bool recursive)
{
    if (CleanupOnDestroy.Get())
        ClearProcessedFiles();
    ParentClass::Destruct(recursive);
}

bool ZozProcessorShaderDependency::internal_ProcessObject(ZozObject* object)
{
    if (!object || !object->GetRuntimeClassId().Is(ZozBindingTable::ClassId))
        return true;
    ZozBindingTable* table = static_cast<ZozBindingTable*>(object);
    if (RootProcessPath.Get().IsEmpty() && ShaderOwnPrivateFolder(mMadeFolder)) {
        RootProcessPath.Set(mMadeFolder);
    } else if (RootProcessPath.Get().IsEmpty()) {
        // A fixed name in the shared temporary folder could be prepared by another user beforehand; the folder
        // is made for this processor alone.
        ZozString stem = "zoz.shader.temp.";
        stem += int(int32_t(uint32_t(GetUniqueID())));
        stem += ".";
        stem += int(getpid());
        const ZozString folder = ZozMakePrivateTempFolder(stem);
        if (folder.IsEmpty())
            return false;
        mMadeFolder = folder;
        RootProcessPath.Set(folder);
    }
    const ZozString root = RootProcessPath.Get();
    if (!ZozPathUtils::Create(ZozPathUtils::GetFolderName(root)))
        return false;
    mDependencies.Clear();
    mXRefManager.RemoveAllXRefProjects();
    if (!ParseDependencies(*table))
        return false;

    // The copies of the URLs in their order, then every other copy in the map's order.
    ZozDynamicArray<ZozString> copies;
    const int count = ZozXRefManager::GetUrlCount(table->DescAbsoluteURL);
    for (int i = 0; i < count; ++i) {
        const Dependency* dependency = mDependencies.Find(ZozXRefManager::GetUrl(table->DescAbsoluteURL, i));
        copies.PushBack(dependency ? dependency->mCopyPath : ZozString());
    }
    const uint64_t listed = copies.Size();
    for (const auto& entry : mDependencies) {
        bool present = false;
        for (uint64_t i = 0; i < listed && !present; ++i)
            present = copies[i] == entry.mValue.mCopyPath;
        if (!present)
            copies.PushBack(entry.mValue.mCopyPath);
    }
    std::string joined;
    for (uint64_t i = 0; i < copies.Size(); ++i) {
        if (i > 0)
            joined += '|';
        joined += copies[i].Buffer();
    }
    table->DescAbsoluteURL.Set(ZozString(joined.c_str()));
    return true;
}

bool ZozProcessorShaderDependency::ParseDependencies(const ZozBindingTable& table)
{
    const ZozString value = table.DescAbsoluteURL.Get();
    if (value.IsEmpty())
        return false;
    bool result = true;
    const int count = ZozXRefManager::GetUrlCount(value);
    for (int i = 0; i < count; ++i) {
        ZozString url = ZozXRefManager::GetUrl(table.DescAbsoluteURL, i);
        result = AddDependency(url) && result;
    }
    return result;
}

bool ZozProcessorShaderDependency::CopyToFreeName(const ZozString& path, ZozString& target)
{
    struct stat info;
    ShaderFd in;
    in.mFd = ShaderOpenRegular(path.Buffer(), info);
    if (in.mFd < 0)
        return false;
    const ZozString root = RootProcessPath.Get();
    const ZozString name = ZozPathUtils::GetFileName(path, true);
    const ZozString extension = ZozPathUtils::GetExtensionName(name);
    // Created exclusively and never through a link: a name already taken, a planted file or link included,
    // moves on to the next number instead of being written through.
    ShaderFd out;
    for (int n = 0; n <= kMaxCopyNumber && out.mFd < 0; ++n) {
        ZozString numbered;
        numbered += n;
        numbered += ".";
        numbered += extension;
        target = root + (n == 0 ? name : ZozPathUtils::ChangeExtension(name, numbered));
        out.mFd = open(target.Buffer(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (out.mFd < 0 && errno != EEXIST)
            return false;
    }
    if (out.mFd < 0)
        return false;
    struct stat made;
    const bool known = fstat(out.mFd, &made) == 0;
    bool copied = known;
    std::string block(kShaderReadBlock, '\0');
    while (copied) {
        const ssize_t count = read(in.mFd, &block[0], block.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            copied = count == 0;
            break;
        }
        copied = ShaderWriteAll(out.mFd, block.data(), size_t(count));
    }
    const int fd = out.mFd;
    out.mFd = -1;
    copied = close(fd) == 0 && copied;
    if (!copied) {
        unlink(target.Buffer());
        return false;
    }
    mMadeCopies.PushBack(MadeCopy{target, uint64_t(made.st_dev), uint64_t(made.st_ino)});
    return true;
}

bool ZozProcessorShaderDependency::AddDependency(ZozString& path)
{
    if (mDependencies.Find(path))
        return true;
    if (!ZozFileUtils::Exist(path))
        return false;
    // A chain of distinct files can only be made so deep; each level holds a scan list and a read buffer.
    if (mDepth > kMaxIncludeDepth)
        return false;
    ZozString target;
    if (!CopyToFreeName(path, target))
        return false;
    mDependencies[path] = Dependency{target, ZozString()};
    if (!mXRefManager.AddXRefProject(path, ShaderFolderOf(path)))
        return false;

    ZozDynamicArray<FilePathData> list;
    const bool scanned = GetIncludePaths(path, list, mXRefManager);
    bool added = true;
    if (scanned && !list.Empty()) {
        ++mDepth;
        for (uint64_t i = 0; i < list.Size(); ++i) {
            ZozString include = list[i].mResolvedPath;
            added = AddDependency(include) && added;
        }
        --mDepth;
    }
    if (added)
        ReplaceUrls(path, target, list);
    mXRefManager.RemoveXRefProject(path);
    return added;
}

bool ZozProcessorShaderDependency::GetIncludePaths(const ZozString& path, ZozDynamicArray<FilePathData>& list,
                                                   const ZozXRefManager& manager) const
{
    std::string text;
    if (!ShaderReadWhole(path, text))
        return false;
    const size_t length = text.size();
    const char* data = text.data();
    ShaderNextOf opening(text, "\"<");
    ShaderNextOf closingQuote(text, "\"");
    ShaderNextOf closingAngle(text, ">");
    for (size_t i = 0; i + kShaderIncludeWordLength < length;) {
        if (std::memcmp(data + i, kShaderIncludeWord, kShaderIncludeWordLength) != 0) {
            ++i;
            continue;
        }
        const size_t openAt = opening.From(i + kShaderIncludeWordLength - 1);
        size_t closeAt = std::string::npos;
        if (openAt != std::string::npos)
            closeAt = data[openAt] == '"' ? closingQuote.From(openAt + 1) : closingAngle.From(openAt + 1);
        // A directive holding a zero byte cannot be named by a text, so it could not be rewritten exactly: it is
        // passed over like one without delimiters.
        if (closeAt == std::string::npos || std::memchr(data + i, 0, closeAt + 1 - i)) {
            ++i;
            continue;
        }
        const ZozString name(data + openAt + 1, closeAt - openAt - 1);
        ZozString resolved;
        if (!manager.GetResolvedUrl(name, resolved))
            return false;
        list.PushBack(FilePathData{ZozString(data + i, closeAt + 1 - i), resolved, ZozString()});
        i = closeAt + 1;
    }
    return true;
}

ZozString ZozProcessorShaderDependency::CopyNameFromRoot(const ZozString& copy) const
{
    // Every copy lies in the folder of the root, where the relative path is the bare name (the general form
    // would answer "/" + name there, a path from the file-system root).
    const ZozString root = RootProcessPath.Get();
    if (ZozPathUtils::GetFolderName(copy) == ZozPathUtils::GetFolderName(root))
        return ZozPathUtils::GetFileName(copy, true);
    return ZozPathUtils::GetRelativeFilePath(root, copy);
}

bool ZozProcessorShaderDependency::ReplaceUrls(const ZozString& source, const ZozString& target,
                                               const ZozDynamicArray<FilePathData>& list) const
{
    ZozDynamicArray<std::string> directives;
    for (uint64_t i = 0; i < list.Size(); ++i) {
        const Dependency* dependency = mDependencies.Find(list[i].mResolvedPath);
        if (!dependency)
            return false;
        std::string directive = "#include \"";
        directive += CopyNameFromRoot(dependency->mCopyPath).Buffer();
        directive += '"';
        directives.PushBack(directive);
    }
    // The source is read whole before the target is touched, so a refused file keeps its plain copy.
    std::string text;
    if (!ShaderReadWhole(source, text))
        return false;

    // A directive already replaced everywhere, with no change of the text since, would find nothing more: its
    // pass is skipped so that a file repeating one include many times is rewritten once.
    ZozDynamicArray<std::string> settled;
    for (uint64_t i = 0; i < list.Size(); ++i) {
        const std::string written = list[i].mDirective.Buffer();
        if (written == directives[i])
            continue;
        bool known = false;
        for (uint64_t s = 0; s < settled.Size() && !known; ++s)
            known = settled[s] == written;
        if (known)
            continue;
        if (ShaderReplaceAll(text, written, directives[i]))
            settled.Clear();
        if (text.find(written) == std::string::npos)
            settled.PushBack(written);
    }

    ShaderFd out;
    out.mFd = open(target.Buffer(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (out.mFd < 0)
        return false;
    // Emptied only once it is known to be a regular file and, when it is one of the copies, still that copy and
    // not a file put in its place.
    struct stat info;
    if (fstat(out.mFd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    for (uint64_t i = mMadeCopies.Size(); i > 0; --i) {
        const MadeCopy& copy = mMadeCopies[i - 1];
        if (copy.mPath != target)
            continue;
        if (copy.mDevice != uint64_t(info.st_dev) || copy.mInode != uint64_t(info.st_ino))
            return false;
        break;
    }
    if (ftruncate(out.mFd, 0) != 0)
        return false;
    bool written = ShaderWriteAll(out.mFd, text.data(), text.size());
    const int fd = out.mFd;
    out.mFd = -1;
    written = close(fd) == 0 && written;
    return written;
}

void ZozProcessorShaderDependency::ClearProcessedFiles()
{
    // Only what this processor made goes: a copy still the file it created (not a file or link put in its
    // place), and the private folder.
    for (uint64_t i = 0; i < mMadeCopies.Size(); ++i) {
        const MadeCopy& copy = mMadeCopies[i];
        struct stat info;
        if (lstat(copy.mPath.Buffer(), &info) == 0 && S_ISREG(info.st_mode) && uint64_t(info.st_dev) == copy.mDevice &&
            uint64_t(info.st_ino) == copy.mInode)
            unlink(copy.mPath.Buffer());
    }
    mMadeCopies.Clear();
    if (!mMadeFolder.IsEmpty()) {
        ZozPathUtils::Delete(ShaderWithoutTrailingSeparator(mMadeFolder));
        mMadeFolder = ZozString();
    }
    if (!RootProcessPath.Get().IsEmpty())
        RootProcessPath.Set(ZozString());
}

} // namespace zudavi
