#pragma once
// A collection of audio clips played together.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAudioLayer : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAudioLayer, ZozCollection)

protected:
    ZozAudioLayer(ZozManager& manager, const char* name);
    ~ZozAudioLayer() override;
};

} // namespace zudavi
