#pragma once
// The parsed records of one nesting level of a ZOZ file. Records are grouped by name into fields (names compared
// without regard to case, the first spelling kept, index order case-insensitive alphabetical), one instance per
// record in file order. A nested block is parsed only when a reader enters it. A binary level reads the bytes of
// all its records in one read and its nested levels parse straight from those bytes; a level left is kept by its
// parent, with its fields and instances, for the next block entered at that depth.

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/fileio/zozio.h"

namespace zudavi {

class ZozChainedFile;
class ZozIOArrayDeferral;
class ZozIOInflateBudget;

// The result of an array read: the elements stay valid until the next string, raw or array read on the same
// record. A failed read gives count 0 and a placeholder element, never null.
template <typename T> struct ZozIOFieldArray
{
    int mCount;
    T* mArray;
};

class ZozIOFieldList;

// Whether the length bytes at a and at b are the same; names of a level are short, and compare in a few loads.
// False only when a and b are ASCII letters of two different letters, which no case-blind compare takes for
// the same: names of one length mostly differ in their first or last letter, and this tells them apart without
// the call.
inline bool ZozIOMayFoldAlike(char a, char b)
{
    const unsigned foldedA = static_cast<unsigned char>(a) | 0x20u;
    const unsigned foldedB = static_cast<unsigned char>(b) | 0x20u;
    return a == b || foldedA - 'a' >= 26u || foldedB - 'a' >= 26u || foldedA == foldedB;
}

inline bool ZozIOSameBytes(const char* a, const char* b, size_t length)
{
    if (length > 16)
        return std::memcmp(a, b, length) == 0;
    if (length >= 8) {
        uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&a1, a + length - 8, 8);
        std::memcpy(&b1, b + length - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (length >= 4) {
        uint32_t a0, a1, b0, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + length - 4, 4);
        std::memcpy(&b1, b + length - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return length == 0 || (a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1]);
}

// The place of a field's name among 64, from its length and its first byte with the bit of case set: names equal
// without regard to case have one length and first bytes that agree but for that bit.
inline unsigned ZozIOFieldNameSlot(const char* name, size_t length)
{
    const size_t first = length ? static_cast<unsigned char>(name[0]) | 0x20u : 0u;
    return unsigned((length + 11 * first) & 63u);
}

// The bit of the name's place.
inline uint64_t ZozIOFieldNameBit(const char* name, size_t length)
{
    return uint64_t(1) << ZozIOFieldNameSlot(name, length);
}

// Doubles whose binary exponent lies below the second lowest (logb below -1021) read as 0; NaN and the infinities
// stay.
inline double ZozIOFlushD(double value)
{
    return value != 0.0 && std::fabs(value) < 0x1p-1021 ? 0.0 : value;
}

class ZozIOFieldInstance
{
public:
    struct FieldInfo
    {
        // The value tokens of a text level, held by the field list's token blocks: the first eight in place, the
        // rest in a heap array once there are more.
        const char* mAsciiInline[8] = {};
        ZozArray<const char*> mAsciiMore;
        int mAsciiCount = 0;
        // The record's property bytes, from the first value's type code; null on a text level.
        unsigned char* mBytes = nullptr;
        int mValueCount = 0;
        // Offsets of each value's first payload byte from mBytes; value 0 is always at 1 and is not stored.
        // Records of at most 8 values under 256 bytes keep values 1 to 7 inline, one byte each.
        union {
            uint32_t* mHeapOffsets;
            unsigned char mInlineOffsets[8];
        };
        bool mHeapOffsetsUsed = false;
        bool mOwnsBytes = false;
        int mByteSize = 0;
        // File position of the record's nested list; 0 when it has none.
        long long mExtensionPosition = 0;
        // The record's end offset, which its nested list must end before.
        long long mEndPosition = 0;
        // The last string, raw block or array handed out, and the bytes its block holds.
        unsigned char* mScratch = nullptr;
        size_t mScratchRoom = 0;
        // A small scratch block of an earlier record, kept by Reset for the next record's first scratch: pooled
        // instances serve one record after another, and most records' arrays are short.
        unsigned char* mSpareScratch = nullptr;
        size_t mSpareScratchRoom = 0;

        FieldInfo() : mHeapOffsets(nullptr) {}
    };

    ZozIOFieldInstance() noexcept;
    ~ZozIOFieldInstance();
    ZozIOFieldInstance(const ZozIOFieldInstance&) = delete;
    ZozIOFieldInstance& operator=(const ZozIOFieldInstance&) = delete;

    // Back to the state of a new instance, every block it holds freed.
    void Reset()
    {
        FieldInfo& info = mInfo;
        // Most records of a level read in memory hold no block of their own, and then the flags and the scratch
        // are clear already; ReleaseBlocks clears them otherwise. A record whose one block is a small scratch,
        // with no spare to free (the record took it), keeps the scratch as the spare here, as ReleaseBlocks would.
        if (info.mHeapOffsetsUsed || info.mOwnsBytes || info.mAsciiMore.GetArray()) {
            ReleaseBlocks();
        } else if (info.mScratch) {
            if (!info.mSpareScratch && info.mScratchRoom <= kKeptScratchRoom &&
                info.mScratchRoom > info.mSpareScratchRoom) {
                info.mSpareScratch = info.mScratch;
                info.mSpareScratchRoom = info.mScratchRoom;
                info.mScratch = nullptr;
                info.mScratchRoom = 0;
            } else {
                ReleaseBlocks();
            }
        }
        info.mAsciiCount = 0;
        info.mBytes = nullptr;
        info.mValueCount = 0;
        info.mHeapOffsets = nullptr;
        info.mByteSize = 0;
        info.mExtensionPosition = 0;
        info.mEndPosition = 0;
        mValueCursor = 0;
    }

    void SetExtensionPosition(long long position) { mInfo.mExtensionPosition = position; }
    long long GetExtensionPosition() const { return mInfo.mExtensionPosition; }
    void SetEndPosition(long long position) { mInfo.mEndPosition = position; }
    long long GetEndPosition() const { return mInfo.mEndPosition; }
    int GetValueCount() const;
    // Text levels only; ignored once the instance holds property bytes.
    // Keeps the token pointer, which must stay valid as long as the instance (text levels hand in tokens
    // stored in their own blocks).
    void AddValue(const char* token);
    // Walks the values once to record where each begins; false when a code is unknown or a value does not lie
    // wholly inside the bytes. The bytes are taken (and freed with the instance when owns is set) in any case.
    bool SetBufferValues(int count, int size, char* bytes, bool swap, bool owns);
    // SetBufferValues of bytes the instance does not own, for an instance as Reset leaves it: a level's parse
    // hands each record to a new instance, and has nothing to free first.
    bool SetFreshBufferValues(int count, int size, char* bytes, bool swap);

    // The offset of value k's first payload byte from the property bytes; k must be below the value count.
    int GetValueOffset(int k) const
    {
        assert(k >= 0 && k < mInfo.mValueCount);
        if (k == 0)
            return 1;
        return mInfo.mHeapOffsetsUsed ? int(mInfo.mHeapOffsets[k]) : int(mInfo.mInlineOffsets[k]);
    }
    const unsigned char* GetBytes() const { return mInfo.mBytes; }
    int GetByteSize() const { return mInfo.mByteSize; }
    const FieldInfo* GetInfo() const { return &mInfo; }

    // Value getters. An index outside the values gives the neutral result (0, the empty string, null, "S");
    // nothing is read past the record's property bytes. The binary forms take the file's swap flag.
    char GetValueType(int k) const;
    char GetValueCH(int k, bool swap) const;
    // The text up to its first zero; object names stored as name, 0, 1, class come back as class::name. With a
    // list, a binary text is copied into the list's text blocks and stays valid until the list is cleared;
    // without one it lives in the instance's scratch, until the next string, raw or array read on the record.
    const char* GetValueC(int k, bool swap, ZozIOFieldList* list = nullptr);
    // GetValueC of the count values from k on, into texts: the same texts with the same lifetimes, the record's
    // state read once for the row.
    void GetValuesC(int k, unsigned int count, bool swap, ZozIOFieldList* list, const char** texts);
    int GetValueI(int k, bool swap) const;
    unsigned int GetValueUI(int k, bool swap) const;
    long long GetValueLL(int k, bool swap) const;
    unsigned long long GetValueULL(int k, bool swap) const;
    short GetValueShort(int k, bool swap) const;
    unsigned short GetValueUShort(int k, bool swap) const;
    signed char GetValueByte(int k, bool swap) const;
    unsigned char GetValueUByte(int k, bool swap) const;
    // Numbers too small for the type's normal range read as 0.
    float GetValueF(int k, bool swap) const;
    double GetValueD(int k, bool swap) const;
    // GetValueD's answer for a value stored as a double, into value; false for any other value, which GetValueD
    // reads. Inline: rows of doubles read each value this way.
    bool GetStoredD(int k, bool swap, double* value) const
    {
        const unsigned char* p = Payload(k, 8);
        if (!p || p[-1] != 'D')
            return false;
        uint64_t word;
        std::memcpy(&word, p, 8);
        if (swap)
            word = __builtin_bswap64(word);
        double stored;
        std::memcpy(&stored, &word, 8);
        *value = ZozIOFlushD(stored);
        return true;
    }
    const void* GetValueR(int k, bool swap, int* size);

    ZozIOFieldArray<int> GetValueArrayI(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<unsigned int> GetValueArrayUI(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<long long> GetValueArrayLL(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<unsigned long long> GetValueArrayULL(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<short> GetValueArrayShort(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<unsigned short> GetValueArrayUShort(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<signed char> GetValueArraySBytes(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<unsigned char> GetValueArrayBytes(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<bool> GetValueArrayB(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<float> GetValueArrayF(int k, bool swap, ZozIOFieldList* list);
    ZozIOFieldArray<double> GetValueArrayD(int k, bool swap, ZozIOFieldList* list);
    template <typename T> ZozIOFieldArray<T> GetValueArray(int k, bool swap, ZozIOFieldList* list);
    // A text array: the token "*N" and the block its marker names, read on the list's file.
    template <typename T> ZozIOFieldArray<T> GetASCIIArrayValue(int k, ZozIOFieldList* list);

    // A compressed binary array of elements of elementSize bytes, inflated straight into the storage the target
    // gives once the count is known and checked against the stored bytes. -1 when value k is not such an array
    // (text levels, stored arrays, swapped files: the caller takes the decoded path), 0 when it is damaged or
    // the target refuses it, else the count.
    // With the list holding the record, the array counts against the load's inflation bound first. With a
    // deferral, a target that allows it (mDeferrable after Reserve) may have its values later: the deferral takes
    // the inflation and the count is answered at once.
    int GetValueArrayInto(int k, bool swap, int elementSize, ZozIOArrayTarget& target, ZozIOFieldList* list = nullptr,
                          ZozIOArrayDeferral* deferral = nullptr);

    // Inflates a stored stream of exactly expectedSize bytes into the scratch; null when the stream is damaged,
    // overruns or falls short, or does not use exactly length bytes, or when the list holding the record finds
    // expectedSize past the load's inflation bound.
    void* DecompressArray(const void* bytes, int length, int expectedSize, ZozIOFieldList* list = nullptr);

    // Count stored bytes made 0 or 1 (non-zero gives 1) in a new scratch, which is returned; the old scratch is
    // freed after the conversion, also when it was the source. Null for a count of 0 or less, or without memory.
    bool* ConvertStoredItemArray(bool* items, int count, bool);

    int mValueCursor = 0;

private:
    // Reset keeps a scratch block of at most this many bytes for the instance's next record.
    static constexpr size_t kKeptScratchRoom = 512;
    // Reset's part for the blocks the instance holds: each is freed, but a small scratch is kept as the spare.
    void ReleaseBlocks();
    // The payload of binary value k when width bytes of it lie inside the property bytes.
    const unsigned char* Payload(int k, int width) const
    {
        if (!mInfo.mBytes || k < 0 || k >= mInfo.mValueCount)
            return nullptr;
        const int offset = GetValueOffset(k);
        if ((long long)offset + width > mInfo.mByteSize)
            return nullptr;
        return mInfo.mBytes + offset;
    }
    const char* Token(int k) const;
    // Room for size characters and a zero after them: in the list's text blocks, or else in the scratch; null
    // when memory runs out.
    char* CopyRoom(size_t size, ZozIOFieldList* list);
    // GetValueC past its short-text path.
    const char* CopyText(int k, bool swap, ZozIOFieldList* list);
    // GetValueC for a binary text of length bytes whose first zero stands at zero.
    const char* CopyCutText(const unsigned char* text, size_t length, const unsigned char* zero, ZozIOFieldList* list);
    // Frees the old scratch and makes a new one of size bytes; null when memory runs out.
    unsigned char* NewScratch(size_t size);
    // Whether an array of bytes inflated bytes fits the inflation bound of the list's load (no list, no bound).
    static bool TakeInflation(ZozIOFieldList* list, long long bytes);

    // The state sits inside the instance, so an instance is one allocation.
    FieldInfo mInfo;
};

class ZozIOField
{
public:
    ZozIOField();
    ~ZozIOField();
    ZozIOField(const ZozIOField&) = delete;
    ZozIOField& operator=(const ZozIOField&) = delete;

    // The field's name, as first spelt in the level.
    const char* GetName() const { return mName ? mName : ""; }
    // Whether the name is this field's, compared without case as strcasecmp compares. The text need not end with
    // a zero; one that holds a zero in its length bytes is never the field's, whose name holds none. Names that
    // differ in length never compare equal, so most names that are not the field's are told by their length alone.
    bool NameIs(const char* name, size_t length) const
    {
        return length == mNameLength &&
               (ZozIOSameBytes(mName, name, length) ||
                (ZozIOMayFoldAlike(mName[0], name[0]) && ZozIOMayFoldAlike(mName[length - 1], name[length - 1]) &&
                 strncasecmp(mName, name, length) == 0));
    }
    // The index of the new instance, which becomes the current one; negative when it cannot be added. The
    // instance stays its owner's (the level's pool).
    int AddInstance(ZozIOFieldInstance* instance)
    {
        if (!instance)
            return -1;
        const int index = mInstances.Add(instance);
        if (index >= 0)
            mCurrent = index;
        return index;
    }
    int GetInstanceCount() const { return mInstances.GetCount(); }
    ZozIOFieldInstance* GetInstance(int index) const;
    void SetCurrent(int index) { mCurrent = index; }
    ZozIOFieldInstance* GetCurrent() const
    {
        return mCurrent >= 0 && mCurrent < mInstances.GetCount() ? mInstances[mCurrent] : nullptr;
    }
    void SetReadCurrent(int index) { mReadCurrent = index; }
    void IncReadCurrent() { ++mReadCurrent; }
    ZozIOFieldInstance* GetReadCurrent() const
    {
        return mReadCurrent >= 0 && mReadCurrent < mInstances.GetCount() ? mInstances[mReadCurrent] : nullptr;
    }
    int GetReadCurrentIndex() const { return mReadCurrent; }
    void ResetPosition();
    // What the blocks of the field's records hold, told by its name: never 0.
    uint64_t GetBlockKind() const { return mBlockKind; }

private:
    friend class ZozIOFieldList;
    // Empties the field for another level under the name, its memory kept; false when the name finds no room.
    bool Begin(const char* name, size_t length);
    // Empties the field for another level under the name it holds.
    void Restart()
    {
        mInstances.RemoveAll();
        mCurrent = -1;
        mReadCurrent = 0;
    }

    ZozArray<ZozIOFieldInstance*> mInstances;
    int mCurrent = -1;
    int mReadCurrent = 0;
    char* mName = nullptr;
    size_t mNameLength = 0;
    size_t mNameRoom = 0;
    uint64_t mNameBit = 0;
    uint64_t mBlockKind = 1;
    // Position in the level's index order, and in the order the level made its fields.
    int mIndex = -1;
    int mMade = -1;
};

class ZozIOFieldList
{
public:
    // Levels whose records span more bytes than this (and that lie in no outer level read into memory) read
    // each record's properties from the file into a block of its own.
    static constexpr long long kMaxSharedBuffer = 262143999;
    static constexpr int kAsciiBufferSize = 10240;
    // Text levels pass over pieces of nested blocks that an outer level read before (on by default); off, every
    // piece is read as it comes. Both read alike.
    static inline bool sPassOverKnownPieces = true;

    // A binary level given a buffer holds it without owning it: the caller keeps and frees it, and a parse that
    // needs a block of its own allocates one beside it. A text level ignores the buffer.
    ZozIOFieldList(ZozChainedFile* file, long long position, bool binary, bool swap, ZozIO::BinaryType type,
                   char* buffer = nullptr);
    ~ZozIOFieldList();
    ZozIOFieldList(const ZozIOFieldList&) = delete;
    ZozIOFieldList& operator=(const ZozIOFieldList&) = delete;

    // False on a damaged level; the records added before the damage stay. Never raises.
    bool Parse();

    int GetFieldCount() const { return mFields.GetCount(); }
    ZozIOField* GetField(int index) { return index >= 0 && index < mFields.GetCount() ? mFields[index] : nullptr; }
    const char* GetFieldName(int index);
    ZozIOField* FindField(const char* name, int* index = nullptr)
    {
        if (name) {
            const size_t length = std::strlen(name);
            if (MayHoldField(name, length))
                return FindField(name, length, index);
        }
        if (index)
            *index = -1;
        return nullptr;
    }
    // The same with the name's length, which must be strlen(name).
    ZozIOField* FindField(const char* name, size_t length, int* index)
    {
        // Told here, so that a caller that asked MayHoldField before does not ask again.
        const unsigned slot = ZozIOFieldNameSlot(name, length);
        if (mNameBits & uint64_t(1) << slot) {
            // The field made last at the name's place answers most names without the call, once the fields are
            // settled; a field made there before another took the place is searched.
            ZozIOField* field = mSlotFields[slot];
            if (field && !mFieldsDeferred && field->NameIs(name, length)) {
                mLastFound = field;
                if (index)
                    *index = field->mIndex;
                return field;
            }
            return FindHeldField(name, length, index);
        }
        if (index)
            *index = -1;
        return nullptr;
    }
    // False when the level surely holds no field of the name (length strlen(name)); true when it may.
    bool MayHoldField(const char* name, size_t length) const
    {
        return (mNameBits & ZozIOFieldNameBit(name, length)) != 0;
    }
    ZozIOField* AddField(const char* name);
    void SetCurrentField(int index) { mCurrentField = index; }
    ZozIOField* GetCurrentField() { return GetField(mCurrentField); }
    int GetCurrentFieldIndex() const { return mCurrentField; }
    void ResetPosition();

    // A binary child of a level read into memory parses from the level's bytes, not from the file. A kind other
    // than 0 tells what the block holds (ZozIOField::GetBlockKind of its record): the kept child level remembers
    // the fields of the last few kinds it parsed, so that sibling blocks of kinds that take turns replay the
    // fields of the last block of their own kind. Kind 0 replays the last block's, whatever it held.
    ZozIOFieldList* CreateChildFieldList(long long position, uint64_t kind = 0);
    // The child level is cleared and kept for the next child; the destructor frees it.
    void DeleteChildFieldList()
    {
        if (mChild)
            DeleteChild();
    }
    ZozIOFieldList* GetChildFieldList() const { return mChild; }
    void SetParentFieldList(ZozIOFieldList* parent) { mParent = parent; }
    ZozIOFieldList* GetParentFieldList() const { return mParent; }

    // When the level's first record has the given name (compared with case) and a nested list, the level moves
    // onto that nested list and position receives where the records after it begin.
    bool SetPositionToFirstBlock(const char* name, long long& position);

    long long GetPosition() const { return mPosition; }
    bool IsBinary() const { return mBinary; }
    bool IsSwap() const { return mSwap; }
    ZozIO::BinaryType GetBinaryType() const { return mBinaryType; }
    long long GetCapacity() const { return mCapacity; }
    // The file's bytes a binary level read in memory may read, and a way to shorten them (no effect past their
    // end).
    long long GetWindowSize() const { return mWindowSize; }
    // The bytes a binary level reads in memory (its own or an outer level's); null when it reads from the file.
    const unsigned char* GetWindow() const { return mWindow; }
    // Asks for every line of the instance's own memory.
    static void AskForInstance(const ZozIOFieldInstance* instance)
    {
        const char* at = reinterpret_cast<const char*>(instance);
        for (size_t offset = 0; offset < sizeof(ZozIOFieldInstance); offset += 64)
            __builtin_prefetch(at + offset);
    }
    // Asks the memory for the first bytes of the instance's nested block, which a reader that enters blocks one
    // after another enters later: their records then parse without waiting for each line. Only a hint: nothing
    // is read, and a level not read in memory, or an instance without a block, asks for nothing.
    void AskForBlock(const ZozIOFieldInstance& instance) const
    {
        if (!mWindow)
            return;
        // The record's own values come first: a reader takes them before it enters the block.
        if (const unsigned char* bytes = instance.GetBytes())
            __builtin_prefetch(bytes);
        if (instance.GetExtensionPosition() > 0)
            AskForBytes(instance.GetExtensionPosition(), instance.GetEndPosition());
    }
    void LimitWindow(long long size)
    {
        if (size >= 0 && size < mWindowSize)
            mWindowSize = size;
    }
    // A nested level lies inside its record: every end offset of the level must lie before the limit (0: none).
    // Without it, records of one level could reach into the next record's block and a walk over the blocks
    // would visit the same levels over and over.
    void SetLimit(long long limit) { mLimit = limit; }
    long long GetLimit() const { return mLimit; }
    // Binary levels: where the null record that ends the level stands, once parsed.
    long long GetLevelEnd() const { return mLevelEnd; }
    ZozChainedFile* GetFile() const { return mFile; }
    // The length of the file being read, measured once for the whole tree of levels: the buffered layer of a
    // project opened by path reports no size, and finding its end drops the layer's buffer.
    long long GetReadFileLength();
    // The bound on what the load's compressed arrays inflate to, kept by the outermost level; null: none.
    void SetInflateBudget(ZozIOInflateBudget* budget) { mInflateBudget = budget; }
    ZozIOInflateBudget* GetInflateBudget() const
    {
        const ZozIOFieldList* root = this;
        while (root->mParent)
            root = root->mParent;
        return root->mInflateBudget;
    }

    char* GetBuffer() const { return mBuffer; }
    // Room for length characters and a zero after them in the level's text blocks, valid until the fields are
    // cleared; null when memory runs out.
    char* ReserveText(size_t length)
    {
        char* target = ReserveTextInBlock(length);
        return target ? target : ReserveToken(length);
    }
    // ReserveText in the room left in the current block; null, with nothing allocated, when it has too little.
    char* ReserveTextInBlock(size_t length)
    {
        if (mTokenBlocks.GetCount() == 0 || mTokenBlockSize - mTokenBlockUsed < length + 1)
            return nullptr;
        char* target = mTokenBlocks[mTokenBlocks.GetCount() - 1] + mTokenBlockUsed;
        target[length] = 0;
        mTokenBlockUsed += length + 1;
        return target;
    }

    // Text levels (zozioasciiread.cpp). A fill takes in the level's next text, nested blocks replaced by
    // " <position>@" markers; ParseLine scans one token at the read position and answers the characters before
    // its delimiter; PeakFieldName answers the colon that ends a name with blanks after index, or -1.
    void FillBuffer();
    int ParseLine(const char* text, int* valueStart, int* valueEnd, char* delimiter, bool* emptyQuoted);
    int PeakFieldName(const char* text, int index) const;
    // The n elements of a text array block into out: the block must hold one record of exactly n values.
    template <typename T> bool AsciiReadArray(T* out, int n);

private:
    // AskForBlock's asking for the window's bytes from position begin to end.
    void AskForBytes(long long begin, long long end) const;
    // DeleteChildFieldList when there is a child.
    void DeleteChild();
    bool BinaryParse(int wordSize);
    // The level's records from its bytes in memory; with endKnown, mLevelEnd already holds where the null
    // record stands.
    bool WindowParse(int wordSize, bool endKnown);
    template <int kWordSize, bool kEndKnown> bool WindowParseWords();
    // The level's state as a new list over position has it, the memory of its pools kept.
    void Restart(long long position);
    // The record name's length bytes at name, which hold no zero and end with one.
    ZozIOField* AddField(const char* name, size_t length);
    // A new record of the field; made tells that the field was made for it, and is taken back should the record
    // find no room.
    ZozIOField* AddRecord(ZozIOField* field, bool made) { return AddRecordInstance(field, made) ? field : nullptr; }
    // AddRecord answering the record's instance, the field's current one, or null.
    ZozIOFieldInstance* AddRecordInstance(ZozIOField* field, bool made)
    {
        ZozIOFieldInstance* instance = NewInstance();
        if (!instance || field->AddInstance(instance) < 0) {
            RefuseRecord(field, made);
            return nullptr;
        }
        mLastAdded = field;
        return instance;
    }
    // A new record of the replayed field, made again under the name it holds already: the stored bytes need no
    // copy to end with a zero. Answers the record's instance, or null.
    ZozIOFieldInstance* AddReplayedRecord(ZozIOField* replayed, const char* name, size_t length)
    {
        ZozIOField* field = mFieldsDeferred ? TakeReplayed(replayed) : NewField(name, length, replayed);
        return field ? AddRecordInstance(field, true) : nullptr;
    }
    // AddRecord's failure: null.
    ZozIOField* RefuseRecord(ZozIOField* field, bool made);
    ZozIOFieldInstance* NewInstance()
    {
        if (mInstancesUsed < mInstancePool.GetCount())
            return mInstancePool[mInstancesUsed++];
        return MakeInstance();
    }
    // NewInstance once the pool is used up.
    ZozIOFieldInstance* MakeInstance();
    // Makes the field of the name, absent from the level; replayed is ReplayedField's answer for it. With a
    // replayed field the name is not read, and need not end with a zero.
    ZozIOField* NewField(const char* name, size_t length, ZozIOField* replayed);
    // FindField for a name MayHoldField lets by.
    ZozIOField* FindHeldField(const char* name, size_t length, int* index);
    // The binary search of the index order.
    ZozIOField* SearchIndex(const char* name) const;
    // Takes back the field NewField made last.
    void DropLastField(ZozIOField* field);
    bool AsciiParse();
    // What one piece of a level's text did: its text is taken (or it held none to take), it was blank or a
    // comment, it closed the level, or (read in place) it opens a block and must be handed in again as a copy.
    enum EAsciiLine { eAsciiLineTaken, eAsciiLineBlank, eAsciiLineLevelEnd, eAsciiLineNeedsCopy };
    // One piece as FillBuffer takes it; inPlace when it was read at the end of the level's text.
    EAsciiLine AsciiTakeLine(const char* line, size_t length, long long position, bool inPlace);
    // Room for needed bytes of text in the buffer.
    void EnsureTextRoom(long long needed);

    // What a piece of text read inside a nested block did, wherever its depth stood, so long as the depth stayed
    // above 0 all through it. A level reads the text of every block it holds to find where the block ends, and
    // each level below reads the same text again: the outermost level keeps what each such piece did, by the
    // position it starts at, and the levels below it pass over a known piece without reading it.
    struct AsciiPiece
    {
        long long mAt;
        long long mNext;
        // The lowest depth reached and the depth at the end, both from the depth the piece started at.
        int mLowest;
        int mDelta;
        bool mBlank;
        bool mOpenQuote;
        bool mEnded;
    };
    struct AsciiPieces
    {
        ZozArray<AsciiPiece> mPieces;
        // Open addressing by position over indexes into mPieces; -1 marks a free slot.
        ZozArray<int> mSlots;
    };
    // The outermost level's pieces; null when there is no memory for them (the text is then read as it comes).
    AsciiPieces* GetAsciiPieces();
    // Passes over the pieces known from the file's position on while the depth stays above 0, and seeks past
    // them; goOn takes in any blank piece passed.
    void AsciiSkipKnownPieces(AsciiPieces& pieces, bool& goOn);
    static int AsciiFindPiece(const AsciiPieces& pieces, long long at, int hint);
    static void AsciiKeepPiece(AsciiPieces& pieces, const AsciiPiece& piece);
    bool AsciiSetPositionToFirstBlock(const char* name);
    bool AsciiAppend(const char* text, size_t length);
    // Calls visit(delimiter, token, tokenLength, emptyQuoted) for each token of the level until it answers false.
    template <typename Visit> void AsciiScan(Visit&& visit);
    bool BinarySetPositionToFirstBlock(int wordSize, const char* name, long long& position);
    // One record word of the given width, in the file's byte order.
    bool ReadWord(int wordSize, long long& word);
    void Clear();
    // A copy of the token in the level's token blocks, valid until the fields are cleared: a level's tokens are
    // stored in a few large blocks instead of one allocation each.
    const char* StoreToken(const char* token, size_t length);
    char* ReserveToken(size_t length);

    int mCurrentField = 0;
    // The fields in index order; the pools hold every field and instance the level has made, the first
    // mFieldsUsed and mInstancesUsed of them in use.
    ZozArray<ZozIOField*> mFields;
    // The index order of the last parse, which a clear moves here: the order of the first GetCount() fields of
    // the pool. While a parse makes those fields again, in the same order, mFields waits (empty) and is brought
    // in step when the parse ends or stops replaying; a level that made all of them again takes this order
    // back whole, and nothing is inserted.
    ZozArray<ZozIOField*> mLastOrder;
    bool mFieldsDeferred = false;
    void SettleFields()
    {
        if (mFieldsDeferred)
            RebuildFields();
    }
    void RebuildFields();
    // The replayed field made again while the index order waits, as NewField makes it then; null when the order
    // finds no room.
    ZozIOField* TakeReplayed(ZozIOField* field)
    {
        // The index order waits for the parse's end; the room it will take is made now, while a failure can
        // still fail the parse.
        if (!mFields.Reserve(mFieldsUsed + 1))
            return nullptr;
        // The field keeps the name it holds, and only its records go.
        field->Restart();
        field->mMade = mFieldsUsed++;
        TakeSlot(field);
        return field;
    }
    ZozArray<ZozIOField*> mFieldPool;
    // The fields of other kinds of blocks than the last one's, with what their last parse made (mFieldPool,
    // mMadeAt and mLastOrder as they stood after it); the one used longest ago makes room for a new kind.
    struct KindFields
    {
        uint64_t mKind = 0;
        unsigned mUsed = 0;
        ZozArray<ZozIOField*> mPool;
        ZozArray<int> mMadeAt;
        ZozArray<ZozIOField*> mLastOrder;
    };
    static constexpr int kKeptKinds = 7;
    KindFields mKinds[kKeptKinds];
    // Kinds met once and not kept: a kind gets fields of its own only when it comes again, and until then
    // takes over the fields in use, as a level of one kind does.
    static constexpr int kSeenKinds = 8;
    uint64_t mSeenKinds[kSeenKinds] = {};
    int mSeenNext = 0;
    // The kind of the fields in use; 0 until a kind is asked for.
    uint64_t mKind = 0;
    unsigned mKindClock = 0;
    // Kinds are kept apart only once the level has gone from one kind to another this many times: a small file
    // enters few blocks of each kind, and fields of their own would cost more than they save.
    static constexpr unsigned kKindsAfterChanges = 32;
    unsigned mKindChanges = 0;
    // Brings in the fields of the kind, for a level cleared and not yet parsed.
    void SelectKind(uint64_t kind);
    ZozArray<ZozIOFieldInstance*> mInstancePool;
    // How far ahead a walk over the pooled instances asks for the next ones' memory.
    static constexpr int kInstancesAhead = 8;
    // The blocks the pooled instances live in, several to a block: a level of many records makes its instances
    // in a few allocations, which also keeps neighbouring records' instances on neighbouring lines.
    ZozArray<void*> mInstanceBlocks;
    ZozIOFieldInstance* mInstanceBlockNext = nullptr;
    int mInstanceBlockRoom = 0;
    int mInstanceBlockSize = 0;
    int mFieldsUsed = 0;
    int mInstancesUsed = 0;
    // Where each field of the last parse went among the fields when it was made, by the order of making. Sibling
    // blocks mostly make the same fields in the same order: while a parse makes the fields the last one made, by
    // the same spelling and in the same order, each new one is known to be absent and goes where it went then.
    ZozArray<int> mMadeAt;
    bool mReplaying = false;
    // The next field to make, when it is the one the last parse made at this point under this name.
    ZozIOField* ReplayedField(const char* name, size_t length) const
    {
        if (!mReplaying || mFieldsUsed >= mMadeAt.GetCount() || mFieldsUsed >= mFieldPool.GetCount())
            return nullptr;
        ZozIOField* field = mFieldPool[mFieldsUsed];
        return field->mNameLength == length && ZozIOSameBytes(field->mName, name, length) ? field : nullptr;
    }
    // Records of one name come in runs, and readers ask for fields in record order.
    ZozIOField* mLastAdded = nullptr;
    ZozIOField* mLastFound = nullptr;
    // A bit for each field's name, from its length and its first byte with the bit of case set: names equal
    // without regard to case have one length and first bytes that agree but for that bit, so a name whose bit is
    // clear names no field, and readers ask for many absent records. The names of a level often share a length
    // and mostly differ in their first letter.
    uint64_t mNameBits = 0;
    // The field made last at each place of a name. Where the place's bit is set it is one of the fields in use,
    // or none when the level took it back; elsewhere it may be a field of an earlier parse.
    ZozIOField* mSlotFields[64] = {};
    // A field made: its name's bit is set and it takes its place.
    void TakeSlot(ZozIOField* field)
    {
        mNameBits |= field->mNameBit;
        mSlotFields[__builtin_ctzll(field->mNameBit)] = field;
    }
    ZozChainedFile* mFile;
    long long mPosition;
    bool mBinary;
    bool mSwap;
    ZozIO::BinaryType mBinaryType;
    char* mBuffer = nullptr;
    // False while mBuffer is the caller's block handed to the constructor.
    bool mOwnsBuffer = true;
    long long mCapacity = 0;
    // Binary levels read in memory: the file's bytes from mWindowStart the level may read, its own or an outer
    // level's; null when the level reads its records from the file.
    const unsigned char* mWindow = nullptr;
    long long mWindowStart = 0;
    long long mWindowSize = 0;
    long long mLimit = 0;
    long long mLevelEnd = 0;
    ZozIOFieldList* mChild = nullptr;
    ZozIOFieldList* mParent = nullptr;
    // The last child left, kept for the next one.
    ZozOwned<ZozIOFieldList> mSpare;
    // Text levels: bytes of text in the buffer, and whether the level's closing brace was met.
    long long mTextLength = 0;
    bool mLevelEnded = false;
    // The text's end came inside a nested block or a quoted text that the last piece left open.
    bool mTextCut = false;
    bool mLastLineOpenQuote = false;
    bool mLastLineEnded = true;
    // Kept by the outermost level; negative until measured.
    long long mReadFileLength = -1;
    ZozIOInflateBudget* mInflateBudget = nullptr;
    ZozArray<char*> mTokenBlocks;
    size_t mTokenBlockUsed = 0;
    size_t mTokenBlockSize = 0;
    // The first ordinary block, which a clear keeps for the next level; null when there is none.
    char* mKeptTokenBlock = nullptr;
    size_t mKeptTokenBlockSize = 0;
    long long mReadPosition = 0;
    // Brace depth inside the level's text; carried from one fill to the next.
    int mTextDepth = 0;
    // The lowest depth the piece being taken reached.
    int mTextLowest = 0;
    ZozOwned<AsciiPieces> mAsciiPieces;
    // The last look-ahead: from any index before mPeekStop it finds the same answer.
    mutable long long mPeekStop = -1;
    mutable int mPeekResult = -1;
};

// One element of value k in the array element types: a text level converts the token as the array getters do;
// binary values give the raw bytes at the value's payload at the element's width, never byte-reversed. An index
// outside the values, or a width past the property bytes, gives 0. The element is written through out (when not
// null) and returned.
int get_array_value(ZozIOFieldInstance& instance, int k, int* out);
unsigned int get_array_value(ZozIOFieldInstance& instance, int k, unsigned int* out);
long long get_array_value(ZozIOFieldInstance& instance, int k, long long* out);
unsigned long long get_array_value(ZozIOFieldInstance& instance, int k, unsigned long long* out);
short get_array_value(ZozIOFieldInstance& instance, int k, short* out);
unsigned short get_array_value(ZozIOFieldInstance& instance, int k, unsigned short* out);
signed char get_array_value(ZozIOFieldInstance& instance, int k, signed char* out);
unsigned char get_array_value(ZozIOFieldInstance& instance, int k, unsigned char* out);
bool get_array_value(ZozIOFieldInstance& instance, int k, bool* out);
float get_array_value(ZozIOFieldInstance& instance, int k, float* out);
double get_array_value(ZozIOFieldInstance& instance, int k, double* out);

} // namespace zudavi
