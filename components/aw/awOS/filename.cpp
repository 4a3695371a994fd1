/*
 * Keeps a path as canonical text, splits it into its parts on demand, and builds on that to choose
 * a temporary folder, create files there and sweep out old ones. Path text passes through
 * canonical() or join() on its way in; the split is cached in mParts, which has to be dropped
 * whenever the path changes. setTempDirectory() stores a process-wide folder that
 * getTempDirectory() reads first, so it must be called before the creating and cleaning functions
 * that depend on it. The extern "C" functions hand the results out as plain strings.
 */
#include "components/aw/awOS/filename.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "components/aw/awString/charclass.h"

using awString::IString;

namespace awOS {

namespace {

// A function-local static is built on first use, so it is ready even for a static initialiser
// elsewhere. Empty means that no folder has been set.
IString& clientSpecifiedTmpDir()
{
    static IString sDir;
    return sDir;
}

void collapseRuns(std::wstring& t, wchar_t unit)
{
    std::wstring out;
    out.reserve(t.size());
    for (wchar_t c : t)
        if (!(c == unit && !out.empty() && out.back() == unit))
            out.push_back(c);
    t.swap(out);
}

} // namespace

// Works on the text alone and never looks at the disk, so a parent step after a symbolic link
// drops the link's name. A step counts only with a separator on both sides: a/b/../c becomes a/c,
// but a final parent step stays, so a/b/.. is unchanged.
IString Filename::canonical(const IString& text, wchar_t sep)
{
    std::wstring t = text.str();
    // The pair and step patterns use the backslash only for a backslash separator, '/' otherwise.
    wchar_t p = sep == L'\\' ? L'\\' : L'/';
    collapseRuns(t, p);
    while (t.size() >= 2 && t.back() == sep)
        t.pop_back();
    // Parent steps: the text is rebuilt left to right, and a step is resolved as soon as it is complete, so each
    // resolution acts on the first occurrence in the whole text, as repeated searching from the start would,
    // in time linear in the length.
    const wchar_t step[4] = {p, L'.', L'.', p};
    std::wstring out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        out.push_back(t[i]);
        if (out.size() < 4 || !std::equal(step, step + 4, out.end() - 4))
            continue;
        out.resize(out.size() - 4);
        const std::wstring& head = out;
        size_t last = head.rfind(sep);
        if (last != std::wstring::npos) {
            // The separator is kept because it also opens the next step. In a/b/../../c the first
            // step leaves a/, the following ../ completes /../ again, and the head a is then
            // dropped, giving c.
            out.resize(last + 1);
        } else if (head == L"..") {
            // Leading ".." steps are kept, and the rest of the text with them.
            out.append(step, 4);
            // No later step is resolved after this: ../../a/../b comes out unchanged, whereas
            // ../a/../b becomes ../b because its first complete step has a name before it.
            out.append(t, i + 1, std::wstring::npos);
            break;
        } else if (head == L".") {
            out = std::wstring(L"..") + sep;
        } else if (head.empty()) {
            // A parent step at the root of an absolute path stays at the root.
            out.assign(1, p);
        } else {
            out.clear();
        }
    }
    t.swap(out);
    return IString(t.c_str(), int(t.size()));
}

Filename::Filename() = default;

Filename::Filename(const IString& path) : mPath(canonical(path, L'/')) {}

Filename::Filename(const IString& path, wchar_t sep) : mSeparator(sep), mPath(canonical(path, sep)) {}

// The cast to unsigned char keeps a separator byte above 127 from turning negative on its way to
// wchar_t. mSeparator has to be declared before mPath, because members are initialised in
// declaration order and canonical() reads it here.
Filename::Filename(const awString::CString& path, char sep)
    : mSeparator(wchar_t(static_cast<unsigned char>(sep))),
      mPath(canonical(IString(path, awString::kMultibyte, nullptr), mSeparator))
{
}

Filename::Filename(const char* path, char sep)
    : mSeparator(wchar_t(static_cast<unsigned char>(sep))),
      mPath(canonical(IString(path, awString::kMultibyte, nullptr), mSeparator))
{
}

