#pragma once
// Conversion of one value between two storage types. A pair that does not
// convert answers false and leaves the destination as it was; the destination
// always holds a constructed value of its type, which is assigned. Text made
// from numbers uses the process numeric locale; text that is not a number
// parses as 0. Floating-point values that do not fit an integer destination
// saturate (NaN gives 0).

#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozString;
class ZozHalfFloat;
class ZozDistance;

bool ZozTypeCopy(void* dst, EZozType dstType, const void* src, EZozType srcType);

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
