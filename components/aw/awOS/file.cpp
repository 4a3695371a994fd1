/*
 * Gives file and directory operations by name, with errors returned as codes. A File asks the
 * factory for a transport that suits its name, checks for a missing transport and mostly for the
 * open state, and forwards the call. The local transport carries operations out with stdio and
 * POSIX calls. The transport base class builds copying, moving and recursive deletion from the
 * simpler virtual operations, so they also work between two kinds of transport.
 */
#include "components/aw/awOS/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "components/aw/Base/Utility/initializer.h"

using awString::IString;
using awUtil::Error;

namespace awOS {

// The index is the error code, so the order must match the codes enumerated below, and the size
// must match the bound in getError. The empty first text belongs to code 0, which callers here
// test for as success.
const char* const File::ErrMsgs[20] = {
    "",
    "Not Implemented",
    "File Exists",
    "End Of File",
    "An I/O problem has occurred",
    "No write permission",
    "No read permission",
    "No Overwrite permission",
    "File is not open",
    "File is open",
    "Resource is not a directory",
    "Resource is not a file",
    "The path is too long",
    "The directory is not empty",
    "ErrSyscall",
    "The URL is invalid",
    "Permission Denied",
    "Authentication Failed",
    "File does not exist",
    "Cannot become the parent of a root directory",
};

namespace {

enum {
    kEndOfFile = 3,
    kIOProblem = 4,
    kNoOverwrite = 7,
    kNotOpen = 8,
    kIsOpen = 9,
    kNotDirectory = 10,
    kNotEmpty = 13,
    kNotFound = 18,
    kExists = 2,
    kNotImplemented = 1,
};

Error errorFromErrno(int err)
{
    if (err == ENOENT)
        return File::getError(kNotFound);
    if (err == EEXIST)
        return File::getError(kExists);
    // Other causes are merged: a refused permission, for example, is reported as an I/O problem
    // and not under its own code.
    return File::getError(kIOProblem);
}

// Letters 'a' to 'y' for temporary names, from a generator of this library alone: the process's rand() and
// its seed belong to the host.
char randomLetter()
{
    // One generator per thread needs no lock, and each is seeded once, on its thread's first use.
    thread_local std::minstd_rand sGenerator(std::random_device{}());
    return char('a' + sGenerator() % 25);
}

std::string modeText(int mode)
{
    std::string text;
    if (mode & File::kModeRead)
        text += 'r';
    if (mode & File::kModeWrite)
        text += 'w';
    // Append replaces the letters gathered so far instead of adding to them.
    if (mode & File::kModeAppend)
        text = "a+";
    // Looks at the two low bits together: only the value 1 leaves out the b. A mode of 0x06 has
    // low bits 2 and so gets it, and an append mode can become "a+b".
    if ((mode & 0x03) != 1)
        text += 'b';
    return text;
}

// "a/b" becomes "a/b/", while "a/b/" stays as it is, so an entry name can be appended directly. An
// empty name turns into the separator alone.
IString withSeparator(const IString& name, wchar_t sep)
{
    IString out(name);
    if (out.length() == 0 || out[out.length() - 1] != sep)
        out.append(sep);
    return out;
}

// Holds one name and at most one stdio stream. Opening again closes the earlier stream, and the
// destructor closes one left open.
class LocalFileTransport : public FileTransport
{
public:
    explicit LocalFileTransport(const IString& name) : mName(name) {}
    ~LocalFileTransport() override { closeStream(); }

    Error read(void* buf, size_t n, size_t* count) override
    {
        if (!mStream)
            return File::getError(kIOProblem);
        // End of file is noticed only when a read asks for more than is left. A read that takes
        // exactly the last bytes succeeds, and the next one returns a count of 0 with the
        // end-of-file code.
        size_t got = std::fread(buf, 1, n, mStream);
        if (count)
            *count = got;
        // At the end the caller still gets the bytes read, through the count.
        if (std::feof(mStream))
            return File::getError(kEndOfFile);
        if (std::ferror(mStream))
            return File::getError(kIOProblem);
        return Error();
    }

