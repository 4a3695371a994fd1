// The keyed curve's records through the record stream.

#include "zudavi/fileio/zoziocurvestream.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozioimpl.h"

#include <cstring>

namespace zudavi {

static_assert(sizeof(long long) == sizeof(int64_t) && sizeof(int) == sizeof(int32_t), "record array widths");

bool ZozIOCurveStream::With(ZozIO* io, void (*body)(KFCurveRecordStream& stream, void* context), void* context)
{
    if (!io || !body)
        return false;
    ZozIOCurveStream stream(*io);
    body(stream, context);
    return true;
}

bool ZozIOCurveStream::IsBinary() const
{
    return mIO.IsBinary();
}

bool ZozIOCurveStream::NeedTCConversion() const
{
    return mIO.NeedTCConversion();
}

void ZozIOCurveStream::WriteBegin(const char* name)
{
    mIO.FieldWriteBegin(name);
}

void ZozIOCurveStream::WriteEnd()
{
    mIO.FieldWriteEnd();
}

void ZozIOCurveStream::WriteBlockBegin()
{
    mIO.FieldWriteBlockBegin();
}

void ZozIOCurveStream::WriteBlockEnd()
{
    mIO.FieldWriteBlockEnd();
}

void ZozIOCurveStream::WriteT(ZozTime time)
{
    mIO.FieldWriteT(time);
}

void ZozIOCurveStream::WriteD(double value)
{
    mIO.FieldWriteD(value);
}

void ZozIOCurveStream::WriteCH(char letter)
{
    mIO.FieldWriteCH(letter);
}

void ZozIOCurveStream::WriteI(int value)
{
    mIO.FieldWriteI(value);
}

void ZozIOCurveStream::WriteS(const char* value)
{
    mIO.FieldWriteS(value ? value : "");
}

void ZozIOCurveStream::WriteArrayLL(int count, const int64_t* values)
{
    mIO.FieldWriteArrayLL(count, reinterpret_cast<const long long*>(values));
}

void ZozIOCurveStream::WriteArrayF(int count, const float* values)
{
    mIO.FieldWriteArrayF(count, values);
}

void ZozIOCurveStream::WriteArrayI(int count, const int32_t* values)
{
    mIO.FieldWriteArrayI(count, values);
}

void ZozIOCurveStream::WriteArrayUI(int count, const uint32_t* values)
{
    mIO.FieldWriteArrayUI(count, values);
}

void ZozIOCurveStream::WriteComment(const char* text)
{
    // A line of text files only; the record stream leaves binary files alone.
    mIO.WriteComments(text);
}

namespace {

// The key records of one curve read on the level's own objects, step for step as FieldReadBeginNamed,
// FieldReadArray* (FieldReadI for the key version) and FieldReadEnd read them: every curve of a file reads six
// records, and each of those calls would find the stream's level, its current field and that field's record
// again. The field found stays the level's current one until the next begin (a level keeps each field at the
// index it reports), so it is kept with its record.
class CurveKeyRecords
{
public:
    explicit CurveKeyRecords(ZozIO::InternalImpl& impl)
        : mList(impl.mCurrentList), mBinary(impl.mBinary), mSwap(impl.mSwap)
    {
    }

    // Begins the next unread record of the name, N - 1 long.
    template <size_t N> bool Begin(const char (&name)[N]) { return Begin(name, N - 1); }
    // The same for a name of the length given, strlen(name).
    bool Begin(const char* name, size_t length)
    {
        mField = nullptr;
        mInstance = nullptr;
        if (!mList || !mList->MayHoldField(name, length))
            return false;
        int index;
        mField = mList->FindField(name, length, &index);
        if (!mField)
            return false;
        mList->SetCurrentField(index);
        mInstance = mField->GetReadCurrent();
        if (!mInstance)
            return false;
        mInstance->mValueCursor = 0;
        return true;
    }
    // The array at the cursor of the record begun; an empty one, never null, when there is none of the type.
    // The pointer may be unaligned: it can point into the record's bytes.
    template <typename T> const T* Array(int& count, char code)
    {
        static const T sEmpty{};
        count = 0;
        const int k = mInstance->mValueCursor;
        const char type = mInstance->GetValueType(k);
        if (type != code && !(type == 'a' && !mBinary))
            return &sEmpty;
        ++mInstance->mValueCursor;
        const T* stored = nullptr;
        const int storedCount = StoredArray<T>(k, stored);
        if (storedCount >= 0) {
            count = storedCount;
            return storedCount > 0 ? stored : &sEmpty;
        }
        ZozIOFieldArray<T> array = mInstance->GetValueArray<T>(k, mSwap, mList);
        if (array.mCount <= 0)
            return &sEmpty;
        count = array.mCount;
        return array.mArray;
    }
    // The int at the cursor of the record begun, as FieldReadI reads it.
    int ReadI() { return mInstance->GetValueI(mInstance->mValueCursor++, mSwap); }
    void End() { mField->IncReadCurrent(); }

private:
    // Binary value k, of type code as the caller found, when the record stores it as a plain array on an unswapped
    // level: its elements where the record holds them (items), or 0 when the array is damaged, on the checks and
    // with the count GetValueArray gives it. GetValueArray would copy them into the record's scratch, to be copied
    // once more into the keys. -1 for the other forms (compressed, swapped, text), which take that long way.
    template <typename T> int StoredArray(int k, const T*& items) const
    {
        const unsigned char* bytes = mInstance->GetBytes();
        if (!bytes || mSwap)
            return -1;
        const long long size = mInstance->GetByteSize();
        const int offset = mInstance->GetValueOffset(k);
        if (offset + 12LL > size)
            return 0;
        const unsigned char* p = bytes + offset;
        if (p[4] == 1)
            return -1;
        if (p[4] > 1)
            return 0;
        int32_t count;
        uint32_t length;
        std::memcpy(&count, p, sizeof(count));
        std::memcpy(&length, p + 8, sizeof(length));
        if (count <= 0 || count > int(0x7FFFFFFF / sizeof(T)))
            return 0;
        if ((long long)length > size - offset - 12 || (long long)length != (long long)count * (long long)sizeof(T))
            return 0;
        items = reinterpret_cast<const T*>(p + 12);
        return count;
    }