Filename::Filename(const Filename& a, const Filename& b) : mPath(join(a.mPath, b.mPath)) {}

Filename::Filename(const IString& a, const IString& b) : mPath(join(a, b)) {}

// mParts is not copied: its path member points at the other object's mPath. The copy splits again
// when asked.
Filename::Filename(const Filename& other) : mSeparator(other.mSeparator), mPath(other.mPath) {}

Filename& Filename::operator=(const Filename& other)
{
    if (this != &other) {
        mSeparator = other.mSeparator;
        mPath = other.mPath;
        mParts.reset();
    }
    return *this;
}

Filename& Filename::operator=(const IString& path)
{
    return assign(path);
}

Filename::~Filename() = default;

Filename& Filename::assign(const IString& path)
{
    mParts.reset();
    mPath = canonical(path, mSeparator);
    return *this;
}

Filename& Filename::assign(const IString& a, const IString& b)
{
    mParts.reset();
    mPath = join(a, b);
    return *this;
}

// An empty side adds no separator, so joining nothing with b gives b, not /b. Otherwise
// canonical() removes a doubled separator and resolves steps across the seam: a/b with ../c gives
// a/c.
IString Filename::join(const IString& a, const IString& b)
{
    if (b.length() == 0)
        return canonical(a, L'/');
    if (a.length() == 0)
        return canonical(b, L'/');
    IString joined(a);
    joined.append(L'/').append(b);
    return canonical(joined, L'/');
}

IString Filename::join(const IString& a, const IString& b, const IString& c)
{
    return join(join(a, b), c);
}

IString Filename::join(const IString& a, const IString& b, const IString& c, const IString& d)
{
    return join(join(a, b), join(c, d));
}

// Splits on first use and keeps the result until the path changes, so references from the
// accessors below end with the next assignment, getCwd() or deleteImpl(). Though const, it writes
// mParts; threads sharing one Filename need a lock of their own.
const Filename::Impl& Filename::parts() const
{
    if (mParts)
        return *mParts;
    auto parts = zudavi::ZozMakeOwned<Impl>();
    parts->path = &mPath;
    parts->separator = mSeparator;
    const std::wstring& p = mPath.str();
    wchar_t s = mSeparator;
    if (p.size() == 1 && p[0] == s) {
        parts->dirname = IString(s);
    } else if (!p.empty()) {
        size_t k = p.rfind(s);
        std::wstring base;
        if (k == std::wstring::npos) {
            base = p;
        } else if (k == 0) {
            parts->dirname = IString(s);
            base = p.substr(1);
        } else {
            parts->dirname = IString(p.substr(0, k).c_str(), int(k));
            base = p.substr(k + 1);
        }
        parts->basename = IString(base.c_str(), int(base.size()));
        if (!base.empty() && base != L".") {
            // The last dot decides: b.tar.gz gives trunk b.tar and suffix gz, while .profile gives
            // an empty trunk and suffix profile. A name without a dot is all trunk.
            size_t q = base.rfind(L'.');
            if (q == std::wstring::npos) {
                parts->baseTrunk = parts->basename;
            } else {
                std::wstring trunk = base.substr(0, q);
                std::wstring suffix = base.substr(q + 1);
                parts->baseTrunk = IString(trunk.c_str(), int(trunk.size()));
                parts->baseSuffix = IString(suffix.c_str(), int(suffix.size()));
            }
        }
    }
    mParts = std::move(parts);
    return *mParts;
}

void Filename::split() const
{
    parts();
}
const IString& Filename::prefix() const
{
    return parts().prefix;
}
const IString& Filename::dirname() const
{
    return parts().dirname;
}
const IString& Filename::basename() const
{
    return parts().basename;
}
const IString& Filename::baseTrunk() const
{
    return parts().baseTrunk;
}
const IString& Filename::baseSuffix() const
{
    return parts().baseSuffix;
}

std::vector<IString> Filename::components() const
{
    const Impl& i = parts();
    return {i.prefix, i.dirname, i.basename, i.baseTrunk, i.baseSuffix};
}

void Filename::deleteImpl() const
{
    mParts.reset();
}

bool Filename::isAbsolute() const
{
    return mPath.length() > 0 && mPath[0] == L'/';
}

