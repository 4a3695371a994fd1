#pragma once
// The record stream as the keyed curve sees it. The curve's storage is written against this interface, which
// the file layer above implements over its record stream; the curve reaches it through ZozCurveServices, in
// the one shape of zudavi/base/zozservices.h, installed by the built-in registration unit.

#include "zudavi/animation/kfcurvekeylist.h"

#include <cstdint>

namespace zudavi {

class ZozIO;

// The arrays of a curve's key records, as ReadArray* gives them (null with a count of 0 when the record is
// missing); valid until the level is left. The words keep their bit patterns whichever array type carried them.
// A stream may point into its records' bytes, unaligned: read the elements with memcpy.
struct KFCurveKeyArrays
{
    const int64_t* mTimes = nullptr;
    int mTimeCount = 0;
    const float* mValues = nullptr;
    const double* mDoubles = nullptr;
    int mValueCount = 0;
    const uint32_t* mFlags = nullptr;
    int mFlagCount = 0;
    const uint32_t* mWords = nullptr;
    int mWordCount = 0;
    const uint32_t* mCounts = nullptr;
    int mCountCount = 0;
};

// Named records and blocks, typed values and arrays, the text comments and the status of one record stream.
// Reads follow the stream's rules: a missing record gives the default, arrays count 0.
class KFCurveRecordStream : public KFCurveKeyListWriter, public KFCurveKeyListReader
{
public:
    // Times stored in the legacy unit.
    virtual bool NeedTCConversion() const = 0;

    virtual void WriteBegin(const char* name) = 0;
    virtual void WriteEnd() = 0;
    virtual void WriteBlockBegin() = 0;
    virtual void WriteBlockEnd() = 0;
    virtual void WriteI(int value) = 0;
    virtual void WriteS(const char* value) = 0;
    virtual void WriteArrayLL(int count, const int64_t* values) = 0;
    virtual void WriteArrayF(int count, const float* values) = 0;
    virtual void WriteArrayI(int count, const int32_t* values) = 0;
    virtual void WriteArrayUI(int count, const uint32_t* values) = 0;
    // A comment line of text files; binary streams ignore it.
    virtual void WriteComment(const char* text) = 0;

    virtual bool ReadBegin(const char* name) = 0;
    virtual void ReadEnd() = 0;
    virtual bool ReadBlockBegin() = 0;
    virtual void ReadBlockEnd() = 0;
    virtual int ReadI(const char* name, int defaultValue) = 0;
    virtual char ReadCH(const char* name, char defaultValue) = 0;
    // The text at the cursor of the record just begun; "" without one. Valid until the level is left.
    virtual const char* ReadS() = 0;
    // The version of the section being read or written.
    virtual int GetCurrentSectionVersion() const = 0;
    // Arrays of the record just begun; valid until the level is left.
    virtual const int64_t* ReadArrayLL(int& count) = 0;
    virtual const float* ReadArrayF(int& count) = 0;
    virtual const double* ReadArrayD(int& count) = 0;
    virtual const int32_t* ReadArrayI(int& count) = 0;
    virtual const uint32_t* ReadArrayUI(int& count) = 0;

    virtual void ClearStatus() = 0;
    // Code 1, "Corrupted animation data.": reading goes on.
    virtual void SetCorrupted() = 0;
    // The code with its message; reading goes on.
    virtual void SetStatus(int code, const char* message) = 0;

    // The key records of a curve at the level being read, as a curve writes them: "KeyTime" and, when it holds
    // keys, the values ("KeyValueFloat", else "KeyValueDouble"), "KeyAttrFlags", "KeyAttrDataFloat" (an integer
    // array when wordsAsIntegers, else a float one) and "KeyAttrRefCount", each begun, read and ended. A stream may
    // read them its own way, with the same arrays and the same records left read.
    virtual void ReadKeyArrays(KFCurveKeyArrays& arrays, bool wordsAsIntegers);

    using KFCurveKeyListReader::ReadCH;
};

class KFCurve;

// A curve from the records of io or stream, from the "Default" record on: into curve (its keys cleared first) or
// into a new one when curve is null; null without a "Default" record.
KFCurve* KFCurveCreate(ZozIO* io, KFCurve* curve, bool onlyDefaults, bool readColor);
KFCurve* KFCurveCreate(ZozIO* io, bool onlyDefaults, bool readColor);
KFCurve* KFCurveCreate(KFCurveRecordStream& stream, KFCurve* curve, bool onlyDefaults, bool readColor);
// The same, the new curve (when one is made) from make.
KFCurve* KFCurveCreate(KFCurveRecordStream& stream, KFCurve* curve, bool onlyDefaults, bool readColor,
                       KFCurve* (*make)());

struct ZozCurveServices
{
    // Runs body with the curve's view of io; false (and body not run) without a record stream.
    bool (*mWithRecordStream)(ZozIO* io, void (*body)(KFCurveRecordStream& stream, void* context),
                              void* context) = nullptr;
};

} // namespace zudavi
