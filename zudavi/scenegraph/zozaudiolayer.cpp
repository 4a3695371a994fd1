/*
 * Gives a collection five layer properties whose defaults are shared constants, so that
 * construction and Reset cannot drift apart.
 */
#include "zudavi/scenegraph/zozaudiolayer.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAudioLayer)

namespace {

const bool kLayerMute = false;
const bool kLayerSolo = false;
const bool kLayerLock = false;
const double kLayerVolume = 0.0;
const ZozDouble3 kLayerColor(0.8, 0.8, 0.8);

} // namespace

ZozAudioLayer::ZozAudioLayer(ZozManager& manager, const char* name) : ZozCollection(manager, name) {}

ZozAudioLayer::~ZozAudioLayer() = default;

void ZozAudioLayer::ConstructProperties(bool forceSet)
{
    ZozCollection::ConstructProperties(forceSet);
    const bool f = forceSet;
    Mute.StaticInit(this, "Mute", ZozBoolDT, kLayerMute, f);
    Solo.StaticInit(this, "Solo", ZozBoolDT, kLayerSolo, f);
    Lock.StaticInit(this, "Lock", ZozBoolDT, kLayerLock, f);
    // Volume is the one property here that is created with the animatable flag.
    Volume.StaticInit(this, "Volume", ZozDoubleDT, kLayerVolume, f, ZozPropertyFlags::eAnimatable);
    Color.StaticInit(this, "Color", ZozColor3DT, kLayerColor, f);
}

void ZozAudioLayer::Reset()
{
    // Values are set on the existing properties and nothing is recreated, unlike ZozAudio::Reset,
    // which rebuilds its volume. A new layer property needs a line here as well as in
    // ConstructProperties.
    Mute.Set(kLayerMute);
    Solo.Set(kLayerSolo);
    Lock.Set(kLayerLock);
    Volume.Set(kLayerVolume);
    Color.Set(kLayerColor);
}

} // namespace zudavi