    Error write(const void* buf, size_t n, size_t* count) override
    {
        if (!mStream)
            return File::getError(kIOProblem);
        size_t put = std::fwrite(buf, 1, n, mStream);
        if (count)
            *count = put;
        // Success means that stdio accepted the bytes; they may still be in its buffer.
        return put < n ? File::getError(kIOProblem) : Error();
    }

    Error open(int mode) override
    {
        closeStream();
        mStream = std::fopen(mName.asUTF8(), modeText(mode).c_str());
        return mStream ? Error() : errorFromErrno(errno);
    }

    // Creates and opens a new file with a unique name, then takes that name over, so getFullName
    // afterwards tells the caller where the data went.
    Error openTemp(int mode) override
    {
        closeStream();
        Filename self(mName);
        // The file goes into the directory of the present name, or into the temporary directory if
        // the name has none.
        IString location = self.dirname().length() > 0 ? self.dirname() : getTempDirectory().asIString();
        IString seed = seedFrom(mName);
        int err = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            // UTF-8 as every other name handed to the system: a locale conversion could turn a folder's
            // letters into '?' and so name another folder.
            std::string pattern = withSeparator(location, L'/').asUTF8();
            pattern += seed.asUTF8();
            pattern += "XXXXXX";
            // mkstemp creates the file itself, mode 0600.
            int fd = ::mkstemp(pattern.data());
            if (fd >= 0) {
                mStream = ::fdopen(fd, modeText(mode).c_str());
                if (!mStream) {
                    // Saved before the close and unlink, either of which may change errno.
                    err = errno;
                    ::close(fd);
                    ::unlink(pattern.c_str());
                    break;
                }
                mName = Filename(IString(pattern.c_str(), awString::kUTF8, nullptr)).asIString();
                // The remembered answer belonged to the old name.
                mDirectoryKnown = false;
                return Error();
            }
            err = errno;
            // Only a name clash is worth another attempt; a missing folder or a refused permission
            // would fail the same way again.
            if (err != EEXIST)
                break;
            // Five random letters and a terminator make a fresh seed for the next attempt.
            char letters[6] = {randomLetter(), randomLetter(), randomLetter(), randomLetter(), randomLetter(), 0};
            seed = seedFrom(IString(letters, awString::kMultibyte, nullptr));
        }
        return errorFromErrno(err);
    }

    Error close() override
    {
        closeStream();
        return Error();
    }

    Error makeDirectory() override
    {
        if (::mkdir(mName.asUTF8(), 0777) == 0)
            return Error();
        // An existing directory has its own code because some callers accept it, as copyTo does
        // when it merges into a present folder.
        return errno == EEXIST ? File::getError(kExists) : File::getError(kIOProblem);
    }

    Error makeTempDirectory() override
    {
        Filename self(mName);
        // Worked out before the loop, since a failed attempt changes mName.
        IString location = self.dirname().length() > 0 ? self.dirname() : getTempDirectory().asIString();
        int err = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Ten letters: four of ours and six that mkdtemp fills in as it creates the folder (mode 0700).
            std::string pattern = withSeparator(location, L'/').asUTF8();
            for (int i = 0; i < 4; ++i)
                pattern += randomLetter();
            pattern += "XXXXXX";
            if (::mkdtemp(pattern.data())) {
                mName = IString(pattern.c_str(), awString::kUTF8, nullptr);
                // The name has changed, so the cached directory answer no longer applies.
                mDirectoryKnown = false;
                return Error();
            }
            err = errno;
            mName = IString(pattern.c_str(), awString::kUTF8, nullptr);
        }
        return err == EEXIST ? File::getError(kExists) : File::getError(kIOProblem);
    }

