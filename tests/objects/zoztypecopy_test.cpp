/*
 * Checks ZozTypeCopy between storage types, and ZozTypeCopyStr from text, by comparing results in
 * printed form. A Slot holds one value of a type chosen at run time, Render turns it into text,
 * and ConversionTable gives the text expected for the pairs that convert. The main test walks
 * every pair of kAllTypes, so a pair absent from the table has to be refused and leave the
 * destination alone. The other tests bring their own values for saturation, parsing, text forms
 * and blob sharing. The fixture sets the numeric locale and the time mode first, because the
 * expected texts depend on them.
 */
#include "zudavi/objects/zoztypecopy.h"

#include <cinttypes>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/time_state.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"

using namespace zudavi;

namespace {

// Sixteen doubles in four rows, the C++ type that goes with eZozDouble4x4.
typedef ZozVectorTemplate4<ZozVectorTemplate4<double>> Matrix;

// Serves as both the source and the destination list. ConversionTable needs one row for each entry
// here, so a new type takes a new row and a new cell in the rows of the sources that convert to
// it.
const EZozType kAllTypes[] = {eZozEnumStringList, eZozUndefined, eZozChar,      eZozUChar,     eZozShort,
                              eZozUShort,         eZozUInt,      eZozLongLong,  eZozULongLong, eZozHalfFloat,
                              eZozBool,           eZozInt,       eZozFloat,     eZozDouble,    eZozDouble2,
                              eZozDouble3,        eZozDouble4,   eZozDouble4x4, eZozEnum,      eZozString,
                              eZozTime,           eZozReference, eZozBlob,      eZozDistance,  eZozDateTime};

// One value of any storage type, made and destroyed with the 128-byte storage-word services; undefined and
// invalid types leave the bytes as they were.
struct Slot
{
    explicit Slot(EZozType type) : mType(type)
    {
        // The pattern goes in before allocation, so a type for which nothing is constructed still
        // has known bytes. The sentinel comes after it, because assigning a string, blob or time
        // needs a live object.
        std::memset(mBytes, 0x5A, sizeof mBytes);
        ZozTypeAllocate(mType, mWord, sizeof mBytes);
        FillSentinel();
    }
    // Uses the same type and size as the constructor, so mType must not change during the life of
    // the slot.
    ~Slot() { ZozTypeDeallocate(mType, mWord, sizeof mBytes); }
    // A copy would duplicate the raw storage of a string or blob, and two destructors would then
    // release the same object.
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;

    void* Get() { return &mWord; }
    // Nothing checks T against mType; the caller has to name the C++ type that belongs to the
    // slot's type.
    template <typename T> T& As() { return *reinterpret_cast<T*>(&mWord); }

    // Distinct from every converted value, so an untouched destination shows.
    void FillSentinel()
    {
        // Types with constructors are set by assignment, since overwriting their bytes would
        // destroy their inner state. Plain integers, enumerations, bool, half and reference take
        // the byte pattern in the default branch.
        switch (mType) {
        case eZozFloat:
            As<float>() = 9.0f;
            break;
        case eZozDouble:
        case eZozDouble2:
        case eZozDouble3:
        case eZozDouble4:
        case eZozDouble4x4:
            // The count follows from the type's size: 1, 2, 3, 4 or 16 doubles. The 9 is visible
            // in the table, where a double3 copied into a double4 gives (1,2,3,9).
            for (size_t i = 0; i < ZozTypeSizeOf(mType) / sizeof(double); ++i)
                reinterpret_cast<double*>(&mWord)[i] = 9.0;
            break;
        case eZozString:
            As<ZozString>() = "sentinel";
            break;
        case eZozTime:
            As<ZozTime>() = ZozTime(12345);
            break;
        case eZozBlob:
            As<ZozBlob>().Assign("zz", 2);
            break;
        case eZozDistance:
            As<ZozDistance>() = ZozDistance(9.0f, ZozSystemUnit::m);
            break;
        case eZozDateTime:
            As<ZozDateTime>() = ZozDateTime(1, 1, 2001, 1, 1, 1, 1);
            break;
        default:
            // A type without a size has nothing to fill and keeps the bytes the constructor set.
            if (ZozTypeSizeOf(mType) > 0)
                std::memset(&mWord, 0x5A, ZozTypeSizeOf(mType));
            break;
        }
    }

