#pragma once
// The project state of a record stream and its record-word table. Private to the record stream and its field
// lists; the 32-bit and 64-bit forms differ only in the width of the words they hold.

#include <cassert>
#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozcharptrset.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldzlib.h"

namespace zudavi {

class ZozIO::InternalImpl
{
public:
    explicit InternalImpl(ZozStatus& status, ZozIO::BinaryType type);
    virtual ~InternalImpl();
    InternalImpl(const InternalImpl&) = delete;
    InternalImpl& operator=(const InternalImpl&) = delete;

    // The words of the record open at each depth, truncated to the word width on storing.
    virtual void SetThisField(int level, long long value) = 0;
    virtual void SetNextField(int level, long long value) = 0;
    virtual void SetValueCount(int level, long long value) = 0;
    virtual void SetValueSize(int level, long long value) = 0;
    virtual long long GetThisField(int level) const = 0;
    virtual long long GetNextField(int level) const = 0;
    virtual long long GetValueCount(int level) const = 0;
    virtual long long GetValueSize(int level) const = 0;
    virtual const void* GetThisFieldPtr(int level) const = 0;
    virtual const void* GetNextFieldPtr(int level) const = 0;
    virtual const void* GetValueCountPtr(int level) const = 0;
    virtual const void* GetValueSizePtr(int level) const = 0;
    virtual int GetThisFieldSizeOf() const = 0;
    virtual int GetNextFieldSizeOf() const = 0;
    virtual int GetValueCountSizeOf() const = 0;
    virtual int GetValueSizeSizeOf() const = 0;

    int WordSize() const { return GetNextFieldSizeOf(); }
    // False, with status 1, when a position or count cannot be held by a record word of this width.
    bool FitsWord(long long value);
    // Status 1 when the top file reports an error or a write came up short.
    void CheckWrite(bool complete);

    void BinaryCompleteLastField(long long position);
    void BinaryCloseFieldList();
    // Writing state back to the start of a section.
    void ResetWritingState();
    // Writing is allowed: the status is clear and the top file open.
    bool CanWrite() const;

    // The text form of records (zozioascii.cpp). Every write goes out literally.
    void ASCIIWriteIndent(int extra);
    static ZozString SetToValidFieldName(const char* name);
    void ASCIIWriteText(const char* text, size_t length);
    void ASCIIWriteRecordName(const char* name);
    // A scalar's text, with its "," separator after the first value and the wrap at the line width.
    void ASCIIWriteScalar(const char* text);
    void ASCIIWriteString(const char* value);
    void ASCIIWriteRawBlock(const void* data, int size);
    template <typename T> void ASCIIWriteArray(int n, const T* data, int s, int stride);

    // Media folders (zoziomedia.cpp); each one made becomes the extraction folder, with a trailing "/".
    bool CreateEmbeddedFolder(const ZozString& path, ZozString& folder);
    // The given path with ".zom"; false without a given path.
    bool CreateEmbeddedFolder(ZozString& folder);
    // projectUrl / the Adler-32 of the given path in lower case / the file name with ".zom".
    bool CreateUniqueEmbeddedFolder(const char* projectUrl, ZozString& folder);
    // The Adler-32 of the text in upper-case hexadecimal without leading zeros.
    static ZozString ComputeCRC32AsHex(const ZozString& text);

    ZozStatus* mStatus;
    ZozChainedFile* mRootFile = nullptr;
    ZozChainedFile* mTopFile = nullptr;
    // What GetInputLength measured for the open input; -1 until it is asked.
    long long mInputLength = -1;
    // The shared open the chain reads through, not owned; null when the chain's leaf is its own.
    ZozIOSharedOpen* mShared = nullptr;
    // Closes the chain's leaf, or hands a shared one back open.
    void CloseTopFile();
    ZozIOFieldList* mSectionRootList = nullptr;
    ZozIOFieldList* mCurrentList = nullptr;
    bool mMainListCached = false;
    ZozIOFieldList* mMainList = nullptr;

    // Record writer: 0 no record open for values, 1 a record begun, k + 1 after k values.
    int mFieldState = 0;
    int mDepth = 0;
    int mIndentDepth = 0;
    int mLineIndent = 0;
    int mLineLength = 0;

