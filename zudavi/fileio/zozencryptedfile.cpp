/*
 * Puts a one-block cache between callers that read and write any number of bytes and a file below
 * that is handled in whole 16-byte blocks. Read and Write cut a request at block boundaries and
 * pass the pieces to ReadBlock and WriteBlock, which work on the deciphered block in mPlain.
 * Written bytes stay there until a write moves to another block, or until FlushBlock, Close or
 * GetMemoryFileInfo sends them out, so mPosition and the position of the file below often differ.
 * mLastBlockIndex tells which blocks the file has, and so whether one is read back or starts as
 * zeros.
 */
#include "zudavi/fileio/zozencryptedfile.h"

#include <nettle/twofish.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zudavi/base/zozalloc.h"

namespace zudavi {

struct ZozEncryptedFile::KeySchedule
{
    twofish_ctx mContext;
};

ZozEncryptedFile::ZozEncryptedFile(const char* key, long long startOffset, ZozChainedFile* next, ZozFile::EMode mode,
                                   bool ownsNext)
    : ZozChainedFile(startOffset, next, mode, ownsNext), mPosition(startOffset), mSchedule(ZozMakeOwned<KeySchedule>())
{
    unsigned char bytes[kBlockSize] = {};
    // Exactly 16 bytes are copied whatever they hold, so a key that is not null must be at least
    // that long.
    if (key)
        std::memcpy(bytes, key, kBlockSize);
    twofish128_set_key(&mSchedule->mContext, bytes);
    // A layer put on a file that is already open takes over its position and finds its last block;
    // in the other case Open sets both.
    if (next && mode != ZozFile::EMode(0) && next->IsOpen()) {
        mPosition = next->Tell();
        mLastBlockIndex = FindLastBlockIndex();
    }
}

ZozEncryptedFile::~ZozEncryptedFile()
{
    // The key schedule is wiped: the key is no secret, but nothing needs it once the layer goes.
    std::memset(&mSchedule->mContext, 0, sizeof mSchedule->mContext);
}

long long ZozEncryptedFile::FindLastBlockIndex()
{
    if (!mNext)
        return -1;
    long long here = mNext->Tell();
    mNext->Seek(0, ZozFile::eEnd);
    long long size = mNext->Tell();
    mNext->Seek(here, ZozFile::eBegin);
    // Without a byte past the start offset there is no block, and -1 puts every valid index beyond
    // the end.
    if (size <= mStartOffset)
        return -1;
    // The last byte decides, so a partial final block counts: with a start offset of 100, size 132
    // gives (132 - 1 - 100) / 16 = 1 and size 133 gives 2.
    return (size - 1 - mStartOffset) / kBlockSize;
}

// With a start offset of 100, position 121 lies in block 1 at offset 5, and that block starts at
// 116. Read and Write turn positions below the start offset away beforehand, because division
// rounds toward zero and position 95 would also land in block 0.
long long ZozEncryptedFile::GetNearestBlockIndex(long long position) const
{
    return (position - mStartOffset) / kBlockSize;
}

long long ZozEncryptedFile::GetOffsetInBlock(long long position) const
{
    return (position - mStartOffset) % kBlockSize;
}

long long ZozEncryptedFile::GetBlockBoundary(long long index) const
{
    return mStartOffset + kBlockSize * index;
}

long long ZozEncryptedFile::GetNearestBlockBoundary(long long position) const
{
    return GetBlockBoundary(GetNearestBlockIndex(position));
}

void ZozEncryptedFile::Encrypt(const char* source, char* destination) const
{
    twofish_encrypt(&mSchedule->mContext, kBlockSize, reinterpret_cast<uint8_t*>(destination),
                    reinterpret_cast<const uint8_t*>(source));
}

void ZozEncryptedFile::Decrypt(const char* source, char* destination) const
{
    twofish_decrypt(&mSchedule->mContext, kBlockSize, reinterpret_cast<uint8_t*>(destination),
                    reinterpret_cast<const uint8_t*>(source));
}

void ZozEncryptedFile::PositionFor(long long index, int operation)
{
    // The seek is saved only when the block just before went the same way: after reading block 4,
    // block 5 follows by itself. A change between reading and writing always seeks.
    if (mLastOperation == operation && mLastTransferIndex >= 0 && mLastTransferIndex == index - 1)
        return;
    mNext->Seek(GetBlockBoundary(index), ZozFile::eBegin);
}

bool ZozEncryptedFile::TransferIn(long long index)
{
    if (!mNext)
        return false;
    PositionFor(index, eRead);
    size_t read = mNext->Read(mCipher, kBlockSize);
    ++mTransfers;
    mLastTransferIndex = index;
    mLastOperation = eRead;
    // The last block of a file may be short. Its missing cipher bytes are taken as zeros, since
    // bytes left from the previous block would otherwise be deciphered along with it.
    if (read != size_t(kBlockSize))
        std::memset(mCipher + read, 0, size_t(kBlockSize) - read);
    Decrypt(reinterpret_cast<const char*>(mCipher), reinterpret_cast<char*>(mPlain));
    return read == size_t(kBlockSize);
}

bool ZozEncryptedFile::TransferOut(long long index)
{
    if (!mNext)
        return false;
    PositionFor(index, eWrite);
    Encrypt(reinterpret_cast<const char*>(mPlain), reinterpret_cast<char*>(mCipher));
    size_t written = mNext->Write(mCipher, kBlockSize);
    ++mTransfers;
    mLastTransferIndex = index;
    mLastOperation = eWrite;
    bool complete = written == size_t(kBlockSize) && mNext->GetLastError() == 0;
    // Only a complete write extends the known range, because ReadBlock and FetchBlock go by it to
    // decide what can be read back.
    if (complete && index > mLastBlockIndex)
        mLastBlockIndex = index;
    return complete;
}

void ZozEncryptedFile::FetchBlock(long long index)
{
    // A block past the end has nothing to read back, so the bytes the caller does not fill are
    // zeros. mPlainIndex is left to the caller; WriteBlock sets it right after.
    if (index > mLastBlockIndex) {
        std::memset(mPlain, 0, sizeof mPlain);
        return;
    }
    TransferIn(index);
}

void ZozEncryptedFile::FlushBlock(long long index)
{
    TransferOut(index);
}

bool ZozEncryptedFile::ReadBlock(long long index, long long offset, long long length, char* destination)
{
    if (index > mLastBlockIndex || index < 0)
        return false;
    if (index != mPlainIndex) {
        TransferIn(index);
        mPlainIndex = index;
    }
    // offset + length must stay within 16, which Read ensures by cutting its pieces at the block's
    // end.
    std::memcpy(destination, mPlain + offset, size_t(length));
    return true;
}

void ZozEncryptedFile::WriteBlock(long long index, long long offset, long long length, const char* source)
{
    if (index != mPlainIndex) {
        // The held block goes out before mPlain is reused, or its written bytes would be lost. A
        // piece of all 16 bytes skips the fetch, as it covers everything the block held.
        if (mPlainIndex >= 0)
            TransferOut(mPlainIndex);
        if (length < kBlockSize)
            FetchBlock(index);
        mPlainIndex = index;
    }
    std::memcpy(mPlain + offset, source, size_t(length));
}

size_t ZozEncryptedFile::Read(void* buffer, size_t size)
{
    if (!buffer || size == 0 || !mNext)
        return 0;
    char* out = static_cast<char*>(buffer);
    size_t copied = 0;
    while (copied < size) {
        if (mPosition < mStartOffset)
            break;
        long long index = GetNearestBlockIndex(mPosition);
        // The end is known only to the block, so a read can run to the end of the last block and
        // return its padding as data.
        if (index > mLastBlockIndex)
            break;
        long long offset = GetOffsetInBlock(mPosition);
        // For example, 20 bytes wanted at offset 10 of a block are taken as 6 and then 14.
        size_t piece = size_t(kBlockSize - offset);
        if (piece > size - copied)
            piece = size - copied;
        ReadBlock(index, offset, (long long)piece, out + copied);
        copied += piece;
        mPosition += (long long)piece;
    }
    return copied;
}

size_t ZozEncryptedFile::Write(const void* data, size_t size)
{
    if (!data || size == 0 || !mNext || mPosition < mStartOffset)
        return 0;
    const char* in = static_cast<const char*>(data);
    size_t done = 0;
    while (done < size) {
        long long index = GetNearestBlockIndex(mPosition);
        long long offset = GetOffsetInBlock(mPosition);
        size_t piece = size_t(kBlockSize - offset);
        if (piece > size - done)
            piece = size - done;
        WriteBlock(index, offset, (long long)piece, in + done);
        done += piece;
        mPosition += (long long)piece;
    }
    return size;
}

bool ZozEncryptedFile::WriteFormat(const char* format, ...)
{
    if (!IsOpen() || !format)
        return false;
    va_list args;
    va_start(args, format);
    // The lambda gets this layer back as a void pointer and sends the text through Write, so
    // formatted text is enciphered like the rest.
    bool written =
        ZozWriteFormattedV([](void* file, const char* text,
                              size_t size) { return static_cast<ZozEncryptedFile*>(file)->Write(text, size) == size; },
                           this, format, args);
    va_end(args);
    return written;
}

char* ZozEncryptedFile::ReadString(char* buffer, size_t bufferSize, bool)
{
    if (!buffer || bufferSize == 0)
        return nullptr;
    size_t stored = 0;
    // As with fgets, the newline is kept and one byte is reserved for the terminator. Unlike
    // fgets, a last line without a newline gives null, though its bytes stay in the buffer.
    while (stored + 1 < bufferSize) {
        char c;
        if (Read(&c, 1) != 1) {
            buffer[stored] = 0;
            return nullptr;
        }
        buffer[stored++] = c;
        if (c == '\n')
            break;
    }
    buffer[stored] = 0;
    return buffer;
}

bool ZozEncryptedFile::Open(const char* path, ZozFile::EMode mode, bool binary, size_t cacheSize)
{
    // The state of a former file is dropped first, so that its held block is not taken for one of
    // the new file.
    mPosition = mStartOffset;
    mPlainIndex = -1;
    mLastTransferIndex = -1;
    mLastOperation = eNone;
    // Partial blocks are read back while writing, so a writer opens for reading too.
    ZozFile::EMode chainMode = mode == ZozFile::eReadOnly ? ZozFile::eReadOnly : ZozFile::eCreateReadWrite;
    if (!ZozChainedFile::Open(path, chainMode, binary, cacheSize)) {
        mLastBlockIndex = -1;
        return false;
    }
    mLastBlockIndex = FindLastBlockIndex();
    if (mNext)
        mNext->Seek(mStartOffset, ZozFile::eBegin);
    return true;
}

bool ZozEncryptedFile::Close()
{
    // The held block must go out while the file below is still open.
    if (mMode == eModeWriting && mPlainIndex >= 0)
        TransferOut(mPlainIndex);
    mPlainIndex = -1;
    return ZozChainedFile::Close();
}

void ZozEncryptedFile::Seek(long long offset, ZozFile::ESeekPos seekPos)
{
    if (!mNext)
        return;
    // A sum past the positions a file can have moves nothing.
    if (seekPos == ZozFile::eEnd) {
        mNext->Seek(0, ZozFile::eEnd);
        if (!ZozOffsetSum(offset, mNext->Tell(), offset))
            return;
    } else if (seekPos == ZozFile::eCurrent) {
        if (!ZozOffsetSum(offset, mPosition, offset))
            return;
    }
    if (!IsOpen())
        return;
    // Clearing the error makes the check below speak of this seek alone; mPosition moves only when
    // it succeeded.
    mNext->ClearError();
    mNext->Seek(offset, ZozFile::eBegin);
    // The file below no longer stands behind the last block transferred, so the next transfer has
    // to seek.
    mLastTransferIndex = -1;
    if (mNext->GetLastError() == 0)
        mPosition = offset;
}

long long ZozEncryptedFile::Tell()
{
    if (!IsOpen() || !mNext)
        return 0;
    // The file below is asked only whether it has a position at all; it moves by whole blocks, so
    // the answer comes from mPosition.
    if (mNext->Tell() == -1)
        return -1;
    return mPosition;
}

bool ZozEncryptedFile::Truncate(long long)
{
    return false;
}

bool ZozEncryptedFile::EndOfFile()
{
    return false;
}

long long ZozEncryptedFile::GetSize()
{
    return mNext ? mNext->GetSize() : 0;
}

void ZozEncryptedFile::GetMemoryFileInfo(void** data, size_t& size)
{
    // A memory project is handed back before it is closed: its last block goes out first, or it would be lost.
    if (mMode == eModeWriting && mPlainIndex >= 0)
        TransferOut(mPlainIndex);
    if (mNext)
        mNext->GetMemoryFileInfo(data, size);
}

} // namespace zudavi
