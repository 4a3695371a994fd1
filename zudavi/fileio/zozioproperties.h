#pragma once
// Property blocks as every file generation stores them: a "Properties70" record whose block holds one "P"
// record per property (full name, type word, data type label, flag letters, the value, and for user
// properties their limits or enumeration entries).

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

// The flag letters' digit for a lock or mute mask of 1 to 14 ('1'-'9', 'a'-'e'); 0 for any other mask.
char ZozGetCharFromFlags(int flags);

} // namespace zudavi
