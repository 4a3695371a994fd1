#pragma once
// A byte stream over one temporary file, made on Open in the system temporary folder and deleted by Flush.

#include <cstdio>

#include "zudavi/base/zozstream.h"
#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozTempFileStream : public ZozStream
{
public:
    static constexpr const char* sFilePrefix = "tolp";

    ZozTempFileStream() = default;
    ZozTempFileStream(const ZozTempFileStream&) = delete;
    ZozTempFileStream& operator=(const ZozTempFileStream&) = delete;
    // Closes the file; deleting it is the owner's call (Flush).
    ~ZozTempFileStream() override;

    // eOpen while a file is open, else eEmpty once one was deleted, else eClosed.
    EState GetState() override;
    // Makes a fresh file (mode 0600, exclusive) when none is open; whether one is open. The argument is ignored.
    bool Open(void* streamData) override;
    bool Close() override;
    // Closes and deletes the file.
    bool Flush() override;
    int Write(const void* data, int size) override;
    int Read(void* data, int size) const override;
    int GetReaderID() const override { return -1; }
    int GetWriterID() const override { return -1; }
    // Origins other than begin, current and end do nothing.
    void Seek(const long long& offset, const ZozFile::ESeekPos& seekPos) override;
    long GetPosition() const override;
    void SetPosition(long position) override;
    int GetError() const override { return 0; }
    void ClearError() override {}

    // Hands buffered bytes to the file system; the file stays open.
    void FlushBuffers();
    const ZozString& GetFilePath() const { return mPath; }

private:
    FILE* mFile = nullptr;
    bool mDeleted = false;
    ZozString mPath;
};

} // namespace zudavi
