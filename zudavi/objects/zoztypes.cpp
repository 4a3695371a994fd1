/*
 * Looks up the size and component count of storage types in one constant table, and makes,
 * destroys and compares their values through untyped pointers. Allocation and deallocation first
 * reject types that hold no value, then compare the size from the table with the room given to
 * choose between the caller's storage word and the heap. One pair of helpers runs the constructors
 * and destructors for both places. Nothing records how a value was made, so it must be released
 * with the same type and room.
 */
#include "zudavi/objects/zoztypes.h"

#include <cstring>
#include <new>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/base/zozvectortemplate.h"
#include "zudavi/objects/zozblob.h"
#include "zudavi/objects/zozdatetime.h"
#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zozhalffloat.h"

namespace zudavi {

namespace {

typedef ZozVectorTemplate4<ZozVectorTemplate4<double>> ZozDouble4x4;

// One table row; a size of 0 marks a type that holds no value.
struct TypeInfo
{
    size_t mSize;
    // Numeric channels of the value; 0 where the value is not made of plain numbers, as for
    // strings, times and references.
    int mComponents;
};

// Indexed by type + 17; -16 to -1 are undefined.
const TypeInfo gsTypeInfo[] = {
    {4, 1}, // eZozEnumStringList
    {0, 0}, // -16 to -1
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},
    {0, 0},                     // eZozUndefined
    {1, 1},                     // eZozChar
    {1, 1},                     // eZozUChar
    {2, 1},                     // eZozShort
    {2, 1},                     // eZozUShort
    {4, 1},                     // eZozUInt
    {8, 1},                     // eZozLongLong
    {8, 1},                     // eZozULongLong
    {sizeof(ZozHalfFloat), 1},  // eZozHalfFloat
    {1, 1},                     // eZozBool
    {4, 1},                     // eZozInt
    {4, 1},                     // eZozFloat
    {8, 1},                     // eZozDouble
    {sizeof(ZozDouble2), 2},    // eZozDouble2
    {sizeof(ZozDouble3), 3},    // eZozDouble3
    {sizeof(ZozDouble4), 4},    // eZozDouble4
    {sizeof(ZozDouble4x4), 16}, // eZozDouble4x4
    {4, 1},                     // eZozEnum
    {sizeof(ZozString), 0},     // eZozString
    {sizeof(ZozTime), 0},       // eZozTime
    {8, 0},                     // eZozReference
    {sizeof(ZozBlob), 0},       // eZozBlob
    {sizeof(ZozDistance), 0},   // eZozDistance
    {sizeof(ZozDateTime), 0},   // eZozDateTime
};
// The lookups index with type + 17, so a new type needs its row at the matching place: -17 reads
// row 0, 12 reads row 29 and 23 reads row 40.
static_assert(sizeof(gsTypeInfo) / sizeof(gsTypeInfo[0]) == 41, "one row per value from -17 to 23");
// Comparison walks a matrix as 16 consecutive doubles, which holds only without padding between
// the rows.
static_assert(sizeof(ZozDouble4x4) == 128, "four rows of four doubles");
static_assert(sizeof(ZozString) == 8 && sizeof(ZozTime) == 8, "strings and times live inline");

// The types that hold a value: -17 and 1 to 23.
bool IsValueType(EZozType type)
{
    // References pass this test, so they can be allocated as zero bytes, although ZozTypeCompare
    // answers false for them.
    return type == eZozEnumStringList || (type >= eZozChar && type <= eZozDateTime);
}

// The zero of the type at where, which has room for ZozTypeSizeOf(type) bytes; padding bytes are zero too.
void Construct(EZozType type, void* where)
{
    // Scalars, tuples and references are complete after this fill; the class types below are then
    // constructed over it.
    std::memset(where, 0, ZozTypeSizeOf(type));
    switch (type) {
    case eZozString:
        new (where) ZozString();
        break;
    case eZozTime:
        new (where) ZozTime();
        break;
    case eZozBlob:
        new (where) ZozBlob();
        break;
    case eZozDistance:
        new (where) ZozDistance();
        break;
    case eZozDateTime:
        new (where) ZozDateTime();
        break;
    default:
        break;
    }
}

void Destroy(EZozType type, void* where)
{
    // Types without a case, times and date-times among them, are released without a destructor
    // call.
    switch (type) {
    case eZozString:
        static_cast<ZozString*>(where)->~ZozString();
        break;
    case eZozBlob:
        static_cast<ZozBlob*>(where)->~ZozBlob();
        break;
    case eZozDistance:
        static_cast<ZozDistance*>(where)->~ZozDistance();
        break;
    default:
        break;
    }
}

template <typename T> bool SameBits(const void* a, const void* b)
{
    return std::memcmp(a, b, sizeof(T)) == 0;
}

template <typename T> bool SameValue(const void* a, const void* b)
{
    // Copied into locals, so a and b need no alignment for T. Unlike a byte comparison, == makes
    // 0.0 equal to -0.0.
    T left, right;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    return left == right;
}

bool SameDoubles(const void* a, const void* b, int count)
{
    for (int i = 0; i < count; ++i) {
        if (!SameValue<double>(static_cast<const double*>(a) + i, static_cast<const double*>(b) + i))
            return false;
    }
    return true;
}

} // namespace

