// The takes, the animated-channel flags of textures and materials, the curve-node forcing of the oldest export
// version, camera records and the camera switcher. Until the writer of these records lands, each writes
// nothing: no flags are found, no "Takes" section, camera and switcher nodes carry their node fields only.

#include "zudavi/fileio/zoz5/zozwriterzoz5.h"

namespace zudavi {

void ZozWriterZoz5::FindAnimatedChannels(ZozScene& /*scene*/) {}

void ZozWriterZoz5::ClearAnimatedChannels()
{
    mTextureFlags.Clear();
    mMaterialFlags.Clear();
}

bool ZozWriterZoz5::WriteAnimation(ZozScene& /*scene*/)
{
    return true;
}

void ZozWriterZoz5::ForceKFCurveNodesOnTRS(ZozNode* /*node*/) {}

bool ZozWriterZoz5::WriteCamera(ZozCamera& /*camera*/, bool /*omitType*/)
{
    return true;
}

bool ZozWriterZoz5::WriteCameraSwitcher(ZozScene& /*scene*/)
{
    return true;
}

bool ZozWriterZoz5::WriteCameraSwitcher(ZozCameraSwitcher& /*switcher*/)
{
    return true;
}

} // namespace zudavi