    // Works from the deepest missing parent outward. For "/a/b/c" with only "/a" present, the
    // recursion stops at "/a", then makes "/a/b" and at last "/a/b/c".
    Error makeDirectoryAll() override
    {
        if (isDirectory())
            return Error();
        unsigned last = mName.rfind(L'/');
        // Without a slash, or with only a leading one, no parent is left to create, which ends the
        // recursion.
        if (last == IString::npos || last == 0)
            return makeDirectory();
        LocalFileTransport parent(mName.substr(0, last));
        Error e = parent.makeDirectoryAll();
        if (e.code() != 0)
            return e;
        return makeDirectory();
    }

    Error readDir(std::vector<IString>& list, bool fullPaths) override
    {
        list.clear();
        IString folder = withSeparator(mName, L'/');
        DIR* dir = ::opendir(mName.asUTF8());
        if (!dir)
            return Error();
        while (struct dirent* entry = ::readdir(dir)) {
            IString name(entry->d_name, awString::kUTF8, nullptr);
            // The entries "." and ".." are listed like the others, so code that walks a tree has
            // to skip them or it would never end.
            list.push_back(fullPaths ? awString::plus(folder, name) : name);
        }
        ::closedir(dir);
        return Error();
    }

    // Tries a plain rename first and falls back on the generic copy and delete. The fallback also
    // serves when rename fails, as it does between two file systems.
    Error moveTo(FileTransport& dest) override
    {
        FileStatus mine;
        Error e = query(mine);
        if (e.code() != 0)
            return e;
        FileStatus theirs;
        dest.query(theirs);
        if (!mine.exists)
            return File::getError(kNotFound);
        // A file and a directory cannot replace each other by rename, so a differing kind goes to
        // the generic path.
        bool sameKind = mine.isDirectory == theirs.isDirectory;
        if ((awString::equal(transportId(), dest.transportId()) && sameKind) || !theirs.exists) {
            if (::rename(mName.asUTF8(), dest.getFullName().asUTF8()) == 0)
                return Error();
        }
        return FileTransport::moveTo(dest);
    }