    EZozType mType;
    union {
        void* mWord;
        // Shares its address with mWord, so the value starts at the first byte. The 4x4 matrix
        // needs 16 * 8 = 128 bytes and fills the storage completely.
        alignas(16) unsigned char mBytes[128];
    };
};

// The attribute lets the compiler check arguments against the format string. It stands on a
// separate declaration because GCC does not accept it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    // vsnprintf cuts the text at 255 characters, so longer results have to be joined from several
    // calls, as Hex and Doubles do.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Writes two lowercase digits for each byte in memory order, so "ab" becomes 6162. A size of zero
// gives an empty text and never reads the pointer.
std::string Hex(const void* bytes, int size)
{
    std::string text;
    for (int i = 0; i < size; ++i)
        text += Format("%02x", static_cast<const unsigned char*>(bytes)[i]);
    return text;
}

// Seventeen significant digits tell any two different doubles apart, which is why 300.7 shows as
// 300.69999999999999 in the table. A matrix is printed as one flat run of sixteen values, so its
// expected text also fixes the order of rows in memory.
std::string Doubles(const void* value, int count)
{
    std::string text = "(";
    for (int i = 0; i < count; ++i) {
        double d;
        std::memcpy(&d, static_cast<const char*>(value) + i * sizeof d, sizeof d);
        text += Format(i ? ",%.17g" : "%.17g", d);
    }
    return text + ")";
}

// Copies the bytes instead of casting the pointer, which avoids trouble with alignment and
// aliasing. T has to be trivially copyable, so strings, times, blobs, distances and date-times are
// read through their own classes in Render.
template <typename T> T Read(const void* value)
{
    T v;
    std::memcpy(&v, value, sizeof v);
    return v;
}

// A readable form of a value of the type, for comparison with the table.
std::string Render(EZozType type, const void* value)
{
    // The type must match what is stored, as each branch reads the bytes on trust. Undefined,
    // reference and unknown types all give "-" whatever their bytes are.
    switch (type) {
    case eZozChar:
        return Format("%d", Read<signed char>(value));
    case eZozUChar:
    case eZozBool:
        // Bool is read as a byte, because the sentinel 0x5A is not a valid bool value. An
        // untouched bool destination therefore prints 90, which differs from both 0 and 1.
        return Format("%u", Read<unsigned char>(value));
    case eZozShort:
        return Format("%d", Read<short>(value));
    case eZozUShort:
        return Format("%u", Read<unsigned short>(value));
    case eZozUInt:
        return Format("%u", Read<unsigned int>(value));
    case eZozLongLong:
        return Format("%lld", Read<long long>(value));
    case eZozULongLong:
        return Format("%llu", Read<unsigned long long>(value));
    case eZozHalfFloat:
        // Prints the bit pattern instead of a number, so rounding, truncation and infinity can be
        // told apart: 1.0 is h3c00 and infinity is h7c00.
        return Format("h%04x", Read<unsigned short>(value));
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        return Format("%d", Read<int>(value));
    case eZozFloat:
        // Nine significant digits identify a float uniquely, so 300.7 narrowed to float appears as
        // 300.700012.
        return Format("%.9g", Read<float>(value));
    case eZozDouble:
        return Format("%.17g", Read<double>(value));
    case eZozDouble2:
        return Doubles(value, 2);
    case eZozDouble3:
        return Doubles(value, 3);
    case eZozDouble4:
        return Doubles(value, 4);
    case eZozDouble4x4:
        return Doubles(value, 16);
    case eZozString:
        return "'" + std::string(static_cast<const ZozString*>(value)->Buffer()) + "'";
    case eZozTime:
        // The raw tick count is printed, which keeps this form independent of the global time mode
        // and protocol.
        return Format("t%" PRId64, static_cast<const ZozTime*>(value)->Get());
    case eZozBlob: {
        const ZozBlob* blob = static_cast<const ZozBlob*>(value);
        return Format("b%d:", blob->Size()) + Hex(blob->Access(), blob->Size());
    }
    case eZozDistance: {
        const ZozDistance* distance = static_cast<const ZozDistance*>(value);
        // Value and scale factor are both shown, so a conversion that kept the number but changed
        // the unit would not match.
        return Format("%.9g@%g", distance->value(), distance->unit().GetScaleFactor());
    }
    case eZozDateTime:
        return "dt" + std::string(static_cast<const ZozDateTime*>(value)->toString().Buffer());
    default:
        return "-";
    }
}

// The expected form of a destination, or "raw": a blob of the source's own bytes.
struct Cell
{
    EZozType mDst;
    // Points to a string literal, so cells can be copied freely and nothing has to be released.
    const char* mExpected;
};

// One source value together with its accepted destinations. The name appears only in failure
// messages.
struct Row
{
    const char* mName;
    EZozType mSrc;
    // Writes the source value into a slot already constructed as mSrc. A plain function pointer is
    // enough because the lambdas in the table capture nothing.
    void (*mSet)(Slot&);
    std::vector<Cell> mAccepted; // every destination not listed refuses
};

// The rows of the integer sources shared by int and both enumerations.
std::vector<Cell> IntCells()
{
    // Narrowing keeps the low bits. -70000 has the low 16 bits 0xEE90, which is 61072 unsigned and
    // -4464 signed, and its low byte 0x90 is 144 or -112. As unsigned int it is 2^32 - 70000 =
    // 4294897296. The half is minus infinity, since the magnitude lies beyond the largest half,
    // 65504.
    return {{eZozChar, "-112"},
            {eZozUChar, "144"},
            {eZozShort, "-4464"},
            {eZozUShort, "61072"},
            {eZozUInt, "4294897296"},
            {eZozInt, "-70000"},
            {eZozEnum, "-70000"},
            {eZozEnumStringList, "-70000"},
            {eZozLongLong, "-70000"},
            {eZozULongLong, "18446744073709481616"},
            {eZozHalfFloat, "hfc00"},
            {eZozFloat, "-70000"},
            {eZozDouble, "-70000"},
            {eZozDouble2, "(-70000,-70000)"},
            {eZozDouble3, "(-70000,-70000,-70000)"},
            {eZozBool, "1"},
            {eZozString, "'-70000'"},
            {eZozBlob, "raw"}};
}

// Some refusals are easy to overlook. A short does not convert to char although an int does, the
// two 64-bit integers refuse float, and a half refuses the integers and bool. Text refuses float
// and half although it converts to double. Scalar numbers are repeated into double2 and double3,
// but double4 refuses them.
std::vector<Row> ConversionTable()
{
    // Integer text goes through int, so unsigned 4294967295 prints as -1 and 2^32 + 7 prints as 7.
    // Double 300.7 becomes 300, or 0x12C, whose low byte 0x2C gives the chars 44. Reading the date
    // text as a number stops at the first slash and gives 31. Its blob holds the 23 characters
    // without a terminator, so that cell is spelled out instead of using "raw". A distance of 2.54
    // cm converts to the number 1, its length in inches.
    return {
        {"char -5",
         eZozChar,
         [](Slot& s) { s.As<signed char>() = -5; },
         {{eZozChar, "-5"},
          {eZozUChar, "251"},
          {eZozShort, "-5"},
          {eZozUShort, "65531"},
          {eZozUInt, "4294967291"},
          {eZozInt, "-5"},
          {eZozEnum, "-5"},
          {eZozEnumStringList, "-5"},
          {eZozLongLong, "-5"},
          {eZozULongLong, "18446744073709551611"},
          {eZozHalfFloat, "hc500"},
          {eZozFloat, "-5"},
          {eZozDouble, "-5"},
          {eZozDouble2, "(-5,-5)"},
          {eZozDouble3, "(-5,-5,-5)"},
          {eZozBool, "1"},
          {eZozString, "'-5'"},
          {eZozBlob, "raw"}}},
        {"uchar 200",
         eZozUChar,
         [](Slot& s) { s.As<unsigned char>() = 200; },
         {{eZozChar, "-56"},
          {eZozUChar, "200"},
          {eZozShort, "200"},
          {eZozUShort, "200"},
          {eZozUInt, "200"},
          {eZozInt, "200"},
          {eZozEnum, "200"},
          {eZozEnumStringList, "200"},
          {eZozLongLong, "200"},
          {eZozULongLong, "200"},
          {eZozHalfFloat, "h5a40"},
          {eZozFloat, "200"},
          {eZozDouble, "200"},
          {eZozDouble2, "(200,200)"},
          {eZozDouble3, "(200,200,200)"},
          {eZozBool, "1"},
          {eZozString, "'200'"},
          {eZozBlob, "raw"}}},
        {"short -300",
         eZozShort,
         [](Slot& s) { s.As<short>() = -300; },
         {{eZozShort, "-300"},
          {eZozUShort, "65236"},
          {eZozUInt, "4294966996"},
          {eZozInt, "-300"},
          {eZozEnum, "-300"},
          {eZozEnumStringList, "-300"},
          {eZozLongLong, "-300"},
          {eZozULongLong, "18446744073709551316"},
          {eZozHalfFloat, "hdcb0"},
          {eZozFloat, "-300"},
          {eZozDouble, "-300"},
          {eZozDouble2, "(-300,-300)"},
          {eZozDouble3, "(-300,-300,-300)"},
          {eZozBool, "1"},
          {eZozString, "'-300'"},
          {eZozBlob, "raw"}}},
        {"ushort 65535",
         eZozUShort,
         [](Slot& s) { s.As<unsigned short>() = 65535; },
         {{eZozUShort, "65535"},
          {eZozUInt, "65535"},
          {eZozInt, "65535"},
          {eZozEnum, "65535"},
          {eZozEnumStringList, "65535"},
          {eZozLongLong, "65535"},
          {eZozULongLong, "65535"},
          {eZozHalfFloat, "h7bff"}, // truncated to the largest half, not rounded to infinity
          {eZozFloat, "65535"},
          {eZozDouble, "65535"},
          {eZozDouble2, "(65535,65535)"},
          {eZozDouble3, "(65535,65535,65535)"},
          {eZozBool, "1"},
          {eZozString, "'65535'"},
          {eZozBlob, "raw"}}},
        {"uint 4294967295",
         eZozUInt,
         [](Slot& s) { s.As<unsigned int>() = 4294967295u; },
         {{eZozUInt, "4294967295"},
          {eZozInt, "-1"},
          {eZozEnum, "-1"},
          {eZozEnumStringList, "-1"},
          {eZozLongLong, "4294967295"},
          {eZozULongLong, "4294967295"},
          {eZozHalfFloat, "h7c00"},
          {eZozFloat, "4.2949673e+09"},
          {eZozDouble, "4294967295"},
          {eZozDouble2, "(4294967295,4294967295)"},
          {eZozDouble3, "(4294967295,4294967295,4294967295)"},
          {eZozBool, "1"},
          {eZozString, "'-1'"},
          {eZozBlob, "raw"}}},
        {"long long 2^32 + 7",
         eZozLongLong,
         [](Slot& s) { s.As<long long>() = 4294967303LL; },
         {{eZozUInt, "7"},
          {eZozInt, "7"},
          {eZozEnum, "7"},
          {eZozEnumStringList, "7"},
          {eZozLongLong, "4294967303"},
          {eZozULongLong, "4294967303"},
          {eZozHalfFloat, "h7c00"},
          {eZozDouble, "4294967303"},
          {eZozDouble2, "(4294967303,4294967303)"},
          {eZozDouble3, "(4294967303,4294967303,4294967303)"},
          {eZozBool, "1"},
          {eZozString, "'7'"},
          {eZozBlob, "raw"}}},
        {"unsigned long long max",
         eZozULongLong,
         [](Slot& s) { s.As<unsigned long long>() = ~0ULL; },
         {{eZozUInt, "4294967295"},
          {eZozInt, "-1"},
          {eZozEnum, "-1"},
          {eZozEnumStringList, "-1"},
          {eZozLongLong, "-1"},
          {eZozULongLong, "18446744073709551615"},
          {eZozHalfFloat, "h7c00"},
          {eZozDouble, "1.8446744073709552e+19"},
          {eZozDouble2, "(1.8446744073709552e+19,1.8446744073709552e+19)"},
          {eZozDouble3, "(1.8446744073709552e+19,1.8446744073709552e+19,1.8446744073709552e+19)"},
          {eZozBool, "1"},
          {eZozString, "'-1'"},
          {eZozBlob, "raw"}}},
        {"half -2.5",
         eZozHalfFloat,
         [](Slot& s) { s.As<ZozHalfFloat>() = ZozHalfFloat(-2.5f); },
         {{eZozHalfFloat, "hc100"},
          {eZozFloat, "-2.5"},
          {eZozDouble, "-2.5"},
          {eZozDouble2, "(-2.5,-2.5)"},
          {eZozDouble3, "(-2.5,-2.5,-2.5)"},
          {eZozString, "'-2.500000'"},
          {eZozBlob, "raw"}}},
        {"bool true",
         eZozBool,
         [](Slot& s) { s.As<bool>() = true; },
         {{eZozChar, "1"},
          {eZozUChar, "1"},
          {eZozShort, "1"},
          {eZozUShort, "1"},
          {eZozUInt, "1"},
          {eZozInt, "1"},
          {eZozEnum, "1"},
          {eZozEnumStringList, "1"},
          {eZozLongLong, "1"},
          {eZozULongLong, "1"},
          {eZozHalfFloat, "h3c00"},
          {eZozFloat, "1"},
          {eZozDouble, "1"},
          {eZozDouble2, "(1,1)"},
          {eZozDouble3, "(1,1,1)"},
          {eZozBool, "1"},
          {eZozString, "'true'"},
          {eZozBlob, "raw"}}},
        {"int -70000", eZozInt, [](Slot& s) { s.As<int>() = -70000; }, IntCells()},
        {"enum -70000", eZozEnum, [](Slot& s) { s.As<int>() = -70000; }, IntCells()},
        {"enum string list -70000", eZozEnumStringList, [](Slot& s) { s.As<int>() = -70000; }, IntCells()},
        {"float -1.5",
         eZozFloat,
         [](Slot& s) { s.As<float>() = -1.5f; },
         {{eZozChar, "-1"},
          {eZozUChar, "255"},
          {eZozShort, "-1"},
          {eZozUShort, "65535"},
          {eZozUInt, "4294967295"}, // through a signed 64-bit integer
          {eZozInt, "-1"},
          {eZozEnum, "-1"},
          {eZozEnumStringList, "-1"},
          {eZozLongLong, "-1"},
          {eZozULongLong, "0"}, // saturates: no negative unsigned value
          {eZozHalfFloat, "hbe00"},
          {eZozFloat, "-1.5"},
          {eZozDouble, "-1.5"},
          {eZozDouble2, "(-1.5,-1.5)"},
          {eZozDouble3, "(-1.5,-1.5,-1.5)"},
          {eZozBool, "1"},
          {eZozString, "'-1.500000'"},
          {eZozBlob, "raw"}}},
        {"double 300.7",
         eZozDouble,
         [](Slot& s) { s.As<double>() = 300.7; },
         {{eZozChar, "44"},
          {eZozUChar, "44"},
          {eZozShort, "300"},
          {eZozUShort, "300"},
          {eZozUInt, "300"},
          {eZozInt, "300"},
          {eZozEnum, "300"},
          {eZozEnumStringList, "300"},
          {eZozLongLong, "300"},
          {eZozULongLong, "300"},
          {eZozHalfFloat, "h5cb2"},
          {eZozFloat, "300.700012"},
          {eZozDouble, "300.69999999999999"},
          {eZozDouble2, "(300.69999999999999,300.69999999999999)"},
          {eZozDouble3, "(300.69999999999999,300.69999999999999,300.69999999999999)"},
          {eZozBool, "1"},
          {eZozString, "'300.700000'"},
          {eZozBlob, "raw"}}},
        {"double2 (1.5, -2)",
         eZozDouble2,
         [](Slot& s) { s.As<ZozDouble2>() = ZozDouble2(1.5, -2); },
         {{eZozDouble, "1.5"}, {eZozDouble2, "(1.5,-2)"}, {eZozString, "'1.500000,-2.000000'"}, {eZozBlob, "raw"}}},
        {"double3 (1, 2, 3)",
         eZozDouble3,
         [](Slot& s) { s.As<ZozDouble3>() = ZozDouble3(1, 2, 3); },
         {{eZozDouble, "1"},
          {eZozDouble3, "(1,2,3)"},
          {eZozDouble4, "(1,2,3,9)"}, // the fourth keeps its value
          {eZozString, "'1.000000,2.000000,3.000000'"},
          {eZozBlob, "raw"}}},
        {"double4 (1, 2, 3, 4)",
         eZozDouble4,
         [](Slot& s) { s.As<ZozDouble4>() = ZozDouble4(1, 2, 3, 4); },
         {{eZozDouble, "1"},
          {eZozDouble3, "(1,2,3)"},
          {eZozDouble4, "(1,2,3,4)"},
          {eZozString, "'1.000000,2.000000,3.000000,4.000000'"},
          {eZozBlob, "raw"}}},
        {"matrix 1..16",
         eZozDouble4x4,
         [](Slot& s) {
             // Element i goes to row i / 4 and column i % 4, so i = 6 writes 7 to [1][2].
             for (int i = 0; i < 16; ++i)
                 s.As<Matrix>()[i / 4][i % 4] = i + 1;
         },
         {{eZozDouble, "1"},
          {eZozDouble4x4, "(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"},
          {eZozString, "'1.000000,2.000000,3.000000,4.000000'"}, // row 0 only
          {eZozBlob, "raw"}}},
        {"string date",
         eZozString,
         [](Slot& s) { s.As<ZozString>() = "31/12/2020 23:59:59.999"; },
         {{eZozChar, "31"},
          {eZozUChar, "31"},
          {eZozShort, "31"},
          {eZozUShort, "31"},
          {eZozUInt, "31"},
          {eZozInt, "31"},
          {eZozEnum, "31"},
          {eZozEnumStringList, "31"},
          {eZozLongLong, "31"},
          {eZozULongLong, "31"},
          {eZozDouble, "31"},
          {eZozBool, "0"},
          {eZozString, "'31/12/2020 23:59:59.999'"},
          {eZozBlob, "b23:33312f31322f323032302032333a35393a35392e393939"},
          {eZozDateTime, "dt31/12/2020 23:59:59.999"}}},
        {"time 1.5 s",
         eZozTime,
         [](Slot& s) { s.As<ZozTime>() = ZozTime(211680000); },
         {{eZozDouble, "1.5"}, {eZozString, "'45'"}, {eZozTime, "t211680000"}, {eZozBlob, "raw"}}},
        {"reference", eZozReference, [](Slot& s) { s.As<void*>() = &s; }, {}},
        {"undefined", eZozUndefined, [](Slot&) {}, {}},
        {"blob ab",
         eZozBlob,
         [](Slot& s) { s.As<ZozBlob>().Assign("ab", 2); },
         {{eZozBlob, "b2:6162"}, {eZozString, "'<blob>'"}}},
        {"distance 2.54 cm",
         eZozDistance,
         [](Slot& s) { s.As<ZozDistance>() = ZozDistance(2.54f, "cm"); },
         {{eZozHalfFloat, "h3c00"},
          {eZozFloat, "1"},
          {eZozDouble, "1"},
          {eZozString, "'2.540000 cm'"},
          {eZozDistance, "2.53999996@1"}}},
        {"date-time",
         eZozDateTime,
         [](Slot& s) { s.As<ZozDateTime>() = ZozDateTime(31, 12, 2020, 23, 59, 59, 999); },
         {{eZozDateTime, "dt31/12/2020 23:59:59.999"}, {eZozString, "'31/12/2020 23:59:59.999'"}}},
    };
}

// A null result means that the pair has to be refused. Otherwise the pointer leads into the row's
// own vector and is valid only as long as the row is.
const Cell* FindCell(const Row& row, EZozType dst)
{
    for (const Cell& cell : row.mAccepted) {
        if (cell.mDst == dst)
            return &cell;
    }
    return nullptr;
}

class ZozTypeCopyTable : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        // The override hides the base version, so the base setup has to be called by hand.
        TimeStateTest::SetUp();
        // printf and strtod take the decimal separator from this locale category. With a comma
        // locale, "1.500000" would print as "1,500000" and no longer match.
        ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
        // The text of a time depends on these two settings: 1.5 seconds at 30 frames a second is
        // frame 45, the '45' expected in the table.
        ZozTime::SetGlobalTimeMode(ZozTime::eRate30);
        ZozTime::SetGlobalTimeProtocol(ZozTime::eFrameCount);
    }
};

} // namespace

