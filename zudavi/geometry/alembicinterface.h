#pragma once
// The point-cache reader of Alembic archives, as the cache objects call it. Alembic is not part of this build:
// this stand-in opens nothing, so an Alembic cache fails to open quietly, as an archive that cannot be read does,
// and every query answers empty.

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

class AlembicInterface
{
public:
    explicit AlembicInterface(bool ownsArchive) : mOwnsArchive(ownsArchive) {}
    ~AlembicInterface() = default;
    AlembicInterface(const AlembicInterface&) = delete;
    AlembicInterface& operator=(const AlembicInterface&) = delete;

    // Always false: no archive can be opened without the Alembic libraries.
    bool Open(const char* fileName, int mode);
    int GetNumChannels() const { return 0; }
    bool GetChannelName(unsigned int index, zudavi::ZozString& name);
    bool GetChannelIdFromName(const char* name, unsigned int& index);
    void GetChannelStartEnd(unsigned int index, zudavi::ZozTime& start, zudavi::ZozTime& end);
    unsigned int GetChannelNumSamples(unsigned int) { return 0; }
    unsigned int GetChannelTypeSize(unsigned int) { return 0; }
    unsigned int GetChannelDataLength(unsigned int) { return 0; }
    unsigned int GetChannelBufferLength(unsigned int) { return 0; }
    bool GetChannelTypeIsFloat(unsigned int) { return false; }
    bool GetChannelBuffer(unsigned int index, float* buffer, unsigned int length, const zudavi::ZozTime& time);

private:
    bool mOwnsArchive;
};
