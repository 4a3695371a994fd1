#pragma once
// Property blocks as every file generation stores them: a "Properties70" record whose block holds one "P"
// record per property (full name, type word, data type label, flag letters, the value, and for user
// properties their limits or enumeration entries).

#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozIO;
class ZozObject;
class ZozProperty;
struct ZozIOReadContext;

// The "Properties70" block of the entered record into the object: each property found by full name or made
// (marked created), its flags set from the letters, its value read by its own storage type. Records of an
// unknown data type or without a name are skipped. True; nothing without the block.
bool ZozIOReadProperties(const ZozIOReadContext& context, ZozObject& object);

// One "P" record for a savable property; nothing for a not-savable or invalid one.
void ZozIOWriteProperty(ZozIO& io, ZozProperty& property);

// The value fields of a property record, by the storage type given (the ZOZ 6 record shares them): none for
// references, compounds and events; a blob as its size and a block of raw chunks.
void ZozIOWritePropertyValue(ZozIO& io, ZozProperty& property, EZozType type);
// Whether user properties of the storage type carry a minimum and a maximum after their value.
bool ZozIOHasUserLimits(EZozType type);
// The two limits in the value's field kind, saturated (NaN as 0) for the integer kinds, doubles otherwise.
void ZozIOWritePropertyLimits(ZozIO& io, EZozType type, double min, double max);

// The flag letters' digit for a lock or mute mask of 1 to 14 ('1'-'9', 'a'-'e'); 0 for any other mask.
char ZozGetCharFromFlags(int flags);

} // namespace zudavi
