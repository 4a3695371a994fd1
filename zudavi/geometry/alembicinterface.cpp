/*
 * Refuses to open any archive and reports failure for channel look-ups and sample reads, leaving
 * their outputs untouched; only the start and end times are written, both zero.
 */
#include "zudavi/geometry/alembicinterface.h"

bool AlembicInterface::Open(const char*, int)
{
    return false;
}

bool AlembicInterface::GetChannelName(unsigned int, zudavi::ZozString&)
{
    return false;
}

bool AlembicInterface::GetChannelIdFromName(const char*, unsigned int&)
{
    return false;
}

void AlembicInterface::GetChannelStartEnd(unsigned int, zudavi::ZozTime& start, zudavi::ZozTime& end)
{
    start = zudavi::ZozTime(0);
    end = zudavi::ZozTime(0);
}

bool AlembicInterface::GetChannelBuffer(unsigned int, float*, unsigned int, const zudavi::ZozTime&)
{
    return false;
}
