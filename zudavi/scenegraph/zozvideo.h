#pragma once
// A video clip, also used as the image of a file texture.

#include "zudavi/scenegraph/zozmediaclip.h"

namespace zudavi {

class ZozVideo : public ZozMediaClip
{
    ZOZOBJECT_DECLARE(ZozVideo, ZozMediaClip)

protected:
    ZozVideo(ZozManager& manager, const char* name);
    ~ZozVideo() override;
};

} // namespace zudavi
