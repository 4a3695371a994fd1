#pragma once
// Conversion of one value between two storage types. A pair that does not
// convert answers false and leaves the destination as it was; the destination
// always holds a constructed value of its type, which is assigned. Text made
// from numbers uses the process numeric locale; text that is not a number
// parses as 0. Floating-point values that do not fit an integer destination
// saturate (NaN gives 0).

#include <cstddef>

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozString;
class ZozHalfFloat;
class ZozDistance;

bool ZozTypeCopy(void* dst, EZozType dstType, const void* src, EZozType srcType);

// The bytes a copy of a value into its own type moves when that copy is nothing but a copy of them: the integers,
// enumerations, half, float, double and the double tuples and matrix. 0 for the types whose copy into
// themselves does more (a bool reads any byte but 0 as true; text, times, blobs, distances and dates are
// assigned) or nothing (references, undefined and invalid types).
constexpr size_t ZozTypePlainCopySize(EZozType type)
{
    switch (type) {
    case eZozChar:
    case eZozUChar:
        return 1;
    case eZozShort:
    case eZozUShort:
    case eZozHalfFloat:
        return 2;
    case eZozUInt:
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
    case eZozFloat:
        return 4;
    case eZozLongLong:
    case eZozULongLong:
    case eZozDouble:
        return 8;
    case eZozDouble2:
        return 16;
    case eZozDouble3:
        return 24;
    case eZozDouble4:
        return 32;
    case eZozDouble4x4:
        return 128;
    default:
        return 0;
    }
}

// One source value of type T into a destination of any storage type; defined for the types below only.
template <typename T> bool ZozTypeCopy(void* dst, EZozType dstType, const T& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const signed char& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned char& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const short& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned short& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned int& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const long long& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned long long& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozHalfFloat& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const bool& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const int& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const float& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const double& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozString& src);
template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozDistance& src);

// Text forms: components in "%f" joined by ","; a matrix writes its row 0 only; a distance is its value in "%f",
// a blank and its abbreviated unit name.
bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate2<double>& src);
bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate3<double>& src);
bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate4<double>& src);
bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate4<ZozVectorTemplate4<double>>& src);
bool ZozTypeCopy(ZozString& dst, const ZozDistance& src);

// Parsing as the C library does (leading blanks skipped, parsing stops at the first character that does not
// belong to the number, no number gives 0); each answers true.
bool ZozTypeCopyStr(double& dst, const ZozString& src);
// True only for exactly "true".
bool ZozTypeCopyStr(bool& dst, const ZozString& src);
bool ZozTypeCopyStr(int& dst, const ZozString& src);
bool ZozTypeCopyStr(signed char& dst, const ZozString& src);
bool ZozTypeCopyStr(unsigned char& dst, const ZozString& src);
bool ZozTypeCopyStr(short& dst, const ZozString& src);
bool ZozTypeCopyStr(unsigned short& dst, const ZozString& src);
bool ZozTypeCopyStr(unsigned int& dst, const ZozString& src);
bool ZozTypeCopyStr(long long& dst, const ZozString& src);
bool ZozTypeCopyStr(unsigned long long& dst, const ZozString& src);
bool ZozTypeCopyStr(ZozHalfFloat& dst, const ZozString& src);

} // namespace zudavi