TEST_F(ZozTypeCopyTable, EverySourceAndDestination)
{
    const std::vector<Row> rows = ConversionTable();
    // Compares counts only: it stops a type added to kAllTypes without a row, but does not notice
    // two rows for the same source.
    ASSERT_EQ(rows.size(), std::size(kAllTypes));
    for (const Row& row : rows) {
        // One source slot serves all destinations of the row, so a conversion that altered its
        // source would spoil the checks after it.
        Slot src(row.mSrc);
        row.mSet(src);
        // Computed from the source's own bytes, so the table need not spell out the machine's byte
        // order. For char -5 this is "b1:fb". It is taken before any conversion has run.
        const std::string raw =
            Format("b%d:", int(ZozTypeSizeOf(row.mSrc))) + Hex(src.Get(), int(ZozTypeSizeOf(row.mSrc)));
        for (EZozType dstType : kAllTypes) {
            Slot dst(dstType);
            // Normally the sentinel in printed form, kept to show later that a refused conversion
            // wrote nothing.
            const std::string before = Render(dstType, dst.Get());
            const Cell* cell = FindCell(row, dstType);
            const bool converted = ZozTypeCopy(dst.Get(), dstType, src.Get(), row.mSrc);
            // Checked in both directions: a listed pair that is refused fails, and so does an
            // unlisted pair that converts.
            EXPECT_EQ(converted, cell != nullptr) << row.mName << " -> " << dstType;
            if (!cell) {
                EXPECT_EQ(Render(dstType, dst.Get()), before) << row.mName << " -> " << dstType << " changed";
                continue;
            }
            // Compares the characters, not the pointers, because equal literals need not share an
            // address.
            const std::string expected = std::strcmp(cell->mExpected, "raw") == 0 ? raw : cell->mExpected;
            EXPECT_EQ(Render(dstType, dst.Get()), expected) << row.mName << " -> " << dstType;
        }
    }
}

