#pragma once
// The value streams under a keyed curve's key list: the record stream in files, a plain value list in tests.

#include "zudavi/base/zoztime.h"

namespace zudavi {

// Value type codes of a key list, as the binary record encoding names them.
enum : char {
    kKFCurveValueTime = 'L',
    kKFCurveValueDouble = 'D',
    kKFCurveValueFloat = 'F',
    kKFCurveValueChar = 'C',
};

class KFCurveKeyListWriter
{
public:
    virtual ~KFCurveKeyListWriter() = default;
    virtual void WriteT(ZozTime time) = 0;
    virtual void WriteD(double value) = 0;
    virtual void WriteCH(char letter) = 0;
};

// A reader of one record's values. Reads past the end give neutral values; the binary form knows each value's
// type, the text form does not (its type is whatever the read asks for).
class KFCurveKeyListReader
{
public:
    virtual ~KFCurveKeyListReader() = default;
    virtual bool IsBinary() const = 0;
    virtual int GetRemain() const = 0;
    // The type code of the next value; meaningful in the binary form only.
    virtual char GetType() const = 0;
    // Steps over one value of any type.
    virtual void Skip() = 0;
    virtual ZozTime ReadT() = 0;
    virtual double ReadD() = 0;
    virtual char ReadCH() = 0;
};

} // namespace zudavi
