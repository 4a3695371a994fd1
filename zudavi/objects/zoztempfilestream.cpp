/*
 * Reads and writes bytes through a C FILE on a temporary file. Open has to succeed first: with no
 * file open, reads and writes return 0 and positioning does nothing. Close leaves the file on disk
 * and its path in mPath, so a later Flush can still delete it.
 */
#include "zudavi/objects/zoztempfilestream.h"

#include "zudavi/base/zozfileutils.h"
#include "zudavi/base/zozpathutils.h"

namespace zudavi {

ZozTempFileStream::~ZozTempFileStream()
{
    Close();
}

ZozStream::EState ZozTempFileStream::GetState()
{
    if (mFile)
        return eOpen;
    return mDeleted ? eEmpty : eClosed;
}

bool ZozTempFileStream::Open(void*)
{
    if (!mFile) {
        ZozString folder = ZozGetSystemTempPath();
        // Created exclusively, so no file planted under a guessed name is ever written to.
        if (!folder.IsEmpty())
            mFile = ZozPathUtils::CreateTemporaryFile(folder, sFilePrefix, "wb+", mPath);
    }
    return mFile != nullptr;
}

bool ZozTempFileStream::Close()
{
    if (mFile) {
        std::fclose(mFile);
        mFile = nullptr;
    }
    return true;
}

bool ZozTempFileStream::Flush()
{
    // Closed before the deletion because some systems refuse to delete an open file.
    Close();
    if (!mPath.IsEmpty())
        ZozFileUtils::Delete(mPath);
    mPath.Clear();
    mDeleted = true;
    return true;
}

int ZozTempFileStream::Write(const void* data, int size)
{
    if (!mFile || !data || size <= 0)
        return 0;
    // Items of one byte make the result a byte count, smaller than size after a short write.
    return int(std::fwrite(data, 1, size_t(size), mFile));
}

int ZozTempFileStream::Read(void* data, int size) const
{
    if (!mFile || !data || size <= 0)
        return 0;
    return int(std::fread(data, 1, size_t(size), mFile));
}

void ZozTempFileStream::Seek(const long long& offset, const ZozFile::ESeekPos& seekPos)
{
    if (!mFile)
        return;
    switch (seekPos) {
    case ZozFile::eBegin:
    case ZozFile::eCurrent:
    case ZozFile::eEnd:
        // The enumerator's own value is passed as the origin, so the three must equal SEEK_SET,
        // SEEK_CUR and SEEK_END.
        fseeko(mFile, off_t(offset), int(seekPos));
        break;
    default:
        break;
    }
}

long ZozTempFileStream::GetPosition() const
{
    return mFile ? long(ftello(mFile)) : 0;
}

void ZozTempFileStream::SetPosition(long position)
{
    if (mFile)
        fseeko(mFile, off_t(position), SEEK_SET);
}

void ZozTempFileStream::FlushBuffers()
{
    if (mFile)
        std::fflush(mFile);
}

} // namespace zudavi
