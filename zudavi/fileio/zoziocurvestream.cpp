// The keyed curve's records through the record stream.

#include "zudavi/fileio/zoziocurvestream.h"

#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zozio.h"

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
