// Takes, cameras and camera switchers. Until their reader lands, each step is skipped: no take is listed (so no
// animation is read), a camera or switcher attaches with its defaults, backgrounds and switcher indices stay.

#include "zudavi/fileio/zoz5/zozreaderzoz5.h"

namespace zudavi {

void ZozReaderZoz5::ReadTakeOptions() {}

bool ZozReaderZoz5::ReadAnimation(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCamera(ZozCamera& /*camera*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCameraSwitcher(ZozScene& /*scene*/)
{
    return true;
}

bool ZozReaderZoz5::ReadCameraSwitcher(ZozCameraSwitcher& /*switcher*/)
{
    return true;
}

void ZozReaderZoz5::ResolveCameraBackgrounds(ZozScene& /*scene*/) {}

void ZozReaderZoz5::ReorderCameraSwitcherIndices(ZozScene& /*scene*/) {}

} // namespace zudavi
