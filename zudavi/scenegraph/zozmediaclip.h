#pragma once
// The common base of audio and video clips.

#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozMediaClip : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozMediaClip, ZozObject)

protected:
    ZozMediaClip(ZozManager& manager, const char* name);
    ~ZozMediaClip() override;
};

} // namespace zudavi