    Error deleteSelf() override
    {
        struct stat st;
        // lstat looks at the entry itself, so a link to a directory is unlinked and its target
        // stays.
        if (::lstat(mName.asUTF8(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (::rmdir(mName.asUTF8()) == 0)
                return Error();
            // POSIX lets rmdir report a directory with entries by either of these two values.
            return errno == EEXIST || errno == ENOTEMPTY ? File::getError(kNotEmpty) : File::getError(kIOProblem);
        }
        return ::unlink(mName.asUTF8()) == 0 ? Error() : File::getError(kIOProblem);
    }

    bool isDirectory() override
    {
        if (mDirectoryKnown)
            return mIsDirectory;
        IString path(mName);
        // A trailing slash makes stat fail on a regular file, so it is dropped first. The length
        // test leaves the root "/" whole.
        if (path.length() > 1 && path[path.length() - 1] == L'/')
            path.erase(path.length() - 1, 1);
        struct stat st;
        if (::stat(path.asUTF8(), &st) != 0)
            return false;
        // Only a successful stat is remembered. A name that does not exist yet is looked up again
        // next time, so a directory created later is noticed.
        mDirectoryKnown = true;
        mIsDirectory = S_ISDIR(st.st_mode);
        return mIsDirectory;
    }

    bool isLink() override
    {
        struct stat st;
        return ::lstat(mName.asUTF8(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    bool isOpen() const override { return mStream != nullptr; }
    IString getFullName() const override { return mName; }
    IString getNameTitle() const override
    {
        unsigned last = mName.rfind(L'/');
        // The slash is kept: "/a/b.txt" gives "/a/".
        return last == IString::npos ? IString() : mName.substr(0, last + 1);
    }
    IString getNameBase() const override
    {
        unsigned last = mName.rfind(L'/');
        // The part after the last slash: "/a/b.txt" gives "b.txt", and a name ending in a slash
        // gives an empty string.
        return last == IString::npos ? IString() : mName.substr(last + 1);
    }
    wchar_t getSeparator() const override { return L'/'; }
    IString transportId() const override { return IString(L"LocalFileTransport"); }

    // A missing file is not an error: the call succeeds and leaves the status as it came in, so
    // callers must look at exists and not only at the code.
    Error query(FileStatus& status) override
    {
        struct stat st;
        if (::stat(mName.asUTF8(), &st) != 0) {
            // Copied at once, before another library call can change errno.
            int err = errno;
            if (err == ENOENT)
                return Error();
            const char* text = std::strerror(err);
            return Error(kIOProblem, "%s", text && *text ? text : "unknown error");
        }
        status.setIsDirectory(S_ISDIR(st.st_mode));
        status.setIsFile(S_ISREG(st.st_mode));
        // Only regular files and directories count as existing, so a FIFO or a device is reported
        // as absent.
        status.setExists(status.isFile || status.isDirectory);
        status.setSize(std::int64_t(st.st_size));
        status.setLastModification(std::int64_t(st.st_mtime));
        // st_ctime is the time of the last status change, so a chmod or a rename can move it.
        status.setCreationDate(std::int64_t(st.st_ctime));
        status.setIsRemote(false);
        if (status.exists) {
            // access checks with the real user id, not the effective one, and follows links as
            // stat does.
            status.setIsReadable(::access(mName.asUTF8(), R_OK) == 0);
            status.setIsWritable(::access(mName.asUTF8(), W_OK) == 0);
        }
        return Error();
    }

    Error queryOwnerGroup(FileStatus& status) override
    {
        status.setOwner("Unknown");
        status.setGroup("Unknown");
        return Error();
    }

private:
    void closeStream()
    {
        if (mStream)
            std::fclose(mStream);
        // Cleared so that a repeated call does nothing, and because isOpen is answered from this
        // pointer.
        mStream = nullptr;
    }

    // Basename and suffix of the name (the suffix thus twice), or ASTMP and the process id.
    static IString seedFrom(const IString& name)
    {
        Filename f(name);
        IString seed = awString::plus(f.basename(), f.baseSuffix());
        // A name that yields no usable seed gets one from the process id: process 1234 uses
        // "ASTMP1234".
        if (seed.length() == 0 || awString::equal(seed, IString(L"."))) {
            seed = IString();
            seed.format("ASTMP%d", int(::getpid()));
        }
        return seed;
    }

    // Code that assigns a new name must also clear mDirectoryKnown.
    IString mName;
    std::FILE* mStream = nullptr;
    bool mDirectoryKnown = false;
    // Meaningful only while mDirectoryKnown is set.
    bool mIsDirectory = false;
};

class FileFactoryImpl : public FileFactory
{
public:
    FileFactoryImpl() { LocalFileTransportFactory::s_forceTransportLoad(); }

    File* getFile(const IString& name) override
    {
        FileTransport* t = getFileTransport(name);
        // The File is given the transport, and the caller owns the File.
        return t ? new File(t) : nullptr;
    }

    FileTransport* getFileTransport(const IString& name) override
    {
        // Registered factories are asked in order of registration and the first non-null answer
        // wins. The local one comes last and accepts whatever name is left, so unknown schemes end
        // up as local paths.
        for (FileTransportFactory* f : mFactories)
            if (FileTransport* t = f->create(name))
                return t;
        return mDefault.create(name);
    }

    void registerTransport(FileTransportFactory* factory) override
    {
        if (factory)
            mFactories.push_back(factory);
    }

private:
    std::vector<FileTransportFactory*> mFactories;
    LocalFileTransportFactory mDefault;
};

// Constructed at start-up and never run: registration is inert, and the factory is made on first use.
class FileFactoryInitializer : public awUtil::Initializer
{
public:
    FileFactoryInitializer() { addInit(); }
    Error initialize() override
    {
        FileFactory::getFileFactory();
        return Error();
    }
};

FileFactoryInitializer gsFileFactoryInitializer;

} // namespace

void FileStatus::reset()
{
    *this = FileStatus();
}

// ---- FileTransport: the generic operations ----

Error FileTransport::openTemp(int)
{
    // Default for transports without this operation. The code -1 lies outside the message table.
    return Error(-1, "This function is not implemented.");
}
Error FileTransport::makeTempDirectory()
{
    return Error(-1, "This function is not implemented.");
}
Error FileTransport::makeDirectoryAll()
{
    return Error(-1, "This function is not implemented.");
}

Error FileTransport::queryOwnerGroup(FileStatus& status)
{
    // The fields are filled even though the call reports an error, so a caller that ignores the
    // error still has text to show.
    status.setOwner("Unknown");
    status.setGroup("Unknown");
    return Error(-1, "This function still not supported.");
}

// Copies a file in blocks, or a directory entry by entry. Both sides must be closed beforehand,
// because the copy opens and closes them itself.
Error FileTransport::copyTo(FileTransport& dest)
{
    if (isOpen() || dest.isOpen())
        return File::getError(kIsOpen);
    // Refused because the destination is opened for writing before the source has been read.
    if (awString::equal(getFullName(), dest.getFullName()))
        return File::getError(kNoOverwrite);
    if (isDirectory()) {
        Error e = dest.makeDirectory();
        // An existing target directory is accepted, so the copy is merged into it.
        if (e.code() != 0 && e.code() != kExists)
            return e;
        return recreateDirStructure(dest, false);
    }
    if (dest.open(0x28).code() != 0)
        return File::getError(kIOProblem);
    Error first = open(0x06);
    if (first.code() != 0) {
        // The destination is already open at this point and has to be closed before leaving.
        dest.close();
        return first;
    }
    char buffer[4096];
    for (;;) {
        size_t got = 0;
        Error r = read(buffer, sizeof buffer, &got);
        // End of file does not break off here, because bytes can arrive together with it. A file
        // of 5000 bytes gives 4096 with no error, then 904 with the end-of-file code, and those
        // 904 must still be written.
        if (r.code() != 0 && r.code() != kEndOfFile) {
            first = r;
            break;
        }
        if (got > 0) {
            size_t put = 0;
            Error w = dest.write(buffer, got, &put);
            if (w.code() != 0) {
                first = w;
                break;
            }
        }
        if (r.code() == kEndOfFile)
            break;
    }
    // Both sides are closed before a result is chosen. An error from the transfer takes precedence
    // over one from closing, and the source's over the destination's.
    Error closeSource = close();
    Error closeDest = dest.close();
    if (first.code() != 0)
        return first;
    return closeSource.code() != 0 ? closeSource : closeDest;
}

Error FileTransport::moveTo(FileTransport& dest)
{
    if (isOpen())
        return File::getError(kIsOpen);
    if (awString::equal(getFullName(), dest.getFullName()))
        return File::getError(kNoOverwrite);
    Error e = copyTo(dest);
    // The source is deleted only after the copy reported success; otherwise it stays where it was.
    if (e.code() != 0)
        return e;
    return deleteSelf();
}

// Copies the entries of one directory into another that already exists. Subdirectories are handled
// by recursion, since File::copyTo on a directory comes back here.
Error FileTransport::recreateDirStructure(FileTransport& dest, bool move)
{
    if (!isDirectory() || !dest.isDirectory())
        return File::getError(kNotDirectory);
    std::vector<IString> entries;
    Error e = readDir(entries, false);
    if (e.code() != 0)
        return e;
    Error result;
    IString sourceBase = withSeparator(getFullName(), getSeparator());
    IString destBase = dest.getFullName();
    // A target name ending in the source's separator has it changed to the target's own, so that
    // withSeparator does not add a second one.
    if (getSeparator() != dest.getSeparator() && destBase.length() > 0 &&
        destBase[destBase.length() - 1] == getSeparator())
        destBase.replace(destBase.length() - 1, 1, dest.getSeparator());
    destBase = withSeparator(destBase, dest.getSeparator());
    for (const IString& entry : entries) {
        if (awString::equal(entry, IString(L".")) || awString::equal(entry, IString(L"..")))
            continue;
        // Each entry becomes a File of its own, so the factory picks a transport for its full
        // name.
        File source(awString::plus(sourceBase, entry));
        File target(awString::plus(destBase, entry));
        Error c = source.copyTo(target);
        if (c.code() == 0 && move)
            c = source.deleteSelf(File::kDeleteEntryOnly);
        // One failing entry does not stop the rest: the first error is kept and returned after the
        // loop.
        if (c.code() != 0 && result.code() == 0)
            result = c;
    }
    return result;
}

// Empties the directory first, because the final deleteSelf removes only an empty one.
Error FileTransport::recursiveDeleteSelf()
{
    IString base = withSeparator(getFullName(), getSeparator());
    std::vector<IString> entries;
    Error e = readDir(entries, false);
    if (e.code() != 0)
        return e;
    for (const IString& entry : entries) {
        if (awString::equal(entry, IString(L".")) || awString::equal(entry, IString(L"..")))
            continue;
        File(awString::plus(base, entry)).deleteSelf(0x80);
    }
    // Errors of single entries are not returned directly. For a local directory, an entry left
    // behind shows up here as the not-empty code.
    return deleteSelf();
}

FileTransport* LocalFileTransportFactory::create(const IString& name)
{
    // Only the prefix "file" before the first colon is treated as a scheme; another name with a
    // colon is taken whole as a path.
    unsigned colon = name.find(L':');
    if (colon != IString::npos && awString::equal(name.substr(0, colon), IString(L"file"))) {
        IString rest = name.substr(colon + 1);
        // Stripping and then prepending leaves one leading slash: "file:/tmp/a" is cut to "tmp/a"
        // and becomes "/tmp/a". A path given in this form is thus absolute.
        rest.strip(L'/');
        rest.prepend(L'/');
        return new LocalFileTransport(rest);
    }
    return new LocalFileTransport(name);
}

FileFactory* FileFactory::getFileFactory()
{
    // Built on the first call, and C++ guarantees that only one thread does it. This also makes it
    // usable from other static initialisers, whatever their order.
    static FileFactoryImpl sFactory;
    return &sFactory;
}

// ---- File ----

File::File(const IString& name) : mTransport(FileFactory::getFileFactory()->getFileTransport(name)) {}
// A null transport is allowed: the methods below check for it and answer with an error or a
// neutral value.
File::File(FileTransport* transport) : mTransport(transport) {}
File::~File() = default;

Error File::read(void* buf, size_t n, size_t* count)
{
    // The open state is not checked here; the local transport itself reports an I/O problem when
    // it has no stream.
    return mTransport ? mTransport->read(buf, n, count) : getError(kNotImplemented);
}
Error File::write(const void* buf, size_t n, size_t* count)
{
    return mTransport ? mTransport->write(buf, n, count) : getError(kNotImplemented);
}
Error File::open(int mode)
{
    if (!mTransport)
        return getError(kNotImplemented);
    // Opening twice is an error at this level, although the local transport would close the old
    // stream and go on.
    return isOpen() ? getError(kIsOpen) : mTransport->open(mode);
}
Error File::openTemp(int mode)
{
    if (!mTransport)
        return getError(kNotImplemented);
    return isOpen() ? getError(kIsOpen) : mTransport->openTemp(mode);
}
Error File::close()
{
    if (!mTransport)
        return getError(kNotImplemented);
    return isOpen() ? mTransport->close() : getError(kNotOpen);
}
Error File::readDir(std::vector<IString>& list, bool fullPaths)
{
    // Cleared before the checks, so a refused call does not leave old entries in the list.
    list.clear();
    if (!mTransport || !mTransport->isDirectory())
        return getError(kNotDirectory);
    return mTransport->readDir(list, fullPaths);
}
Error File::copyTo(File& dest)
{
    if (!mTransport || !dest.mTransport)
        return getError(kNotImplemented);
    // Only this side is checked here; the generic copy checks the destination as well.
    return isOpen() ? getError(kIsOpen) : mTransport->copyTo(*dest.mTransport);
}
Error File::moveTo(File& dest)
{
    if (!mTransport || !dest.mTransport)
        return getError(kNotImplemented);
    return isOpen() ? getError(kIsOpen) : mTransport->moveTo(*dest.mTransport);
}
Error File::deleteSelf(int flags)
{
    if (!mTransport)
        return getError(kNotImplemented);
    if (isOpen())
        return getError(kIsOpen);
    // A link is removed as an entry even when it points to a directory, so the tree behind it is
    // not emptied. The link test must come before isDirectory, which follows links.
    if ((flags & kDeleteEntryOnly) || mTransport->isLink() || !mTransport->isDirectory())
        return mTransport->deleteSelf();
    return mTransport->recursiveDeleteSelf();
}
Error File::makeDirectory()
{
    if (!mTransport)
        return getError(kNotImplemented);
    return isOpen() ? getError(kIsOpen) : mTransport->makeDirectory();
}
Error File::makeTempDirectory()
{
    if (!mTransport)
        return getError(kNotImplemented);
    return isOpen() ? getError(kIsOpen) : mTransport->makeTempDirectory();
}
Error File::makeDirectoryAll()
{
    if (!mTransport)
        return getError(kNotImplemented);
    return isOpen() ? getError(kIsOpen) : mTransport->makeDirectoryAll();
}
Error File::query(FileStatus& status, bool withOwnerGroup) const
{
    // Reset first, so that a failed query or a missing file leaves default values instead of those
    // of an earlier call.
    status.reset();
    if (!mTransport)
        return getError(kNotImplemented);
    Error e = mTransport->query(status);
    // Owner and group are asked for only after a successful query, and that second result then
    // becomes the answer.
    if (e.code() == 0 && withOwnerGroup)
        return mTransport->queryOwnerGroup(status);
    return e;
}
bool File::isOpen() const
{
    return mTransport && mTransport->isOpen();
}
bool File::isDirectory() const
{
    return mTransport && mTransport->isDirectory();
}
IString File::getFullName() const
{
    return mTransport ? mTransport->getFullName() : IString();
}
IString File::getNameTitle() const
{
    return mTransport ? mTransport->getNameTitle() : IString();
}
IString File::getNameBase() const
{
    return mTransport ? mTransport->getNameBase() : IString();
}
wchar_t File::getSeparator() const
{
    return mTransport ? mTransport->getSeparator() : L'/';
}
IString File::transportId() const
{
    return mTransport ? mTransport->transportId() : IString();
}

Error File::query(const IString& name, FileStatus& status)
{
    // The transport is needed for this one query only and is released on return.
    std::unique_ptr<FileTransport> t(FileFactory::getFileFactory()->getFileTransport(name));
    if (!t)
        return getError(kNotImplemented);
    status.reset();
    return t->query(status);
}

Error File::query(const Filename& name, FileStatus& status)
{
    return query(name.asIString(), status);
}

Error File::getError(int code)
{
    // Codes outside the table keep their number but share one text: 25 comes back as code 25 with
    // "Unknown error code".
    if (code < 0 || code >= 20)
        return Error(code, "%s", "Unknown error code");
    // The text is passed through "%s", so a percent sign in a message would not be read as a
    // format. Code 0 has an empty text and gives an Error without a message.
    return *ErrMsgs[code] ? Error(code, "%s", ErrMsgs[code]) : Error(code);
}

} // namespace awOS