// Leaves the path empty on failure, which includes a directory name that does not fit the buffer
// with its terminating null.
void Filename::getCwd()
{
    mParts.reset();
    mSeparator = L'/';
    char buffer[1024];
    if (!::getcwd(buffer, sizeof buffer)) {
        mPath = IString();
        return;
    }
    mPath = canonical(IString(buffer, awString::kMultibyte, nullptr), L'/');
}

// Changes the directory of the whole process, so relative names in other threads are affected too.
bool Filename::setCwd() const
{
    return ::chdir(mPath.asUTF8()) == 0;
}

// Creates the last level only. The umask narrows the 0777, and a directory that already exists
// gives false.
bool Filename::makeDir() const
{
    return ::mkdir(mPath.asUTF8(), 0777) == 0;
}

// ---- temporary folder and names ----

Filename getTempDirectory()
{
    if (clientSpecifiedTmpDir().length() > 0)
        return Filename(clientSpecifiedTmpDir());
    // An empty TMPDIR names no folder; it counts as unset.
    const char* env = std::getenv("TMPDIR");
    if (env && *env)
        return Filename(IString(env, awString::kUTF8, nullptr));
    return Filename(IString(L"/tmp"));
}

void setTempDirectory(const IString& dir)
{
    clientSpecifiedTmpDir() = dir;
}

