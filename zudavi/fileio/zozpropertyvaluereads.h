#pragma once
// Property values whose record form every generation's property reader reads alike.

#include "zudavi/objects/zozdistance.h"

namespace zudavi {

class ZozDateTime;
class ZozIO;

// A distance: its value, then its unit's name.
ZozDistance ZozReadDistanceValue(ZozIO& io);
// A date and time from its text; false for an empty text or one that is no date.
bool ZozParseDateTimeValue(const char* text, ZozDateTime& date);

} // namespace zudavi
