/*
 * Keeps what the curve code writes as a tree of records and plays it back to the reading side, so
 * that storage can be tested without a file. WriteBegin appends a record to the innermost open
 * level, the typed writes fill it, and a block makes the record's own list the next level. Reading
 * starts with Rewind; ReadBegin then picks a record by name and the typed reads move one cursor
 * over its scalars. Both directions share mLevels and mOpen, so writing and reading take turns
 * with Rewind in between.
 */
#pragma once
// A record stream in memory for the curve's storage: named records of typed values and arrays, nested blocks,
// comments and the corrupted-data status; binary (typed values) or text (reads take what they ask for).

#include <cstring>
#include <string>
#include <vector>

#include "zudavi/animation/kfcurvestream.h"

namespace zudavi_test {

// The four scalar vectors run in parallel: element i of each belongs to scalar i, and mTypes[i]
// tells which of them holds its value. A record has one array at most; a later array write changes
// its type.
struct Record
{
    std::string mName;
    // Scalars: 'L' time, 'D' number, 'I' integer, 'C' letter.
    std::vector<char> mTypes;
    std::vector<int64_t> mIntegers;
    std::vector<double> mNumbers;
    // 'S' texts; empty for the other scalars.
    std::vector<std::string> mTexts;
    // Arrays: 'l', 'f', 'd', 'i' (signed), 'u' (unsigned); the elements as 64-bit patterns or doubles.
    char mArrayType = 0;
    // Integers widened to 64 bits whatever the array type; reading narrows them back to the type
    // asked for.
    std::vector<int64_t> mArrayIntegers;
    std::vector<double> mArrayNumbers;
    std::vector<float> mArrayFloats;
    // Set even when nothing is put into the block, so that an empty block differs from none.
    bool mHasBlock = false;
    std::vector<Record> mBlock;
    // Set by ReadEnd; ReadBegin passes over such records until Rewind clears the mark.
    bool mRead = false;
};

class MemoryRecords : public zudavi::KFCurveRecordStream
{
public:
    // Neither flag changes how records are stored or read here: they are just the answers given to
    // the curve code.
    explicit MemoryRecords(bool binary = true, bool legacyTimes = false) : mBinary(binary), mLegacy(legacyTimes)
    {
        // The lowest level is the address of this object's own mTop, so the object has to stay
        // where it was made.
        mLevels.push_back(&mTop);
    }

    // Writing.
    bool IsBinary() const override { return mBinary; }
    bool NeedTCConversion() const override { return mLegacy; }
    void WriteBegin(const char* name) override
    {
        mLevels.back()->push_back(Record());
        mLevels.back()->back().mName = name;
        // The push_back may have moved the level's records, so the pointer is taken afresh after
        // it.
        mWriting = &mLevels.back()->back();
    }
    void WriteEnd() override {}
    void WriteBlockBegin() override
    {
        Record* record = mWriting;
        record->mHasBlock = true;
        // While the block is open, new records go to the inner list, so this pointer into the
        // outer one stays good.
        mOpen.push_back(record);
        mLevels.push_back(&record->mBlock);
    }
    void WriteBlockEnd() override
    {
        mLevels.pop_back();
        mWriting = mOpen.back();
        mOpen.pop_back();
    }
    void WriteT(zudavi::ZozTime time) override { Scalar('L', time.Get(), 0); }
    void WriteD(double value) override { Scalar('D', 0, value); }
    void WriteCH(char letter) override { Scalar('C', letter, 0); }
    void WriteI(int value) override { Scalar('I', value, 0); }
    void WriteS(const char* value) override
    {
        Scalar('S', 0, 0);
        mWriting->mTexts.back() = value;
    }
    void WriteArrayLL(int count, const int64_t* values) override { Array('l', count, values); }
    void WriteArrayF(int count, const float* values) override
    {
        mWriting->mArrayType = 'f';
        mWriting->mArrayFloats.assign(values, values + count);
    }
    void WriteArrayI(int count, const int32_t* values) override { Array('i', count, values); }
    void WriteArrayUI(int count, const uint32_t* values) override { Array('u', count, values); }
    void WriteComment(const char* text) override { mComments.push_back(std::string(text)); }

