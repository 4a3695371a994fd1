#pragma once
// Storage types: how the bytes of a property value, a layer-element array item
// or a typed copy are held, with the services that make, destroy and compare a
// value of any storage type. Both enumerations behave as eZozInt everywhere.

#include <cstddef>
#include <type_traits>

namespace zudavi {

enum EZozType : int {
    eZozEnumStringList = -17, // enumeration over a string list, a signed 32-bit integer
    eZozUndefined = 0,
    eZozChar = 1,
    eZozUChar = 2,
    eZozShort = 3,
    eZozUShort = 4,
    eZozUInt = 5,
    eZozLongLong = 6,
    eZozULongLong = 7,
    eZozHalfFloat = 8,
    eZozBool = 9,
    eZozInt = 10,
    eZozFloat = 11,
    eZozDouble = 12,
    eZozDouble2 = 13,
    eZozDouble3 = 14,
    eZozDouble4 = 15,
    eZozDouble4x4 = 16,
    eZozEnum = 17,
    eZozString = 18,
    eZozTime = 19,
    eZozReference = 20, // pointer-sized; no conversion copies it
    eZozBlob = 21,
    eZozDistance = 22,
    eZozDateTime = 23
};

// Bytes of one value as the property store holds it; 0 for undefined and invalid types (-16 to -1, beyond -17..23).
size_t ZozTypeSizeOf(EZozType type);
// Scalar channels: 1 for scalars and enumerations, 2, 3, 4, 16 for the double tuples, else 0.
int ZozTypeComponentCount(EZozType type);

// A new heap value holding the type's zero (an empty string or blob, 0 centimetres); null for invalid types.
void* ZozTypeAllocate(EZozType type);
// The zero value in place at the storage word when it fits in room bytes, else a heap value whose pointer the
// storage word receives.
bool ZozTypeAllocate(EZozType type, void*& storage, size_t room);
// Destroys and frees a heap value; true for a null pointer, false for invalid types.
bool ZozTypeDeallocate(EZozType type, void* value);
// The counterpart of the storage-word ZozTypeAllocate, with the same room.
bool ZozTypeDeallocate(EZozType type, void*& storage, size_t room);
// Equality of two values of one type; floating point by ==, so a NaN never equals. False for undefined,
// reference and invalid types.
bool ZozTypeCompare(const void* a, const void* b, EZozType type);

class ZozString;
class ZozTime;
class ZozHalfFloat;
class ZozBlob;
class ZozDistance;
class ZozDateTime;
template <class T> class ZozVectorTemplate2;
template <class T> class ZozVectorTemplate3;
template <class T> class ZozVectorTemplate4;

// The storage type that holds a value of T: eZozEnum for every enumeration, eZozReference for every pointer, and
// eZozUndefined for a type that no storage type holds.
template <typename T, typename = void> struct ZozStorageTypeOf
{
    static constexpr EZozType value = eZozUndefined;
};
template <typename T> struct ZozStorageTypeOf<T, std::enable_if_t<std::is_enum_v<T>>>
{
    static constexpr EZozType value = eZozEnum;
};
template <typename T> struct ZozStorageTypeOf<T*, void>
{
    static constexpr EZozType value = eZozReference;
};
#define ZOZ_STORAGE_TYPE_OF(TYPE, STORAGE)                                                                             \
    template <> struct ZozStorageTypeOf<TYPE, void>                                                                    \
    {                                                                                                                  \
        static constexpr EZozType value = STORAGE;                                                                     \
    }
ZOZ_STORAGE_TYPE_OF(char, eZozChar);
ZOZ_STORAGE_TYPE_OF(signed char, eZozChar);
ZOZ_STORAGE_TYPE_OF(unsigned char, eZozUChar);
ZOZ_STORAGE_TYPE_OF(short, eZozShort);
ZOZ_STORAGE_TYPE_OF(unsigned short, eZozUShort);
ZOZ_STORAGE_TYPE_OF(unsigned int, eZozUInt);
ZOZ_STORAGE_TYPE_OF(long long, eZozLongLong);
ZOZ_STORAGE_TYPE_OF(unsigned long long, eZozULongLong);
ZOZ_STORAGE_TYPE_OF(ZozHalfFloat, eZozHalfFloat);
ZOZ_STORAGE_TYPE_OF(bool, eZozBool);
ZOZ_STORAGE_TYPE_OF(int, eZozInt);
ZOZ_STORAGE_TYPE_OF(float, eZozFloat);
ZOZ_STORAGE_TYPE_OF(double, eZozDouble);
ZOZ_STORAGE_TYPE_OF(ZozVectorTemplate2<double>, eZozDouble2);
ZOZ_STORAGE_TYPE_OF(ZozVectorTemplate3<double>, eZozDouble3);
ZOZ_STORAGE_TYPE_OF(ZozVectorTemplate4<double>, eZozDouble4);
ZOZ_STORAGE_TYPE_OF(ZozVectorTemplate4<ZozVectorTemplate4<double>>, eZozDouble4x4);
ZOZ_STORAGE_TYPE_OF(ZozString, eZozString);
ZOZ_STORAGE_TYPE_OF(ZozTime, eZozTime);
ZOZ_STORAGE_TYPE_OF(ZozBlob, eZozBlob);
ZOZ_STORAGE_TYPE_OF(ZozDistance, eZozDistance);
ZOZ_STORAGE_TYPE_OF(ZozDateTime, eZozDateTime);
#undef ZOZ_STORAGE_TYPE_OF

template <typename T> constexpr EZozType ZozTypeOf(const T&)
{
    return ZozStorageTypeOf<T>::value;
}

} // namespace zudavi
