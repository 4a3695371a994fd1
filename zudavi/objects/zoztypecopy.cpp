/*
 * Converts a value of one property type into another, where both are given as untyped memory plus
 * a type tag. The untyped ZozTypeCopy at the centre copies plain values of equal type as bytes;
 * otherwise it loads the source by its tag and hands it to a function for that source type, which
 * switches on the destination tag. A result of false means the pair has no conversion, or a date
 * text did not parse. The overloads after it convert between text and typed values directly and
 * follow the same number rules.
 */
#include "zudavi/objects/zoztypecopy.h"

#include <cfloat>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"

namespace zudavi {

namespace {

static_assert(sizeof(ZozHalfFloat) == 2, "ZozTypePlainCopySize copies a half as two bytes");

static_assert(std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559,
              "double to float rounds and overflows to infinity as IEEE 754 says");

typedef ZozVectorTemplate4<ZozVectorTemplate4<double>> ZozDouble4x4;

// Values are raw memory of any alignment: scalars go in and out by copy.
template <typename T> T Load(const void* src)
{
    // T must be trivially copyable. Copying into a local also means the source is read completely
    // before anything is written to the destination.
    T value;
    std::memcpy(&value, src, sizeof value);
    return value;
}

template <typename T> void Store(void* dst, const T& value)
{
    std::memcpy(dst, &value, sizeof value);
}

void StoreSplat(void* dst, int count, double value)
{
    // Only the address is computed through the double pointer; the write itself goes through
    // Store, so dst may be unaligned. A source of 5 into three doubles gives 5, 5, 5.
    for (int i = 0; i < count; ++i)
        Store(static_cast<double*>(dst) + i, value);
}

bool StoreBlob(void* dst, const void* bytes, int size)
{
    // The destination must already be a constructed ZozBlob. Callers pass the address of locals
    // and parameters, so the blob has to own its copy of the bytes by the time this returns.
    static_cast<ZozBlob*>(dst)->Assign(bytes, size);
    return true;
}

bool StoreText(void* dst, const ZozString& text)
{
    *static_cast<ZozString*>(dst) = text;
    return true;
}

// Truncation toward zero that saturates at the ends of the destination range; NaN gives 0.
int32_t TruncToInt32(double value)
{
    // NaN is the one value that differs from itself. It has to be caught first, because it fails
    // both range tests and casting it to an integer is undefined.
    if (value != value)
        return 0;
    if (value >= 2147483648.0)
        return INT32_MAX;
    // The lower limit is one further out than INT32_MIN because truncation comes after the test:
    // -2147483648.5 still truncates to -2147483648, which fits.
    if (value <= -2147483649.0)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int64_t TruncToInt64(double value)
{
    if (value != value)
        return 0;
    // INT64_MAX has no exact double, so the test is against 2^63, the first value that does not
    // fit. At the lower end -2^63 itself fits, and doubles of that size have no fraction, hence
    // the plain less-than.
    if (value >= 0x1p63)
        return INT64_MAX;
    if (value < -0x1p63)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

uint64_t TruncToUInt64(double value)
{
    // Values between -1 and 0 pass this test and truncate to 0 in the cast; from -1 down the cast
    // would be undefined.
    if (value != value || value <= -1.0)
        return 0;
    if (value >= 0x1p64)
        return UINT64_MAX;
    return static_cast<uint64_t>(value);
}

// atoi that saturates instead of overflowing.
int Atoi(const char* text)
{
    // Parsing stops at the first character that is not part of the number: "12abc" gives 12 and
    // "abc" gives 0. Where long is wider than int the two tests do the clamping, so "3000000000"
    // gives INT_MAX; where it is not, strtol has already clamped.
    long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// The destinations of an integer or bool source beyond those every such source reaches (the 32- and 64-bit
// integers, both enumerations, bool, half, double, the splats, decimal text and its bytes as a blob).
struct IntegerRow
{
    // A cleared flag makes CopyInteger return false before it writes anything.
    bool mTo8Bit;
    bool mToShort;
    bool mToUShort;
    bool mToFloat;
};

// The rows do not follow from the width of the source: int may go to 8 and 16 bits, while unsigned
// int may not. Choose a row by source type, not by size.
constexpr IntegerRow kNarrowRow = {true, true, true, true};   // 8-bit, int and bool sources
constexpr IntegerRow kShortRow = {false, true, true, true};   // short
constexpr IntegerRow kUShortRow = {false, false, true, true}; // unsigned short
constexpr IntegerRow kUIntRow = {false, false, false, true};  // unsigned int
constexpr IntegerRow kWideRow = {false, false, false, false}; // 64-bit sources do not convert to float

// Every integer destination takes the low bits of the source sign- or zero-extended to 64 bits.
template <typename T> bool CopyInteger(void* dst, EZozType dstType, T value, const IntegerRow& row)
{
    // A signed char of -1 becomes all ones and so gives 65535 as unsigned short, while an unsigned
    // char of 255 stays 255. bool counts as unsigned and gives 0 or 1.
    const uint64_t bits = std::is_signed_v<T> ? uint64_t(int64_t(value)) : uint64_t(value);
    switch (dstType) {
    case eZozChar:
    case eZozUChar:
        if (!row.mTo8Bit)
            return false;
        // Signed and unsigned destinations of one width share the same bit pattern, so one store
        // serves both. An int of 300 leaves 300 - 256 = 44.
        Store(dst, uint8_t(bits));
        return true;
    case eZozShort:
        if (!row.mToShort)
            return false;
        Store(dst, uint16_t(bits));
        return true;
    case eZozUShort:
        if (!row.mToUShort)
            return false;
        Store(dst, uint16_t(bits));
        return true;
    case eZozUInt:
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        // Both enumeration types are stored as 32-bit integers, which is also how the untyped
        // ZozTypeCopy reads them.
        Store(dst, uint32_t(bits));
        return true;
    case eZozLongLong:
    case eZozULongLong:
        Store(dst, bits);
        return true;
    case eZozBool:
        // Tests the whole value, not its low byte, so 256 is true.
        Store(dst, bool(value != 0));
        return true;
    case eZozHalfFloat:
        // The half is made from a float, and this also holds for the 64-bit sources whose row
        // refuses eZozFloat as a destination.
        Store(dst, ZozHalfFloat(static_cast<float>(value)));
        return true;
    case eZozFloat:
        if (!row.mToFloat)
            return false;
        Store(dst, static_cast<float>(value));
        return true;
    case eZozDouble:
        Store(dst, static_cast<double>(value));
        return true;
    case eZozDouble2:
        StoreSplat(dst, 2, static_cast<double>(value));
        return true;
    case eZozDouble3:
        StoreSplat(dst, 3, static_cast<double>(value));
        return true;
    // An unsigned int of 4294967295 therefore reads "-1".
    case eZozString:
        // The low 32 bits read as a signed int.
        return StoreText(dst, ZozString(int(int32_t(uint32_t(bits)))));
    case eZozBlob:
        // The blob is as long as the source type and holds its bytes in the machine's own order.
        return StoreBlob(dst, &value, int(sizeof value));
    default:
        return false;
    }
}

template <typename T> bool CopyFloating(void* dst, EZozType dstType, T value)
{
    switch (dstType) {
    case eZozChar:
    case eZozUChar:
        // Saturates to 32 bits first and then keeps the low byte: 300.7 gives 300 and then 44, and
        // -1.5 gives -1 and then 255. The result does not saturate at the 8-bit range.
        Store(dst, uint8_t(uint32_t(TruncToInt32(value))));
        return true;
    case eZozShort:
    case eZozUShort:
        Store(dst, uint16_t(uint32_t(TruncToInt32(value))));
        return true;
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        Store(dst, TruncToInt32(value));
        return true;
    case eZozUInt:
        // Through 64 bits, so -1.5 gives 4294967295 and 3e9 converts exactly.
        Store(dst, uint32_t(uint64_t(TruncToInt64(value))));
        return true;
    case eZozLongLong:
        Store(dst, static_cast<long long>(TruncToInt64(value)));
        return true;
    case eZozULongLong:
        // Negative values end at 0 here, whereas the 32-bit unsigned case wraps: -5.0 gives 0 here
        // and 4294967291 there.
        Store(dst, static_cast<unsigned long long>(TruncToUInt64(value)));
        return true;
    case eZozHalfFloat:
        Store(dst, ZozHalfFloat(static_cast<float>(value)));
        return true;
    case eZozFloat:
        // A double beyond the float range, such as 1e300, becomes infinity; the IEEE assertion at
        // the top of the file is what makes this dependable.
        Store(dst, static_cast<float>(value));
        return true;
    case eZozDouble:
        Store(dst, static_cast<double>(value));
        return true;
    case eZozDouble2:
        StoreSplat(dst, 2, value);
        return true;
    case eZozDouble3:
        StoreSplat(dst, 3, value);
        return true;
    case eZozBool:
        // A NaN is not equal to 0.
        Store(dst, bool(value != 0));
        return true;
    case eZozString:
        return StoreText(dst, ZozString(value));
    case eZozBlob:
        return StoreBlob(dst, &value, int(sizeof value));
    default:
        return false;
    }
}

// Components in "%f" joined by ",", built in one buffer.
ZozString FixedList(const double* values, int count)
{
    // Room for "%f" of any double, a decimal point of up to 8 bytes, and the separators.
    constexpr size_t kFixedSize = 1 + (DBL_MAX_10_EXP + 1) + 8 + 6;
    // Sized for four components, so count must not exceed 4. One number takes up to 1 + 309 + 8 +
    // 6 = 324 characters, and the buffer has 4 * 325 + 1 = 1301.
    char text[4 * (kFixedSize + 1) + 1];
    size_t used = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text[used++] = ',';
        // The count returned leaves out the terminating null, so the next comma overwrites it. For
        // 1 and 2.5 the first number ends at 8, the comma takes index 8 and the text
        // "1.000000,2.500000" ends at 17.
        int written = ZUDAVI_sprintf(text + used, sizeof text - used, "%f", values[i]);
        if (written > 0)
            used += size_t(written);
    }
    return ZozString(text, used);
}

// Tuples of n doubles: the first component to double, the text form, the raw bytes.
bool CopyTupleCommon(void* dst, EZozType dstType, const double* values, int count)
{
    // Callers handle tuple destinations before they come here, so a tuple type that arrives is
    // refused. Of (1, 2, 3) a double receives 1 and a blob all 24 bytes.
    switch (dstType) {
    case eZozDouble:
        Store(dst, values[0]);
        return true;
    case eZozString:
        return StoreText(dst, FixedList(values, count));
    case eZozBlob:
        return StoreBlob(dst, values, int(count * sizeof(double)));
    default:
        return false;
    }
}

bool CopyDoubles(void* dst, const double* values, int count)
{
    for (int i = 0; i < count; ++i)
        Store(static_cast<double*>(dst) + i, values[i]);
    return true;
}

bool CopyDouble2(void* dst, EZozType dstType, const ZozDouble2& src)
{
    // Two doubles do not widen: a destination of three or four is refused.
    if (dstType == eZozDouble2)
        return CopyDoubles(dst, src.mData, 2);
    return CopyTupleCommon(dst, dstType, src.mData, 2);
}

bool CopyDouble3(void* dst, EZozType dstType, const ZozDouble3& src)
{
    // Into four doubles the fourth keeps its value.
    if (dstType == eZozDouble3 || dstType == eZozDouble4)
        return CopyDoubles(dst, src.mData, 3);
    return CopyTupleCommon(dst, dstType, src.mData, 3);
}

bool CopyDouble4(void* dst, EZozType dstType, const ZozDouble4& src)
{
    // Into three doubles the fourth component is dropped.
    if (dstType == eZozDouble3)
        return CopyDoubles(dst, src.mData, 3);
    if (dstType == eZozDouble4)
        return CopyDoubles(dst, src.mData, 4);
    return CopyTupleCommon(dst, dstType, src.mData, 4);
}

bool CopyDouble4x4(void* dst, EZozType dstType, const ZozDouble4x4& src)
{
    switch (dstType) {
    case eZozDouble4x4:
        Store(dst, src);
        return true;
    case eZozDouble:
    case eZozString:
        // Row 0 stands for the matrix.
        return CopyTupleCommon(dst, dstType, src.mData[0].mData, 4);
    // Unlike the number and the text, the blob carries the whole matrix, not just its first row.
    case eZozBlob:
        return StoreBlob(dst, &src, int(sizeof src));
    default:
        return false;
    }
}

bool CopyTime(void* dst, EZozType dstType, const ZozTime& src)
{
    switch (dstType) {
    case eZozDouble:
        Store(dst, src.GetSecondDouble());
        return true;
    case eZozString: {
        char text[128];
        src.GetTimeString(text, sizeof text, 5, ZozTime::eDefaultMode, ZozTime::eDefaultProtocol);
        return StoreText(dst, ZozString(text));
    }
    case eZozTime:
        *static_cast<ZozTime*>(dst) = src;
        return true;
    // The ticks go through a local of fixed width, so the blob is 8 bytes long whatever the layout
    // of ZozTime.
    case eZozBlob: {
        const int64_t ticks = src.Get();
        return StoreBlob(dst, &ticks, int(sizeof ticks));
    }
    default:
        return false;
    }
}

bool CopyBlob(void* dst, EZozType dstType, const ZozBlob& src)
{
    switch (dstType) {
    case eZozBlob:
        *static_cast<ZozBlob*>(dst) = src;
        return true;
    case eZozString:
        // A fixed placeholder: the content is not written out, so this text cannot be turned back
        // into the blob.
        return StoreText(dst, ZozString("<blob>"));
    default:
        return false;
    }
}

bool CopyDateTime(void* dst, EZozType dstType, const ZozDateTime& src)
{
    switch (dstType) {
    case eZozDateTime:
        *static_cast<ZozDateTime*>(dst) = src;
        return true;
    case eZozString:
        return StoreText(dst, src.toString());
    default:
        return false;
    }
}

} // namespace

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const signed char& src)
{
    // The specialisations for integers differ only in the row they pass, which decides the
    // destinations they refuse.
    return CopyInteger(dst, dstType, src, kNarrowRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned char& src)
{
    return CopyInteger(dst, dstType, src, kNarrowRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const short& src)
{
    return CopyInteger(dst, dstType, src, kShortRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned short& src)
{
    return CopyInteger(dst, dstType, src, kUShortRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned int& src)
{
    return CopyInteger(dst, dstType, src, kUIntRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const long long& src)
{
    return CopyInteger(dst, dstType, src, kWideRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const unsigned long long& src)
{
    return CopyInteger(dst, dstType, src, kWideRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const int& src)
{
    return CopyInteger(dst, dstType, src, kNarrowRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const bool& src)
{
    // Has to come before CopyInteger, which would write "1" or "0". The string source accepts
    // exactly "true" as true, so this spelling survives a round trip.
    if (dstType == eZozString)
        return StoreText(dst, ZozString(src ? "true" : "false"));
    return CopyInteger(dst, dstType, src, kNarrowRow);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const float& src)
{
    return CopyFloating(dst, dstType, src);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const double& src)
{
    return CopyFloating(dst, dstType, src);
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozHalfFloat& src)
{
    const float value = src.value();
    // Narrower than the float source: a half does not convert to integers, enumerations or bool.
    // Widening it to float loses nothing.
    switch (dstType) {
    case eZozHalfFloat:
        Store(dst, src);
        return true;
    case eZozFloat:
        Store(dst, value);
        return true;
    case eZozDouble:
        Store(dst, double(value));
        return true;
    case eZozDouble2:
        StoreSplat(dst, 2, value);
        return true;
    case eZozDouble3:
        StoreSplat(dst, 3, value);
        return true;
    case eZozString:
        return StoreText(dst, ZozString(value));
    case eZozBlob:
        return StoreBlob(dst, &src, int(sizeof src));
    default:
        return false;
    }
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozString& src)
{
    const char* text = src.Buffer();
    switch (dstType) {
    case eZozChar:
    case eZozUChar:
        // Clamped to int and then cut to the low byte: "300" gives 44 and "-1" gives 255.
        Store(dst, uint8_t(uint32_t(Atoi(text))));
        return true;
    case eZozShort:
    case eZozUShort:
        Store(dst, uint16_t(uint32_t(Atoi(text))));
        return true;
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        Store(dst, Atoi(text));
        return true;
    case eZozUInt:
        // strtoul accepts a minus sign and wraps, so "-1" gives 4294967295.
        Store(dst, uint32_t(std::strtoul(text, nullptr, 10)));
        return true;
    case eZozLongLong:
        Store(dst, std::strtoll(text, nullptr, 10));
        return true;
    case eZozULongLong:
        Store(dst, std::strtoull(text, nullptr, 10));
        return true;
    case eZozBool:
        // An exact, case-sensitive match: "True" and "1" both give false.
        Store(dst, bool(std::strcmp(text, "true") == 0));
        return true;
    // Text converts to double but not to float or half here; ZozTypeCopyStr has an overload for
    // the half.
    case eZozDouble:
        Store(dst, std::strtod(text, nullptr));
        return true;
    case eZozString:
        return StoreText(dst, src);
    case eZozBlob:
        return StoreBlob(dst, text, src.GetLen());
    case eZozDateTime:
        // The one conversion that can fail on its value; the destination then keeps its own.
        return static_cast<ZozDateTime*>(dst)->fromString(text);
    default:
        return false;
    }
}

template <> bool ZozTypeCopy(void* dst, EZozType dstType, const ZozDistance& src)
{
    // Numeric destinations take internalValue(), while the text form takes value() together with
    // unitName().
    switch (dstType) {
    case eZozHalfFloat:
        Store(dst, ZozHalfFloat(src.internalValue()));
        return true;
    case eZozFloat:
        Store(dst, src.internalValue());
        return true;
    case eZozDouble:
        Store(dst, double(src.internalValue()));
        return true;
    case eZozString:
        // The first argument is a ZozString reference, so this selects the two-argument overload
        // further down and does not recurse.
        return ZozTypeCopy(*static_cast<ZozString*>(dst), src);
    case eZozDistance:
        *static_cast<ZozDistance*>(dst) = src;
        return true;
    default:
        return false;
    }
}

bool ZozTypeCopy(void* dst, EZozType dstType, const void* src, EZozType srcType)
{
    // Into its own type most values are their bytes: no conversion to choose.
    if (dstType == srcType) {
        // A size of 0 marks a type that cannot be copied as bytes. It falls through to the switch,
        // where strings, for instance, are assigned as objects.
        if (const size_t size = ZozTypePlainCopySize(srcType)) {
            // A value may be copied onto itself.
            std::memmove(dst, src, size);
            return true;
        }
    }
    // Numbers and tuples are loaded into locals, so src may have any alignment. Strings, times,
    // blobs, distances and dates are used in place, so src must then point to a live, aligned
    // object.
    switch (srcType) {
    case eZozChar:
        return ZozTypeCopy(dst, dstType, Load<signed char>(src));
    case eZozUChar:
        return ZozTypeCopy(dst, dstType, Load<unsigned char>(src));
    case eZozShort:
        return ZozTypeCopy(dst, dstType, Load<short>(src));
    case eZozUShort:
        return ZozTypeCopy(dst, dstType, Load<unsigned short>(src));
    case eZozUInt:
        return ZozTypeCopy(dst, dstType, Load<unsigned int>(src));
    case eZozLongLong:
        return ZozTypeCopy(dst, dstType, Load<long long>(src));
    case eZozULongLong:
        return ZozTypeCopy(dst, dstType, Load<unsigned long long>(src));
    case eZozHalfFloat:
        return ZozTypeCopy(dst, dstType, Load<ZozHalfFloat>(src));
    // Loading it as bool would be undefined for a byte that is neither 0 nor 1.
    case eZozBool:
        // Read as a byte: any byte but 0 is true.
        return ZozTypeCopy(dst, dstType, bool(Load<unsigned char>(src) != 0));
    // Enumerations are read as int, so they convert to whatever an int converts to.
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        return ZozTypeCopy(dst, dstType, Load<int>(src));
    case eZozFloat:
        return ZozTypeCopy(dst, dstType, Load<float>(src));
    case eZozDouble:
        return ZozTypeCopy(dst, dstType, Load<double>(src));
    case eZozDouble2:
        return CopyDouble2(dst, dstType, Load<ZozDouble2>(src));
    case eZozDouble3:
        return CopyDouble3(dst, dstType, Load<ZozDouble3>(src));
    case eZozDouble4:
        return CopyDouble4(dst, dstType, Load<ZozDouble4>(src));
    case eZozDouble4x4:
        return CopyDouble4x4(dst, dstType, Load<ZozDouble4x4>(src));
    case eZozString:
        return ZozTypeCopy(dst, dstType, *static_cast<const ZozString*>(src));
    case eZozTime:
        return CopyTime(dst, dstType, *static_cast<const ZozTime*>(src));
    case eZozBlob:
        return CopyBlob(dst, dstType, *static_cast<const ZozBlob*>(src));
    case eZozDistance:
        return ZozTypeCopy(dst, dstType, *static_cast<const ZozDistance*>(src));
    case eZozDateTime:
        return CopyDateTime(dst, dstType, *static_cast<const ZozDateTime*>(src));
    default:
        // Undefined, reference and invalid types convert to nothing.
        return false;
    }
}

bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate2<double>& src)
{
    // Gives the same text as the untyped copy into eZozString, because both go through FixedList.
    dst = FixedList(src.mData, 2);
    return true;
}

bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate3<double>& src)
{
    dst = FixedList(src.mData, 3);
    return true;
}

bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate4<double>& src)
{
    dst = FixedList(src.mData, 4);
    return true;
}

bool ZozTypeCopy(ZozString& dst, const ZozVectorTemplate4<ZozVectorTemplate4<double>>& src)
{
    // Only row 0 is written, as in CopyDouble4x4.
    dst = FixedList(src.mData[0].mData, 4);
    return true;
}

bool ZozTypeCopy(ZozString& dst, const ZozDistance& src)
{
    // The number, one space and the unit name are joined in a local, and dst is assigned once the
    // text is complete.
    ZozString text(src.value());
    text += " ";
    text += src.unitName();
    dst = text;
    return true;
}

bool ZozTypeCopyStr(double& dst, const ZozString& src)
{
    // The ZozTypeCopyStr overloads return true whatever the text holds; here text with no number
    // gives 0. strtod expects the decimal separator of the current C locale.
    dst = std::strtod(src.Buffer(), nullptr);
    return true;
}

bool ZozTypeCopyStr(bool& dst, const ZozString& src)
{
    dst = std::strcmp(src.Buffer(), "true") == 0;
    return true;
}

bool ZozTypeCopyStr(int& dst, const ZozString& src)
{
    dst = Atoi(src.Buffer());
    return true;
}

bool ZozTypeCopyStr(signed char& dst, const ZozString& src)
{
    // Goes through the unsigned byte to keep the low 8 bits: "200" becomes -56.
    dst = static_cast<signed char>(uint8_t(uint32_t(Atoi(src.Buffer()))));
    return true;
}

bool ZozTypeCopyStr(unsigned char& dst, const ZozString& src)
{
    dst = uint8_t(uint32_t(Atoi(src.Buffer())));
    return true;
}

bool ZozTypeCopyStr(short& dst, const ZozString& src)
{
    // The same wrap at 16 bits: "40000" becomes 40000 - 65536 = -25536.
    dst = static_cast<short>(uint16_t(uint32_t(Atoi(src.Buffer()))));
    return true;
}

bool ZozTypeCopyStr(unsigned short& dst, const ZozString& src)
{
    // "70000" becomes 70000 - 65536 = 4464.
    dst = uint16_t(uint32_t(Atoi(src.Buffer())));
    return true;
}

bool ZozTypeCopyStr(unsigned int& dst, const ZozString& src)
{
    dst = uint32_t(std::strtoul(src.Buffer(), nullptr, 10));
    return true;
}

bool ZozTypeCopyStr(long long& dst, const ZozString& src)
{
    // strtoll itself stops at the ends of the 64-bit range, so no clamp is needed as in Atoi.
    dst = std::strtoll(src.Buffer(), nullptr, 10);
    return true;
}

bool ZozTypeCopyStr(unsigned long long& dst, const ZozString& src)
{
    // A minus sign wraps: "-1" gives 18446744073709551615.
    dst = std::strtoull(src.Buffer(), nullptr, 10);
    return true;
}

bool ZozTypeCopyStr(ZozHalfFloat& dst, const ZozString& src)
{
    // Narrowed from double to float and then to half, the same path a double source takes in
    // CopyFloating.
    dst = ZozHalfFloat(static_cast<float>(std::strtod(src.Buffer(), nullptr)));
    return true;
}

} // namespace zudavi