namespace {

// The name is created at once (mkstemps, mode 0600), so no other process can take it between choosing it and
// using it. A prefix or suffix holding a separator would leave the folder: refused.
Filename createTemporaryIn(const Filename& folder, const wchar_t* prefix, const IString& suffix)
{
    IString name;
    // Prefix and process id form the readable start, ASTMP.1234 for example; mkstemps() replaces
    // the six X behind it.
    if (name.format(L"%ls.%d", prefix, int(::getpid())) == IString::npos)
        return Filename();
    if (name.find(L'/') != IString::npos || suffix.find(L'/') != IString::npos)
        return Filename();
    IString tail;
    if (suffix.length() > 0)
        tail.append(L'.').append(suffix);
    // No folder means the temporary folder, never the root.
    IString dir = folder.asIString().length() > 0 ? folder.asIString() : getTempDirectory().asIString();
    if (dir.length() == 0 || dir[dir.length() - 1] != L'/')
        dir.append(L'/');
    std::string pattern = dir.asUTF8();
    pattern += name.asUTF8();
    pattern += "XXXXXX";
    // mkstemps() wants the length of the tail in bytes, so it is measured on the UTF-8 text; a
    // count of characters would misplace the X as soon as the suffix is not ASCII.
    std::string suffixBytes = tail.asUTF8();
    pattern += suffixBytes;
    if (pattern.size() >= PATH_MAX)
        return Filename();
    // Writes the chosen name back into pattern. The empty file remains after the close and is the
    // caller's to remove.
    int fd = ::mkstemps(pattern.data(), int(suffixBytes.size()));
    if (fd < 0)
        return Filename();
    ::close(fd);
    return Filename(IString(pattern.c_str(), awString::kUTF8, nullptr));
}

// The size test runs first because s.size() - n would wrap around for a shorter name.
bool endsWith(const std::wstring& s, const wchar_t* tail)
{
    size_t n = std::wcslen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

bool beginsWith(const std::wstring& s, const wchar_t* head)
{
    size_t n = std::wcslen(head);
    return s.size() >= n && s.compare(0, n, head) == 0;
}

// The names the temporary files of the tools leave behind.
bool isStaleCandidate(const std::wstring& name)
{
    // The minimum lengths demand text beyond the fixed pieces and keep offsets such as m - 8 from
    // wrapping. For jam123cmd0.bat m is 14: the digit is at 9 and cmd starts at 6.
    size_t m = name.size();
    if (m >= 13 && beginsWith(name, L"aru") && endsWith(name, L".unload"))
        return true;
    if (m >= 15 && beginsWith(name, L"arubaTempWire."))
        return true;
    if (m >= 5 && endsWith(name, L".ac$"))
        return true;
    if (m >= 10 && beginsWith(name, L"jam") && awString::isDigit(name[m - 1]) && name.compare(m - 4, 3, L"out") == 0)
        return true;
    if (m >= 14 && beginsWith(name, L"jam") && endsWith(name, L".bat") && awString::isDigit(name[m - 5]) &&
        name.compare(m - 8, 3, L"cmd") == 0)
        return true;
    return false;
}

} // namespace

Filename createTmpFilename(IString suffix, const wchar_t* prefix)
{
    return createTemporaryIn(getTempDirectory(), prefix ? prefix : L"ASTMP", suffix);
}

Filename createNewFilenameVariant(Filename folder, const wchar_t* prefix, IString suffix)
{
    return createTemporaryIn(folder, prefix ? prefix : L"recover", suffix);
}

int cleanupTempDirectory(const IString& folder)
{
    if (folder.length() == 0)
        return 0;
    // Everything happens relative to one opened folder: entries are examined without following links
    // (lstat semantics) and removed from that same folder, so a swapped-in link cannot redirect a removal.
    int dirFd = ::open(folder.asUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // fdopendir() takes over its descriptor and closedir() closes it, so the listing gets a
    // duplicate and dirFd remains usable for fstatat() and unlinkat().
    int listFd = ::dup(dirFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        ::close(dirFd);
        return 0;
    }
    // 604800 seconds are seven days; a file exactly that old stays.
    const std::time_t limit = std::time(nullptr) - 604800;
    const uid_t me = ::geteuid();
    int removed = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        IString name(entry->d_name, awString::kUTF8, nullptr);
        if (!isStaleCandidate(name.str()))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Folders, links and other users' files stay, even with a matching name.
        if (!S_ISREG(st.st_mode) || st.st_uid != me || !(st.st_mtime < limit))
            continue;
        if (::unlinkat(dirFd, entry->d_name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    ::close(dirFd);
    return removed;
}

int cleanupTempDirectory()
{
    Filename tmp = getTempDirectory();
    int removed = cleanupTempDirectory(tmp.asIString());
    const IString& t = tmp.asIString();
    if (!awString::equal(t, IString(L"/tmp")) && !awString::equal(t, IString(L"\\tmp"))) {
        struct stat st;
        if (::stat("/tmp", &st) == 0 && S_ISDIR(st.st_mode))
            removed += cleanupTempDirectory(IString(L"/tmp"));
    }
    return removed;
}

bool isWindowsReservedDeviceName(const Filename& name)
{
    // A copy, since upper-casing must not reach the cached part. Directory and last suffix play no
    // role: a/con.txt counts as CON, while com0 and com10 do not match.
    IString trunk = name.baseTrunk();
    trunk.toUpperCase();
    const std::wstring& t = trunk.str();
    if (t.size() == 3)
        return t == L"CON" || t == L"PRN" || t == L"AUX" || t == L"NUL";
    if (t.size() == 4)
        return (beginsWith(t, L"COM") || beginsWith(t, L"LPT")) && t[3] >= L'1' && t[3] <= L'9';
    return false;
}

} // namespace awOS

using awOS::Filename;

extern "C" {

// The suffix comes without its dot, which createTemporaryIn() adds. When a name is returned the
// file already exists; null means it could not be created.
char* awOS_CreateTemporaryFileName(const char* suffix)
{
    Filename name = awOS::createTmpFilename(IString(suffix, awString::kMultibyte, nullptr), nullptr);
    if (name.asIString().length() == 0)
        return nullptr;
    return name.asIString().copyAsMultibyte(awString::kMultibyte, nullptr);
}

wchar_t* awOS_CreateTemporaryFileNameW(const wchar_t* suffix)
{
    Filename name = awOS::createTmpFilename(IString(suffix), nullptr);
    if (name.asIString().length() == 0)
        return nullptr;
    return name.asIString().copyAsWChar();
}

char* awOS_GetTemporaryDirectory()
{
    return awOS::getTempDirectory().asIString().copyAsMultibyte(awString::kMultibyte, nullptr);
}

wchar_t* awOS_GetTemporaryDirectoryW()
{
    return awOS::getTempDirectory().asIString().copyAsWChar();
}

} // extern "C"