    // Reading.
    bool ReadBegin(const char* name) override
    {
        // The first unread match wins, whatever its case: two records of one name come back in the
        // order written, given a ReadEnd after each. Without a match the current record stays as
        // it was.
        for (Record& record : *mLevels.back()) {
            if (!record.mRead && strcasecmp(record.mName.c_str(), name) == 0) {
                mReading = &record;
                mCursor = 0;
                return true;
            }
        }
        return false;
    }
    void ReadEnd() override
    {
        if (mReading)
            mReading->mRead = true;
    }
    bool ReadBlockBegin() override
    {
        if (!mReading || !mReading->mHasBlock)
            return false;
        mOpen.push_back(mReading);
        mLevels.push_back(&mReading->mBlock);
        return true;
    }
    void ReadBlockEnd() override
    {
        mLevels.pop_back();
        // The owner becomes current again, so that the next ReadEnd marks it and not the last
        // record inside the block.
        mReading = mOpen.back();
        mOpen.pop_back();
    }
    // Reads a whole record in one call. A missing record gives the default, while one that is
    // there without scalars gives 0.
    int ReadI(const char* name, int defaultValue) override
    {
        if (!ReadBegin(name))
            return defaultValue;
        int value = int(mReading->mIntegers.empty() ? 0 : mReading->mIntegers[0]);
        ReadEnd();
        return value;
    }
    char ReadCH(const char* name, char defaultValue) override
    {
        if (!ReadBegin(name))
            return defaultValue;
        char value = char(mReading->mIntegers.empty() ? 0 : mReading->mIntegers[0]);
        ReadEnd();
        return value;
    }
    const char* ReadS() override
    {
        if (GetRemain() <= 0)
            return "";
        size_t at = size_t(mCursor++);
        return mReading->mTypes[at] == 'S' ? mReading->mTexts[at].c_str() : "";
    }
    int GetCurrentSectionVersion() const override { return mSectionVersion; }
    int GetRemain() const override { return mReading ? int(mReading->mTypes.size()) - mCursor : 0; }
    // With nothing left the answer is 'S', as for a text, so GetRemain has to tell the two apart.
    char GetType() const override { return GetRemain() > 0 ? mReading->mTypes[size_t(mCursor)] : 'S'; }
    void Skip() override { ++mCursor; }
    // A number is taken as seconds, a letter gives 0, and an integer counts as ticks.
    zudavi::ZozTime ReadT() override
    {
        if (GetRemain() <= 0)
            return zudavi::ZozTime(0);
        size_t at = size_t(mCursor++);
        if (mReading->mTypes[at] == 'D') {
            zudavi::ZozTime time;
            time.SetSecondDouble(mReading->mNumbers[at]);
            return time;
        }
        return zudavi::ZozTime(mReading->mTypes[at] == 'C' ? 0 : mReading->mIntegers[at]);
    }
    // An integer is converted; other types give 0.0 but still use up their slot.
    double ReadD() override
    {
        if (GetRemain() <= 0)
            return 0.0;
        size_t at = size_t(mCursor++);
        char type = mReading->mTypes[at];
        return type == 'D' ? mReading->mNumbers[at] : type == 'I' ? double(mReading->mIntegers[at]) : 0.0;
    }
    char ReadCH() override
    {
        if (GetRemain() <= 0)
            return 0;
        size_t at = size_t(mCursor++);
        return mReading->mTypes[at] == 'C' ? char(mReading->mIntegers[at]) : 0;
    }
    const int64_t* ReadArrayLL(int& count) override { return ArrayOf<int64_t>('l', count); }
    const float* ReadArrayF(int& count) override
    {
        count = 0;
        if (!mReading || mReading->mArrayType != 'f')
            return &mFloatPlaceholder;
        count = int(mReading->mArrayFloats.size());
        return mReading->mArrayFloats.data();
    }
    // No Write method makes a 'd' array, so such a record has to be filled in through mTop or
    // Find.
    const double* ReadArrayD(int& count) override
    {
        count = 0;
        if (!mReading || mReading->mArrayType != 'd')
            return &mDoublePlaceholder;
        count = int(mReading->mArrayNumbers.size());
        return mReading->mArrayNumbers.data();
    }
    const int32_t* ReadArrayI(int& count) override { return ArrayOf<int32_t>('i', count); }
    const uint32_t* ReadArrayUI(int& count) override { return ArrayOf<uint32_t>('u', count); }
    void ClearStatus() override { mCorrupted = false; }
    void SetCorrupted() override { mCorrupted = true; }
    void SetStatus(int code, const char* message) override
    {
        mStatusCode = code;
        mStatusMessage = message;
    }

