/*
 * Declares the status record, the stream and transport interfaces, and the owning handle through
 * which files and directories are reached. IOStream covers just reading and writing; FileTransport
 * extends it with what one named entry can do, and File holds one such transport while being an
 * IOStream itself. Transports are made by FileTransportFactory objects registered with the
 * FileFactory, and a File deletes the one it holds. A File can be without a transport, so
 * isValid() comes first for a new one.
 */
#pragma once
// Files reached through transports: a File forwards to the FileTransport the process-wide FileFactory picks by
// name; the only transport here is the local one over POSIX. Every operation answers an awUtil::Error whose
// codes are File::ErrMsgs' indexes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "components/aw/Base/Utility/error.h"
#include "components/aw/awOS/filename.h"
#include "components/aw/awString/cstring.h"
#include "components/aw/awString/istring.h"

namespace awOS {

// The flags start false and the numbers zero, so a fresh status describes an entry that does not
// exist. The setters store straight into the public fields and check nothing, so keeping the flags
// consistent with each other is up to the code that fills them.
class FileStatus
{
public:
    FileStatus() = default;
    void reset();

    void setExists(bool v) { exists = v; }
    void setIsReadable(bool v) { isReadable = v; }
    void setIsWritable(bool v) { isWritable = v; }
    void setIsDirectory(bool v) { isDirectory = v; }
    void setIsFile(bool v) { isFile = v; }
    void setIsRemote(bool v) { isRemote = v; }
    void setIsCheckedout(bool v) { isCheckedout = v; }
    void setSize(std::int64_t v) { size = v; }
    void setCreationDate(std::int64_t v) { creationDate = v; }
    void setLastModification(std::int64_t v) { lastModification = v; }
    void setOwner(const awString::CString& v) { owner = v; }
    void setGroup(const awString::CString& v) { group = v; }

    bool exists = false;
    bool isReadable = false;
    bool isWritable = false;
    bool isDirectory = false;
    bool isFile = false;
    bool isRemote = false;
    bool isCheckedout = false;
    std::int64_t size = 0;
    std::int64_t creationDate = 0;
    std::int64_t lastModification = 0;
    awString::CString owner;
    awString::CString group;
};

class IOStream
{
public:
    // Has to be virtual because File's unique_ptr deletes a concrete transport through a
    // FileTransport pointer.
    virtual ~IOStream() = default;
    virtual awUtil::Error read(void* buf, size_t n, size_t* count) = 0;
    virtual awUtil::Error write(const void* buf, size_t n, size_t* count) = 0;
};

// A new transport must supply the pure functions. The others, such as copyTo() and isLink(), have
// a base version and need overriding only where the transport differs from it.
class FileTransport : public IOStream
{
public:
    ~FileTransport() override = default;
    virtual awUtil::Error open(int mode) = 0;
    virtual awUtil::Error openTemp(int mode);
    virtual awUtil::Error close() = 0;
    virtual awUtil::Error makeDirectory() = 0;
    virtual awUtil::Error makeTempDirectory();
    virtual awUtil::Error makeDirectoryAll();
    virtual awUtil::Error readDir(std::vector<awString::IString>& list, bool fullPaths) = 0;
    virtual awUtil::Error copyTo(FileTransport& dest);
    virtual awUtil::Error moveTo(FileTransport& dest);
    virtual awUtil::Error deleteSelf() = 0;
    virtual bool isDirectory() = 0;
    virtual bool isOpen() const = 0;
    virtual awString::IString getFullName() const = 0;
    virtual awString::IString getNameTitle() const = 0;
    virtual awString::IString getNameBase() const = 0;
    virtual wchar_t getSeparator() const = 0;
    virtual awString::IString transportId() const = 0;
    virtual awUtil::Error query(FileStatus& status) = 0;
    virtual awUtil::Error queryOwnerGroup(FileStatus& status);
    // True for an entry that only points elsewhere (a symbolic link): deletion removes the entry itself and never
    // descends into what it points to.
    virtual bool isLink() { return false; }

    awUtil::Error recreateDirStructure(FileTransport& dest, bool move);
    // Not virtual, so transports cannot replace it. One whose store has links has to override
    // isLink() instead, since the base version answers false for each entry.
    awUtil::Error recursiveDeleteSelf();
};

class FileTransportFactory
{
public:
    virtual ~FileTransportFactory() = default;
    // A new transport for the name, or null.
    virtual FileTransport* create(const awString::IString& name) = 0;
};

class LocalFileTransportFactory : public FileTransportFactory
{
public:
    FileTransport* create(const awString::IString& name) override;
    static bool s_forceTransportLoad() { return true; }
};

class File;

class FileFactory
{
public:
    virtual ~FileFactory() = default;
    virtual File* getFile(const awString::IString& name) = 0;
    virtual FileTransport* getFileTransport(const awString::IString& name) = 0;
    virtual void registerTransport(FileTransportFactory* factory) = 0;
    static FileFactory* getFileFactory();
};

class File : public IOStream
{
public:
    // Indexed by code.
    static const char* const ErrMsgs[20];

    // Bits to be combined with |: reading and writing together is 0x04 | 0x08 = 0x0C.
    // kDeleteEntryOnly is for the flags of deleteSelf(), and its 0x40 overlaps none of the mode
    // bits.
    enum {
        kModeText = 0x01,
        kModeRead = 0x04,
        kModeWrite = 0x08,
        kModeAppend = 0x10,
        kDeleteEntryOnly = 0x40,
    };

    explicit File(const awString::IString& name);
    // Takes ownership, so the transport must come from plain new and have no other owner, or it
    // would be deleted twice.
    explicit File(FileTransport* transport);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Tells only that a transport is held; whether the entry exists is a matter for query().
    bool isValid() const { return mTransport != nullptr; }
    awUtil::Error read(void* buf, size_t n, size_t* count) override;
    awUtil::Error write(const void* buf, size_t n, size_t* count) override;
    awUtil::Error open(int mode);
    awUtil::Error openTemp(int mode);
    awUtil::Error close();
    awUtil::Error readDir(std::vector<awString::IString>& list, bool fullPaths);
    awUtil::Error copyTo(File& dest);
    awUtil::Error moveTo(File& dest);
    awUtil::Error deleteSelf(int flags);
    awUtil::Error makeDirectory();
    awUtil::Error makeTempDirectory();
    awUtil::Error makeDirectoryAll();
    awUtil::Error query(FileStatus& status, bool withOwnerGroup) const;
    bool isOpen() const;
    bool isDirectory() const;
    awString::IString getFullName() const;
    awString::IString getNameTitle() const;
    awString::IString getNameBase() const;
    wchar_t getSeparator() const;
    awString::IString transportId() const;
    // Lends the pointer: the File still deletes it, and it is null when isValid() is false.
    FileTransport* getTransport() { return mTransport.get(); }
    const FileTransport* getTransport() const { return mTransport.get(); }

    static awUtil::Error query(const awString::IString& name, FileStatus& status);
    static awUtil::Error query(const Filename& name, FileStatus& status);
    // Only codes 0 to 19 have an entry in ErrMsgs.
    static awUtil::Error getError(int code);

private:
    // Transports come from the factories (plain new), so the file deletes them the same way.
    std::unique_ptr<FileTransport> mTransport;
};

} // namespace awOS
