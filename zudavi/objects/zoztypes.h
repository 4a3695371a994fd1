#pragma once
// Storage types: how the bytes of a property value, a layer-element array item
// or a typed copy are held, with the services that make, destroy and compare a
// value of any storage type. Both enumerations behave as eZozInt everywhere.

#include <cstddef>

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

} // namespace zudavi
