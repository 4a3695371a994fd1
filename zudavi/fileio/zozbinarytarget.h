#pragma once
// Sinks for large byte values that a file carries in chunks ("BinaryData" records): a blob, or a file. The
// reader sizes the sink once, then appends each chunk.

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozblob.h"

namespace zudavi {

class ZozBinaryTarget
{
public:
    virtual ~ZozBinaryTarget() = default;
    // The total size, before any data; false refuses it.
    virtual bool Initialize(int size) = 0;
    virtual bool AppendData(const char* data, int size) = 0;
};

class ZozBinaryBlobTarget : public ZozBinaryTarget
{
public:
    // A negative size is refused; otherwise the blob becomes a new one of exactly that many bytes.
    bool Initialize(int size) override;
    // False when the bytes would pass the blob's end.
    bool AppendData(const char* data, int size) override;

    ZozBlob& GetBlob() { return mBlob; }

private:
    ZozBlob mBlob;
    int mPosition = 0;
};

// A file created afresh; neither the file nor, in the confined form, any folder on the way to it is reached
// through a link.
class ZozBinaryFileTarget : public ZozBinaryTarget
{
public:
    explicit ZozBinaryFileTarget(const char* path);
    // The relative name below folder: refused unless IsSafeRelativeName holds.
    ZozBinaryFileTarget(const char* folder, const char* relativeName);
    ~ZozBinaryFileTarget() override;
    ZozBinaryFileTarget(const ZozBinaryFileTarget&) = delete;
    ZozBinaryFileTarget& operator=(const ZozBinaryFileTarget&) = delete;

    // Creates the folders and the file (truncated); false when either fails or the name is refused.
    bool Initialize(int size) override;
    bool AppendData(const char* data, int size) override;
    void Close();
    // Deletes the file, only when this target created it.
    void RemoveCreatedFile();
    const ZozString& GetPath() const { return mPath; }

    // Relative, with no "..", no drive and no leading separator; "/" and "\" both separate.
    static bool IsSafeRelativeName(const char* name);

private:
    bool OpenConfined();
    bool OpenPlain();

    ZozString mPath;
    ZozString mFolder;
    ZozString mRelativeName;
    bool mConfined = false;
    int mDescriptor = -1;
    // The folder the confined file was created in, held open until the target closes, and the file's name there.
    int mFolderDescriptor = -1;
    ZozString mLeafName;
    bool mCreated = false;
};

} // namespace zudavi
