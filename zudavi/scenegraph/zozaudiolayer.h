#pragma once
// A collection of audio clips played together, with its own mute, solo, lock, volume and colour.

#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

class ZozAudioLayer : public ZozCollection
{
    ZOZOBJECT_DECLARE(ZozAudioLayer, ZozCollection)

public:
    // The five defaults back.
    void Reset();

    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<bool> Mute;
    ZozPropertyT<bool> Solo;
    ZozPropertyT<double> Volume;
    ZozPropertyT<bool> Lock;
    ZozPropertyT<ZozDouble3> Color;

protected:
    ZozAudioLayer(ZozManager& manager, const char* name);
    ~ZozAudioLayer() override;
};

} // namespace zudavi