    // Back to the start for reading what was written.
    void Rewind()
    {
        // Also drops levels left open by a read or write that stopped inside a block.
        mLevels.assign(1, &mTop);
        mOpen.clear();
        mReading = nullptr;
        Unread(mTop);
    }
    // Searches one level without going into blocks, and compares case, unlike ReadBegin. The
    // pointer holds until that level gets another record.
    Record* Find(const char* name, std::vector<Record>* level = nullptr)
    {
        for (Record& record : level ? *level : mTop)
            if (record.mName == name)
                return &record;
        return nullptr;
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Record& record : mTop)
            names.push_back(record.mName);
        return names;
    }

    std::vector<Record> mTop;
    std::vector<std::string> mComments;
    bool mCorrupted = false;
    int mSectionVersion = 0;
    int mStatusCode = 0;
    std::string mStatusMessage;

private:
    // Pushes to all four vectors to keep their indices in step: a time 7 and then a number 0.5
    // give types L, D, integers 7, 0 and numbers 0, 0.5.
    void Scalar(char type, int64_t integer, double number)
    {
        mWriting->mTypes.push_back(type);
        mWriting->mIntegers.push_back(integer);
        mWriting->mNumbers.push_back(number);
        mWriting->mTexts.emplace_back();
    }
    template <typename T> void Array(char type, int count, const T* values)
    {
        mWriting->mArrayType = type;
        mWriting->mArrayIntegers.assign(values, values + count);
    }
    template <typename T> const T* ArrayOf(char type, int& count)
    {
        count = 0;
        mScratch.clear();
        if (!mReading || mReading->mArrayType != type)
            return reinterpret_cast<const T*>(&mScratchPlaceholder);
        std::vector<int64_t>& source = mReading->mArrayIntegers;
        // The extra byte gives even an empty array a real address. When mArrays grows, the inner
        // vectors move with their heap storage, so pointers handed out earlier stay good.
        std::vector<char>& bytes = mArrays.emplace_back(source.size() * sizeof(T) + 1);
        for (size_t i = 0; i < source.size(); ++i) {
            T value = T(source[i]);
            std::memcpy(bytes.data() + i * sizeof(T), &value, sizeof(T));
        }
        count = int(source.size());
        return reinterpret_cast<const T*>(bytes.data());
    }
    static void Unread(std::vector<Record>& level)
    {
        for (Record& record : level) {
            record.mRead = false;
            Unread(record.mBlock);
        }
    }

    bool mBinary;
    bool mLegacy;
    std::vector<std::vector<Record>*> mLevels;
    std::vector<Record*> mOpen;
    Record* mWriting = nullptr;
    Record* mReading = nullptr;
    int mCursor = 0;
    std::vector<int64_t> mScratch;
    std::vector<std::vector<char>> mArrays;
    int64_t mScratchPlaceholder = 0;
    float mFloatPlaceholder = 0.0f;
    double mDoublePlaceholder = 0.0;
};

} // namespace zudavi_test