size_t ZozTypeSizeOf(EZozType type)
{
    if (type < eZozEnumStringList || type > eZozDateTime)
        return 0;
    return gsTypeInfo[type + 17].mSize;
}

int ZozTypeComponentCount(EZozType type)
{
    if (type < eZozEnumStringList || type > eZozDateTime)
        return 0;
    return gsTypeInfo[type + 17].mComponents;
}

void* ZozTypeAllocate(EZozType type)
{
    if (!IsValueType(type))
        return nullptr;
    void* value = ZozMalloc(ZozTypeSizeOf(type));
    Construct(type, value);
    return value;
}

bool ZozTypeAllocate(EZozType type, void*& storage, size_t room)
{
    if (!IsValueType(type))
        return false;
    // With room for 8 bytes a double is built in the storage word itself, while the 16 bytes of a
    // double pair go to the heap and the word receives their address.
    if (ZozTypeSizeOf(type) > room) {
        storage = ZozTypeAllocate(type);
        return storage != nullptr;
    }
    Construct(type, &storage);
    return true;
}

bool ZozTypeDeallocate(EZozType type, void* value)
{
    if (!IsValueType(type))
        return false;
    if (!value)
        return true;
    Destroy(type, value);
    ZozFree(value);
    return true;
}

bool ZozTypeDeallocate(EZozType type, void*& storage, size_t room)
{
    if (!IsValueType(type))
        return false;
    // The size test must come out as it did on allocation; with another room, the bytes of an
    // in-place value would be freed as if they were a pointer.
    if (ZozTypeSizeOf(type) > room)
        return ZozTypeDeallocate(type, storage);
    Destroy(type, &storage);
    return true;
}

bool ZozTypeCompare(const void* a, const void* b, EZozType type)
{
    switch (type) {
    case eZozChar:
    case eZozUChar:
    case eZozBool:
        // Bools are compared by their stored byte, so 1 and 2 differ here though both read as
        // true.
        return SameBits<unsigned char>(a, b);
    case eZozShort:
    case eZozUShort:
    case eZozHalfFloat:
        // Half floats are compared by bits, so their positive and negative zero differ, unlike
        // those of float and double.
        return SameBits<unsigned short>(a, b);
    case eZozUInt:
    case eZozInt:
    case eZozEnum:
    case eZozEnumStringList:
        return SameBits<unsigned int>(a, b);
    case eZozLongLong:
    case eZozULongLong:
    case eZozTime:
        return SameBits<unsigned long long>(a, b);
    case eZozFloat:
        return SameValue<float>(a, b);
    case eZozDouble:
        return SameValue<double>(a, b);
    case eZozDouble2:
        return SameDoubles(a, b, 2);
    case eZozDouble3:
        return SameDoubles(a, b, 3);
    case eZozDouble4:
        return SameDoubles(a, b, 4);
    case eZozDouble4x4:
        return SameDoubles(a, b, 16);
    case eZozString:
        return *static_cast<const ZozString*>(a) == *static_cast<const ZozString*>(b);
    case eZozBlob:
        return *static_cast<const ZozBlob*>(a) == *static_cast<const ZozBlob*>(b);
    case eZozDistance:
        return *static_cast<const ZozDistance*>(a) == *static_cast<const ZozDistance*>(b);
    case eZozDateTime:
        return *static_cast<const ZozDateTime*>(a) == *static_cast<const ZozDateTime*>(b);
    default:
        return false;
    }
}

} // namespace zudavi