    ZozIOFieldList* mList;
    ZozIOField* mField = nullptr;
    ZozIOFieldInstance* mInstance = nullptr;
    bool mBinary;
    bool mSwap;
};

} // namespace

bool ZozIOCurveStream::ReadBegin(const char* name)
{
    if (!name)
        return false;
    const size_t length = std::strlen(name);
    // A name the level surely lacks, as the extrapolations of most curves, is told without the call.
    const ZozIOFieldList* list = mIO.GetImpl()->mCurrentList;
    if (!list || !list->MayHoldField(name, length))
        return false;
    return mIO.FieldReadBeginNamed(name, length);
}

void ZozIOCurveStream::ReadEnd()
{
    mIO.FieldReadEnd();
}

bool ZozIOCurveStream::ReadBlockBegin()
{
    return mIO.FieldReadBlockBegin();
}

void ZozIOCurveStream::ReadBlockEnd()
{
    mIO.FieldReadBlockEnd();
}

int ZozIOCurveStream::ReadI(const char* name, int defaultValue)
{
    // FieldReadI's begin, read and end on the field found once.
    if (!name)
        return defaultValue;
    CurveKeyRecords record(*mIO.GetImpl());
    if (!record.Begin(name, std::strlen(name)))
        return defaultValue;
    const int value = record.ReadI();
    record.End();
    return value;
}

char ZozIOCurveStream::ReadCH(const char* name, char defaultValue)
{
    return mIO.FieldReadCH(name, defaultValue);
}

const char* ZozIOCurveStream::ReadS()
{
    const char* value = mIO.FieldReadGetRemain() > 0 ? mIO.FieldReadS() : nullptr;
    return value ? value : "";
}

int ZozIOCurveStream::GetCurrentSectionVersion() const
{
    return mIO.ProjectGetCurrentSectionVersion();
}

int ZozIOCurveStream::GetRemain() const
{
    return mIO.FieldReadGetRemain();
}

char ZozIOCurveStream::GetType() const
{
    return mIO.FieldReadGetType();
}

void ZozIOCurveStream::Skip()
{
    mIO.FieldReadD();
}

ZozTime ZozIOCurveStream::ReadT()
{
    return mIO.FieldReadT();
}

double ZozIOCurveStream::ReadD()
{
    return mIO.FieldReadD();
}

char ZozIOCurveStream::ReadCH()
{
    return mIO.FieldReadCH();
}

const int64_t* ZozIOCurveStream::ReadArrayLL(int& count)
{
    return reinterpret_cast<const int64_t*>(mIO.FieldReadArrayLL(count));
}

const float* ZozIOCurveStream::ReadArrayF(int& count)
{
    return mIO.FieldReadArrayF(count);
}

const double* ZozIOCurveStream::ReadArrayD(int& count)
{
    return mIO.FieldReadArrayD(count);
}

const int32_t* ZozIOCurveStream::ReadArrayI(int& count)
{
    return mIO.FieldReadArrayI(count);
}

const uint32_t* ZozIOCurveStream::ReadArrayUI(int& count)
{
    return mIO.FieldReadArrayUI(count);
}

void ZozIOCurveStream::ReadKeyArrays(KFCurveKeyArrays& arrays, bool wordsAsIntegers)
{
    arrays = KFCurveKeyArrays{};
    CurveKeyRecords records(*mIO.GetImpl());
    if (records.Begin("KeyTime")) {
        arrays.mTimes = reinterpret_cast<const int64_t*>(records.Array<long long>(arrays.mTimeCount, 'l'));
        records.End();
    }
    if (arrays.mTimeCount <= 0)
        return;
    if (records.Begin("KeyValueFloat")) {
        arrays.mValues = records.Array<float>(arrays.mValueCount, 'f');
        records.End();
    } else if (records.Begin("KeyValueDouble")) {
        arrays.mDoubles = records.Array<double>(arrays.mValueCount, 'd');
        records.End();
    }
    if (records.Begin("KeyAttrFlags")) {
        arrays.mFlags = records.Array<unsigned int>(arrays.mFlagCount, 'i');
        records.End();
    }
    if (records.Begin("KeyAttrDataFloat")) {
        if (wordsAsIntegers)
            arrays.mWords = reinterpret_cast<const uint32_t*>(records.Array<int>(arrays.mWordCount, 'i'));
        else
            arrays.mWords = reinterpret_cast<const uint32_t*>(records.Array<float>(arrays.mWordCount, 'f'));
        records.End();
    }
    if (records.Begin("KeyAttrRefCount")) {
        arrays.mCounts = records.Array<unsigned int>(arrays.mCountCount, 'i');
        records.End();
    }
}

void ZozIOCurveStream::ClearStatus()
{
    mIO.GetStatus().Clear();
}

void ZozIOCurveStream::SetCorrupted()
{
    mIO.GetStatus().SetCode(ZozStatus::eFailure, "Corrupted animation data.");
}

void ZozIOCurveStream::SetStatus(int code, const char* message)
{
    mIO.GetStatus().SetCode(ZozStatus::EStatusCode(code), "%s", message ? message : "");
}

} // namespace zudavi