TEST_F(ZozTypeCopyTable, InvalidTypesConvertNothing)
{
    // Values on both sides of the valid range, near and far, so that a lookup by type has to check
    // its lower and its upper bound.
    const EZozType kInvalid[] = {EZozType(-16), EZozType(-1), EZozType(24), EZozType(1000)};
    // Only lends a valid source address; its bytes should not matter when the source type is
    // invalid.
    Slot value(eZozDouble);
    for (EZozType invalid : kInvalid) {
        for (EZozType other : kAllTypes) {
            Slot dst(other);
            const std::string before = Render(other, dst.Get());
            EXPECT_FALSE(ZozTypeCopy(dst.Get(), other, value.Get(), invalid)) << invalid << " -> " << other;
            EXPECT_EQ(Render(other, dst.Get()), before);
            Slot src(other);
            // Gives the refused call real memory to point at. Only the return value is checked in
            // this direction.
            Slot sink(eZozDouble);
            EXPECT_FALSE(ZozTypeCopy(sink.Get(), invalid, src.Get(), other)) << other << " -> " << invalid;
        }
    }
}

// Floating-point values that no integer destination holds saturate instead of overflowing; each case runs from
// double and, where the value is a float too, from float.
TEST_F(ZozTypeCopyTable, FloatingPointSaturatesIntoIntegers)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        // False for 1e300, which lies outside the range of float. The other values give the same
        // expected text from both types; 3e9 and 2^63, for instance, are exact as floats.
        bool asFloatToo;
        EZozType dst;
        const char* expected;
    };
    // Small types are reached through a wider integer that saturates first and is then cut.
    // Infinity becomes 2147483647, whose low byte 0xFF is char -1. For unsigned int the step is 64
    // bits wide, so 1e300 becomes the largest signed value and its low 32 bits give 4294967295.
    // NaN converts to 0 as an integer but to true as a bool, while -0.0 equals zero and gives
    // false.
    const Case kCases[] = {
        {kNaN, true, eZozInt, "0"},
        {kNaN, true, eZozLongLong, "0"},
        {kNaN, true, eZozULongLong, "0"},
        {kNaN, true, eZozUInt, "0"},
        {kInf, true, eZozInt, "2147483647"},
        {-kInf, true, eZozInt, "-2147483648"},
        {3e9, true, eZozInt, "2147483647"},
        {-3e9, true, eZozInt, "-2147483648"},
        {3e9, true, eZozUInt, "3000000000"}, // exact through 64 bits
        {1e300, false, eZozUInt, "4294967295"},
        {1e300, false, eZozLongLong, "9223372036854775807"},
        {-1e300, false, eZozLongLong, "-9223372036854775808"},
        {0x1p63, true, eZozULongLong, "9223372036854775808"}, // from 2^63 up as unsigned
        {1e300, false, eZozULongLong, "18446744073709551615"},
        {-0.5, true, eZozULongLong, "0"},
        {kInf, true, eZozChar, "-1"},   // 2147483647 in the low byte
        {-kInf, true, eZozUShort, "0"}, // -2147483648 in the low 16 bits
        {2.5, true, eZozInt, "2"},
        {-2.5, true, eZozInt, "-2"},
        {kNaN, true, eZozBool, "1"},
        {-0.0, true, eZozBool, "0"},
        {1e300, false, eZozFloat, "inf"},
    };
    for (const Case& c : kCases) {
        Slot fromDouble(c.dst);
        // This overload is given no source type, so the C++ type of the argument decides: double
        // here, float in the second half. A refusal ends the whole test, as there would be no
        // result to render.
        ASSERT_TRUE(ZozTypeCopy(fromDouble.Get(), c.dst, c.value));
        EXPECT_EQ(Render(c.dst, fromDouble.Get()), c.expected) << c.value << " as double -> " << c.dst;
        if (!c.asFloatToo)
            continue;
        Slot fromFloat(c.dst);
        ASSERT_TRUE(ZozTypeCopy(fromFloat.Get(), c.dst, float(c.value)));
        EXPECT_EQ(Render(c.dst, fromFloat.Get()), c.expected) << c.value << " as float -> " << c.dst;
    }
}

