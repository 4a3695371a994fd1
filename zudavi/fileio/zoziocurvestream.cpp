// The keyed curve's records through the record stream.

#include "zudavi/fileio/zoziocurvestream.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofieldlist.h"
#include "zudavi/fileio/zozioimpl.h"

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

bool ZozIOCurveStream::ReadBegin(const char* name)
{
    return mIO.FieldReadBegin(name);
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
    return mIO.FieldReadI(name, defaultValue);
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

namespace {

// The key records of one curve read on the level's own objects, step for step as FieldReadBeginNamed,
// FieldReadArray* and FieldReadEnd read them: every curve of a file reads five records, and each of those calls
// would find the stream's level, its current field and that field's record again. The field found stays the
// level's current one until the next begin (a level keeps each field at the index it reports), so it is kept
// with its record.
class CurveKeyRecords
{
public:
    explicit CurveKeyRecords(ZozIO::InternalImpl& impl)
        : mList(impl.mCurrentList), mBinary(impl.mBinary), mSwap(impl.mSwap)
    {
    }

    // Begins the next unread record of the name, N - 1 long.
    template <size_t N> bool Begin(const char (&name)[N])
    {
        mField = nullptr;
        mInstance = nullptr;
        if (!mList || !mList->MayHoldField(name, N - 1))
            return false;
        int index;
        mField = mList->FindField(name, N - 1, &index);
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
    template <typename T> const T* Array(int& count, char code)
    {
        static const T sEmpty{};
        count = 0;
        const int k = mInstance->mValueCursor;
        const char type = mInstance->GetValueType(k);
        if (type != code && !(type == 'a' && !mBinary))
            return &sEmpty;
        ++mInstance->mValueCursor;
        ZozIOFieldArray<T> array = mInstance->GetValueArray<T>(k, mSwap, mList);
        if (array.mCount <= 0)
            return &sEmpty;
        count = array.mCount;
        return array.mArray;
    }
    void End() { mField->IncReadCurrent(); }

private:
    ZozIOFieldList* mList;
    ZozIOField* mField = nullptr;
    ZozIOFieldInstance* mInstance = nullptr;
    bool mBinary;
    bool mSwap;
};

} // namespace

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
