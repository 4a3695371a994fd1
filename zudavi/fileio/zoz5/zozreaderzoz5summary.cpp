// The summary section and option scan, the scene information and pose records, generic persistence and the
// global settings. Until the reader of these records lands (with the ZOZ 5 writer), each step is skipped: no
// summary is found, the main-section scan reports nothing, a "SceneInfo" object leaves the document information
// alone and a pose is made and kept without its entries.

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"

namespace zudavi {

bool ZozReaderZoz5::ReadOptionsInExtensionSection()
{
    return false;
}

bool ZozReaderZoz5::ReadOptionsInMainSection()
{
    ReadTakeOptions();
    return true;
}

bool ZozReaderZoz5::ReadObjectSceneInfo(const ObjectRecord& /*record*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCharacterPose(ZozCharacterPose& /*pose*/)
{
    return true;
}

bool ZozReaderZoz5::ReadPose(ZozScene& /*scene*/, ZozPose* /*pose*/, bool /*bindPose*/)
{
    return true;
}

bool ZozReaderZoz5::ReadSceneGenericPersistenceSection(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadAmbientColor(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadFogOption(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadShadowPlane(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadGlobalCameraAndTimeSettings(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadGlobalTimeSettings(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadGlobalCameraSettings(ZozScene& /*scene*/)
{
    return true;
}

} // namespace zudavi