TEST_F(ZozTypeCopyTable, TextParsesLikeTheCLibrary)
{
    struct Case
    {
        const char* text;
        EZozType dst;
        const char* expected;
    };
    // Parsing skips leading blanks, stops at the first character that does not fit and gives 0
    // when there are no digits. Text for int saturates at the limits of int, while "300" for
    // unsigned char is cut to 300 - 256 = 44. For bool only the exact lowercase word counts among
    // these cases, so "True" succeeds with the value false. Blobs take the characters without a
    // terminator, and an empty text gives an empty blob.
    const Case kCases[] = {
        {"12abc", eZozInt, "12"},
        {"abc", eZozInt, "0"},
        {" 42", eZozInt, "42"},
        {"300", eZozUChar, "44"},
        {"-1", eZozUInt, "4294967295"},
        {"99999999999", eZozInt, "2147483647"}, // saturates instead of overflowing
        {"-99999999999", eZozInt, "-2147483648"},
        {"99999999999999999999", eZozLongLong, "9223372036854775807"},
        {"18446744073709551615", eZozULongLong, "18446744073709551615"},
        {"True", eZozBool, "0"},
        {"true", eZozBool, "1"},
        {"1.5e3x", eZozDouble, "1500"},
        {"", eZozBlob, "b0:"},
        {"abc", eZozBlob, "b3:616263"},
    };
    for (const Case& c : kCases) {
        Slot dst(c.dst);
        ASSERT_TRUE(ZozTypeCopy(dst.Get(), c.dst, ZozString(c.text))) << c.text;
        EXPECT_EQ(Render(c.dst, dst.Get()), c.expected) << c.text << " -> " << c.dst;
    }
}

