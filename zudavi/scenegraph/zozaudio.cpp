/*
 * Builds the properties of a sound clip in two groups. The four audio values are static members
 * set up by StaticInit, while "AnimFX" and its "Volume" child are created by InitializeAnimFX,
 * which both ConstructProperties and Reset call. Volume() looks the child up by name on each call,
 * so it follows every rebuild.
 */
#include "zudavi/scenegraph/zozaudio.h"

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozAudio)

ZozAudio::ZozAudio(ZozManager& manager, const char* name) : ZozMediaClip(manager, name) {}

ZozAudio::~ZozAudio() = default;

ZozAudio* ZozAudio::Create(ZozScene* scene, const char* name)
{
    if (!scene)
        return nullptr;
    ZozAudio* audio = Create(scene->GetZozManager(), name);
    if (audio)
        scene->mRootProperty.ConnectSrcObject(audio);
    return audio;
}

void ZozAudio::ConstructProperties(bool forceSet)
{
    ZozMediaClip::ConstructProperties(forceSet);
    const bool f = forceSet;
    BitRate.StaticInit(this, "BitRate", ZozIntDT, 0, f);
    SampleRate.StaticInit(this, "SampleRate", ZozIntDT, 0, f);
    Channels.StaticInit(this, "Channels", ZozUCharDT, static_cast<unsigned char>(0), f);
    Duration.StaticInit(this, "Duration", ZozTimeDT, ZozTime(0), f);
    InitializeAnimFX();
}

ZozPropertyT<double> ZozAudio::Volume() const
{
    ZozPropertyT<double> volume;
    // The lookup yields an untyped property, so the base-class assignment is called by name to
    // bind it to the typed handle. Fetch the handle again after a Reset, since the earlier
    // "Volume" has been destroyed.
    if (mAnimFX.IsValid())
        volume.ZozProperty::operator=(ZozProperty(mAnimFX.GetPropertyHandle().Find("Volume", true)));
    return volume;
}

bool ZozAudio::InitializeAnimFX()
{
    // The old compound goes first, so the clip does not end up with two properties named "AnimFX".
    if (mAnimFX.IsValid())
        mAnimFX.DestroyRecursively();
    mAnimFX = ZozProperty::Create(this, ZozCompoundDT, "AnimFX");
    ZozProperty volume = ZozProperty::Create(mAnimFX, ZozDoubleDT, "Volume");
    if (!volume.IsValid())
        return false;
    volume.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
    return volume.Set(0.0);
}

void ZozAudio::Reset()
{
    BitRate.Set(0);
    SampleRate.Set(0);
    Channels.Set(static_cast<unsigned char>(0));
    Duration.Set(ZozTime(0));
    InitializeAnimFX();
}

ZozObject& ZozAudio::Copy(const ZozObject& other)
{
    return ZozMediaClip::Copy(other);
}

} // namespace zudavi