    ZozIO::BinaryType mBinaryType;
    int mLineWidth = 120;
    ZozArray<long long> mSectionPositions;
    ZozArray<int> mSectionVersions;
    int mCurrentSection = -1;
    int mCurrentSectionMode = 0;
    bool mEmbedded = false;
    bool mBinary = false;
    bool mSwap = false;
    bool mEncrypted = false;
    unsigned int mCacheSize = 8;
    bool mZoz7Support = false;
    bool mCompressArrays = false;
    int mCompressMinimumSize = 1024;
    int mCompressLevel = 3;
    // One deflater for every compressed array of the stream: its zlib state is reset between arrays, not made
    // anew for each.
    ZozIOFieldZlib mDeflater;
    int mTCDefinition;
    int mFileVersion = 7700;
    // The header's version word as stored; it may lie beyond the int range.
    uint32_t mHeaderVersion = 0;
    // The file's first record was a header extension.
    bool mExtensionFound = false;
    int mAccessMode = 0;
    ZozString mDataDirectory;
    ZozString mGivenPath;
    ZozString mFileName;
    ZozString mFullPath;
    ZozReader* mReader = nullptr;
    ZozWriter* mWriter = nullptr;
    ZozString mPathScratch;
    ZozString mExtractionFolder;
    const ZozXRefManager* mXRefManager = nullptr;
    ZozLocalTime mCreationTime;
    bool mPasswordProtected = false;
    ZozString mStoredPassword;
    ZozCharPtrSet mUsedEmbeddedNames{20};
    bool mHaveLoadedEmbeddedFile = false;
    bool mBeforeVersion6 = false;
    ZozEmbeddedFileCallback* mEmbeddedFileCallback = nullptr;
    unsigned char* mArrayScratch = nullptr;
};

template <typename Word> class ZozIOWordTable : public ZozIO::InternalImpl
{
public:
    static_assert(sizeof(Word) == 4 || sizeof(Word) == 8, "record words are 32 or 64 bits wide");

    ZozIOWordTable(ZozStatus& status, ZozIO::BinaryType type) : InternalImpl(status, type) {}

    void SetThisField(int level, long long value) override { At(level).mThis = Word(value); }
    void SetNextField(int level, long long value) override { At(level).mNext = Word(value); }
    void SetValueCount(int level, long long value) override { At(level).mCount = Word(value); }
    void SetValueSize(int level, long long value) override { At(level).mSize = Word(value); }
    long long GetThisField(int level) const override { return (long long)At(level).mThis; }
    long long GetNextField(int level) const override { return (long long)At(level).mNext; }
    long long GetValueCount(int level) const override { return (long long)At(level).mCount; }
    long long GetValueSize(int level) const override { return (long long)At(level).mSize; }
    const void* GetThisFieldPtr(int level) const override { return &At(level).mThis; }
    const void* GetNextFieldPtr(int level) const override { return &At(level).mNext; }
    const void* GetValueCountPtr(int level) const override { return &At(level).mCount; }
    const void* GetValueSizePtr(int level) const override { return &At(level).mSize; }
    int GetThisFieldSizeOf() const override { return sizeof(Word); }
    int GetNextFieldSizeOf() const override { return sizeof(Word); }
    int GetValueCountSizeOf() const override { return sizeof(Word); }
    int GetValueSizeSizeOf() const override { return sizeof(Word); }

private:
    // NextField, ValueCount and ValueSize follow each other as they follow each other in a record header.
    struct Entry
    {
        Word mThis;
        Word mNext;
        Word mCount;
        Word mSize;
    };
    Entry& At(int level)
    {
        assert(level >= 0 && level < ZozIO::kMaxDepth);
        return mTable[level];
    }
    const Entry& At(int level) const
    {
        assert(level >= 0 && level < ZozIO::kMaxDepth);
        return mTable[level];
    }

    Entry mTable[ZozIO::kMaxDepth] = {};
};

class ZozIO::InternalImpl32 : public ZozIOWordTable<uint32_t>
{
public:
    explicit InternalImpl32(ZozStatus& status) : ZozIOWordTable(status, ZozIO::eBinary32) {}
};

class ZozIO::InternalImpl64 : public ZozIOWordTable<int64_t>
{
public:
    explicit InternalImpl64(ZozStatus& status) : ZozIOWordTable(status, ZozIO::eBinary64) {}
};

} // namespace zudavi