TEST_F(ZozTypeCopyTable, DateTimeTextThatFailsKeepsTheDestination)
{
    ZozDateTime value(1, 2, 2003, 4, 5, 6, 7);
    // Day 32 is rejected, and the comparison below shows that no field was written before the
    // failure was found.
    EXPECT_FALSE(ZozTypeCopy(&value, eZozDateTime, ZozString("32/12/2020 00:00:00.000")));
    EXPECT_EQ(value, ZozDateTime(1, 2, 2003, 4, 5, 6, 7));
    EXPECT_TRUE(ZozTypeCopy(&value, eZozDateTime, ZozString("31/12/2020 23:59:59.999")));
    EXPECT_EQ(value, ZozDateTime(31, 12, 2020, 23, 59, 59, 999));
}

TEST_F(ZozTypeCopyTable, WideIntegersToText)
{
    ZozString text;
    // 2^32 has only zeros in its low 32 bits, so the text is "0", the same value as the conversion
    // to int below.
    EXPECT_TRUE(ZozTypeCopy(&text, eZozString, 4294967296LL));
    EXPECT_EQ(text, "0");
    // Starts at 5 so that the 0 expected afterwards proves a write took place.
    int asInt = 5;
    EXPECT_TRUE(ZozTypeCopy(&asInt, eZozInt, 4294967296LL));
    EXPECT_EQ(asInt, 0);
}

