#pragma once
// An audio clip.

#include "zudavi/scenegraph/zozmediaclip.h"

namespace zudavi {

class ZozAudio : public ZozMediaClip
{
    ZOZOBJECT_DECLARE(ZozAudio, ZozMediaClip)

protected:
    ZozAudio(ZozManager& manager, const char* name);
    ~ZozAudio() override;
};

} // namespace zudavi
