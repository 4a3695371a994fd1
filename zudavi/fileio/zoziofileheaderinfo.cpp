#include "zudavi/fileio/zoziofileheaderinfo.h"

namespace zudavi {

ZozIODefaultRenderResolution::ZozIODefaultRenderResolution()
{
    Reset();
}

void ZozIODefaultRenderResolution::Reset()
{
    mIsOK = false;
    mCameraName.Clear();
    mResolutionMode.Clear();
    mResolutionW = 0.0;
    mResolutionH = 0.0;
}

ZozIOFileHeaderInfo::ZozIOFileHeaderInfo()
{
    // Not virtual here: a derived info resets its own fields in its own constructor.
    ZozIOFileHeaderInfo::Reset();
}

ZozIOFileHeaderInfo::~ZozIOFileHeaderInfo() = default;

void ZozIOFileHeaderInfo::Reset()
{
    mDefaultRenderResolution.Reset();
    mFileVersion = 0;
    mCreationTimeStampPresent = false;
    mCreationTimeStamp = ZozLocalTime();
    mCreator.Clear();
    mIOPlugin = false;
    mPLE = false;
}

bool ZozIOFileHeaderInfo::ReadExtendedHeaderInformation(ZozIO*)
{
    return true;
}

} // namespace zudavi