TEST_F(ZozTypeCopyTable, BlobDestinationSharesTheSourceBuffer)
{
    ZozBlob source("abc", 3);
    ZozBlob destination("zz", 2);
    ASSERT_TRUE(ZozTypeCopy(&destination, eZozBlob, &source, eZozBlob));
    // Equal addresses show that the buffer is shared. The table cannot show this, as it compares
    // only size and bytes. The destination's earlier content "zz" is replaced.
    EXPECT_EQ(destination.Access(), source.Access());
}

TEST_F(ZozTypeCopyTable, TextForms)
{
    ZozString text;
    // The two-argument form writes to a string and takes the source type from the argument.
    EXPECT_TRUE(ZozTypeCopy(text, ZozDouble2(1, 2)));
    EXPECT_EQ(text, "1.000000,2.000000");
    EXPECT_TRUE(ZozTypeCopy(text, ZozDouble3(1, 2, 3)));
    EXPECT_EQ(text, "1.000000,2.000000,3.000000");
    EXPECT_TRUE(ZozTypeCopy(text, ZozDouble4(-1, 0.5, 1e6, 4)));
    EXPECT_EQ(text, "-1.000000,0.500000,1000000.000000,4.000000");
    Matrix identity;
    // Sets only the diagonal; the zeros expected below come from the default construction of
    // Matrix. Just row 0 reaches the text, so the other three ones do not appear.
    for (int i = 0; i < 4; ++i)
        identity[i][i] = 1;
    EXPECT_TRUE(ZozTypeCopy(text, identity));
    EXPECT_EQ(text, "1.000000,0.000000,0.000000,0.000000");
    EXPECT_TRUE(ZozTypeCopy(text, ZozDistance(2.5f, ZozSystemUnit::cm)));
    EXPECT_EQ(text, "2.500000 cm");
    // A unit made from bare factors has no short name such as cm, so the text says "custom unit".
    EXPECT_TRUE(ZozTypeCopy(text, ZozDistance(1.0f, ZozSystemUnit(3.0, 1.0))));
    EXPECT_EQ(text, "1.000000 custom unit");
    // The largest doubles still fit the text.
    const double kMax = std::numeric_limits<double>::max();
    EXPECT_TRUE(ZozTypeCopy(text, ZozDouble4(-kMax, -kMax, -kMax, -kMax)));
    // Each value takes a minus sign, 309 digits, a point and 6 decimals, 317 characters in all.
    // Four of them and three commas make 1271, so a smaller text buffer in the conversion would
    // show here.
    EXPECT_EQ(text.GetLen(), 4 * 317 + 3);
}

