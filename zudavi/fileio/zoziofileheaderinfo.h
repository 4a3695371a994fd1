#pragma once
// The facts of a file's header extension, handed between the record stream and the readers and writers:
// what a writer asks for (the version, the camera resolution) and what a reader found.

#include "zudavi/base/zozstring.h"
#include "zudavi/base/zoztime.h"

namespace zudavi {

class ZozIO;

class ZozIODefaultRenderResolution
{
public:
    ZozIODefaultRenderResolution();
    void Reset();

    bool mIsOK;
    ZozString mCameraName;
    ZozString mResolutionMode;
    double mResolutionW;
    double mResolutionH;
};

class ZozIOFileHeaderInfo
{
public:
    ZozIOFileHeaderInfo();
    virtual ~ZozIOFileHeaderInfo();

    virtual void Reset();
    // Readers with records of their own in the header extension read them here; the base reads nothing.
    virtual bool ReadExtendedHeaderInformation(ZozIO* io);

    ZozIODefaultRenderResolution mDefaultRenderResolution;
    int mFileVersion;
    bool mCreationTimeStampPresent;
    ZozLocalTime mCreationTimeStamp;
    ZozString mCreator;
    bool mIOPlugin;
    bool mPLE;
};

} // namespace zudavi
