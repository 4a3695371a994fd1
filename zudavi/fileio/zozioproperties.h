#pragma once
// Property blocks as every file generation stores them: a "Properties70" record whose block holds one "P"
// record per property (full name, type word, data type label, flag letters, the value, and for user
// properties their limits or enumeration entries).

#include <cstddef>

#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zoztypes.h"

namespace zudavi {

class ZozDataType;
class ZozIO;
class ZozObject;
class ZozProperty;
struct ZozIOReadContext;

// Names and type words of property records longer than this are cut.
constexpr size_t kPropertiesNameLimit = 1022;

// The flag letters of a property record: "A" animatable, "+" animated, "U" user-defined, "H" hidden, and "L" or
// "M" with a digit for a lock or mute mask (no digit: all four bits); other characters mean nothing.
struct PropertiesFlagText
{
    bool mAnimatable = false;
    bool mAnimated = false;
    bool mUser = false;
    bool mHidden = false;
    int mLocked = 0;
    int mMuted = 0;
};
// The mask of a lock or mute letter's digit: "1" to "9" and "a" to "e"; anything else, the end of the text
// included, is no digit and stands for all four bits.
inline int PropertiesFlagMask(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'e')
        return 10 + (c - 'a');
    return 15;
}
// Every row of a block is read through this, so it is made in place in the readers. letterN tells whether the
// text holds an "N" anywhere (a ZOZ 6 row of a node's attribute): the digits passed over are never an "N".
inline PropertiesFlagText PropertiesParseFlags(const char* text, bool& letterN)
{
    PropertiesFlagText flags;
    letterN = false;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case 'A':
            flags.mAnimatable = true;
            break;
        case '+':
            flags.mAnimated = true;
            break;
        case 'U':
            flags.mUser = true;
            break;
        case 'H':
            flags.mHidden = true;
            break;
        case 'N':
            letterN = true;
            break;
        case 'L':
        case 'M': {
            int digit = PropertiesFlagMask(p[1]);
            (*p == 'L' ? flags.mLocked : flags.mMuted) = digit;
            if (digit != 15)
                ++p;
            break;
        }
        default:
            break;
        }
    }
    return flags;
}
inline PropertiesFlagText PropertiesParseFlags(const char* text)
{
    bool letterN = false;
    return PropertiesParseFlags(text, letterN);
}
// The flags the letters stand for, each bit changed only where the property differs; without lockAndMute the
// lock and mute bits stay as they are.
void PropertiesApplyFlags(ZozProperty& property, const PropertiesFlagText& flags, bool lockAndMute = true);
// The text itself, or its first kPropertiesNameLimit characters in cut when it is longer.
const char* PropertiesCut(const char* text, ZozString& cut);
// Event, action and compound properties carry no value.
bool PropertiesNoValue(const ZozDataType& type);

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
