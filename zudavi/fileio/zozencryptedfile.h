#pragma once
// A chained layer that enciphers everything written through it and deciphers everything read, 16 bytes at a
// time with Twofish under a 128-bit key, each block on its own. Blocks are counted from the layer's start
// offset, and positions are those of the file below. This is obfuscation, not protection: the key block lies
// in clear in the same file.

#include <cstdint>

#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozchainedfile.h"

namespace zudavi {

class ZozEncryptedFile : public ZozChainedFile
{
public:
    static constexpr int kBlockSize = 16;

    // The key is 16 bytes.
    ZozEncryptedFile(const char* key, long long startOffset, ZozChainedFile* next, ZozFile::EMode mode, bool ownsNext);
    ~ZozEncryptedFile() override;

    bool Open(const char* path, ZozFile::EMode mode, bool binary, size_t cacheSize) override;
    bool Close() override;
    void Seek(long long offset, ZozFile::ESeekPos seekPos = ZozFile::eBegin) override;
    long long Tell() override;
    size_t Read(void* buffer, size_t size) override;
    char* ReadString(char* buffer, size_t bufferSize, bool stopAtFirstWhiteSpace = false) override;
    size_t Write(const void* data, size_t size) override;
    bool WriteFormat(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    bool Truncate(long long size) override;
    bool EndOfFile() override;
    // The size of the file below, which positions are counted in.
    long long GetSize() override;
    // Writes the held block out first, so that the block handed back is whole.
    void GetMemoryFileInfo(void** data, size_t& size) override;

    long long FindLastBlockIndex();
    long long GetNearestBlockIndex(long long position) const;
    long long GetOffsetInBlock(long long position) const;
    long long GetBlockBoundary(long long index) const;
    long long GetNearestBlockBoundary(long long position) const;
    bool ReadBlock(long long index, long long offset, long long length, char* destination);
    void WriteBlock(long long index, long long offset, long long length, const char* source);
    void FlushBlock(long long index);
    void FetchBlock(long long index);
    void Encrypt(const char* source, char* destination) const;
    void Decrypt(const char* source, char* destination) const;

    // Block transfers with the file below since construction, for tests of the read pattern.
    long long GetTransferCount() const { return mTransfers; }

private:
    enum { eNone = 0, eRead = 1, eWrite = 3 };
    // Positions the file below for a transfer of block index unless it already stands there.
    void PositionFor(long long index, int operation);
    bool TransferIn(long long index);
    bool TransferOut(long long index);

    int mLastOperation = eNone;
    long long mPosition;
    long long mPlainIndex = -1;
    long long mLastTransferIndex = -1;
    long long mLastBlockIndex = -1;
    unsigned char mPlain[kBlockSize] = {};
    unsigned char mCipher[kBlockSize] = {};
    // The Twofish key schedule, held opaque so that this header stays free of the cipher's.
    struct KeySchedule;
    ZozOwned<KeySchedule> mSchedule;
    long long mTransfers = 0;
};

} // namespace zudavi