// Runs without the locale fixture. A C++ program starts in the "C" locale, whose decimal point the
// texts " 2.5x" and "1.0009" need.
TEST(ZozTypeCopyStr, Parses)
{
    double d = 0;
    bool b = true;
    int i = 0;
    signed char c = 0;
    unsigned char uc = 0;
    short s = 0;
    unsigned short us = 0;
    unsigned int ui = 0;
    long long ll = 0;
    unsigned long long ull = 0;
    ZozHalfFloat h;
    EXPECT_TRUE(ZozTypeCopyStr(d, ZozString(" 2.5x")));
    EXPECT_EQ(d, 2.5);
    // The call succeeds yet stores false, because the comparison is case-sensitive. The variable
    // starts as true so that the write shows.
    EXPECT_TRUE(ZozTypeCopyStr(b, ZozString("TRUE")));
    EXPECT_FALSE(b);
    EXPECT_TRUE(ZozTypeCopyStr(i, ZozString("-17z")));
    EXPECT_EQ(i, -17);
    // Small integers wrap instead of saturating: 200 - 256 = -56 here, and further down 40000 -
    // 65536 = -25536 and 65537 - 65536 = 1.
    EXPECT_TRUE(ZozTypeCopyStr(c, ZozString("200")));
    EXPECT_EQ(c, -56);
    EXPECT_TRUE(ZozTypeCopyStr(uc, ZozString("-1")));
    EXPECT_EQ(uc, 255);
    EXPECT_TRUE(ZozTypeCopyStr(s, ZozString("40000")));
    EXPECT_EQ(s, -25536);
    EXPECT_TRUE(ZozTypeCopyStr(us, ZozString("65537")));
    EXPECT_EQ(us, 1);
    // 2^32 + 1 leaves 1, so the text is read in more than 32 bits and then cut; saturation would
    // give 4294967295.
    EXPECT_TRUE(ZozTypeCopyStr(ui, ZozString("4294967297")));
    EXPECT_EQ(ui, 1u);
    EXPECT_TRUE(ZozTypeCopyStr(ll, ZozString("-9000000000")));
    EXPECT_EQ(ll, -9000000000LL);
    // Needs an unsigned parse, since a signed one would stop at 9223372036854775807.
    EXPECT_TRUE(ZozTypeCopyStr(ull, ZozString("18446744073709551615")));
    EXPECT_EQ(ull, ~0ULL);
    // The next half above 1 is 1 + 1/1024, about 1.00098. 1.0009 lies just below it and is cut
    // down to 1.0, or 0x3C00, where rounding to the nearest would give 0x3C01.
    EXPECT_TRUE(ZozTypeCopyStr(h, ZozString("1.0009")));
    EXPECT_EQ(h.internal_value(), 0x3C00);
}
