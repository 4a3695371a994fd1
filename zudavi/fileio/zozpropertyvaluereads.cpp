/*
 * Reads single property values from a record or from text, leaving it to the caller to pick the
 * function by storage type and to make the property.
 */
#include "zudavi/fileio/zozpropertyvaluereads.h"

#include <cstring>

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozdatetime.h"

namespace zudavi {

ZozDistance ZozReadDistanceValue(ZozIO& io)
{
    const float value = io.FieldReadF();
    // Read in a statement of its own: as two constructor arguments, the value and the unit could
    // be read in either order.
    ZozString unit(io.FieldReadS());
    return ZozDistance(value, unit.Buffer());
}

bool ZozParseDateTimeValue(const char* text, ZozDateTime& date)
{
    return text && *text && date.fromString(text);
}

bool ZozReadPlainValue(ZozIO& io, EZozType storage, double (&bytes)[16])
{
    // Fills only the front of bytes: a two-byte short leaves the other 126 as they were, so the
    // caller must read back the same storage type.
    const auto keep = [&bytes](auto value) {
        static_assert(sizeof value <= sizeof bytes, "a plain value fits");
        std::memcpy(bytes, &value, sizeof value);
        return true;
    };
    switch (storage) {
    case eZozChar:
        return keep(io.FieldReadByte());
    case eZozUChar:
        return keep(io.FieldReadUByte());
    case eZozShort:
        return keep(io.FieldReadShort());
    case eZozUShort:
        return keep(io.FieldReadUShort());
    case eZozUInt:
        return keep(io.FieldReadUI());
    case eZozLongLong:
        return keep(io.FieldReadLL());
    case eZozULongLong:
        return keep(io.FieldReadULL());
    case eZozInt:
        return keep(io.FieldReadI());
    case eZozFloat:
        return keep(io.FieldReadF());
    case eZozDouble:
        return keep(io.FieldReadD());
    case eZozDouble2:
    case eZozDouble3:
    case eZozDouble4:
    case eZozDouble4x4:
        // All sixteen are cleared, even for eZozDouble2, so no entry starts with what the caller's
        // buffer held.
        for (double& value : bytes)
            value = 0.0;
        io.FieldReadDn(bytes, storage == eZozDouble2   ? 2
                              : storage == eZozDouble3 ? 3
                              : storage == eZozDouble4 ? 4
                                                       : 16);
        return true;
    default:
        return false;
    }
}

} // namespace zudavi
