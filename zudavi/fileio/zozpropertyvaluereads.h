#pragma once
// Property values whose record form every generation's property reader reads alike.

#include "zudavi/objects/zozdistance.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozDateTime;
class ZozIO;

// A distance: its value, then its unit's name.
ZozDistance ZozReadDistanceValue(ZozIO& io);
// The value fields of a storage type that is nothing but its bytes (the numbers and the double vectors), read
// into bytes as the readers' value switches read them: a property a row makes can be made with its value. False,
// with nothing read, for every other type.
bool ZozReadPlainValue(ZozIO& io, EZozType storage, double (&bytes)[16]);
// A date and time from its text; false for an empty text or one that is no date.
bool ZozParseDateTimeValue(const char* text, ZozDateTime& date);

} // namespace zudavi
