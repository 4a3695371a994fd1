#pragma once
// A sound clip with an animatable volume. "AnimFX" and its "Volume" are made at run time, so a reset gives a
// fresh volume that has lost whatever drove it.

#include "zudavi/scenegraph/zozmediaclip.h"

namespace zudavi {

class ZozScene;

class ZozAudio : public ZozMediaClip
{
    ZOZOBJECT_DECLARE(ZozAudio, ZozMediaClip)

public:
    // Through the scene's manager, then a source of the scene; null without a scene.
    static ZozAudio* Create(ZozScene* scene, const char* name);

    void SetBitRate(int rate) { BitRate.Set(rate); }
    int GetBitRate() const { return BitRate.Get(); }
    void SetSampleRate(int rate) { SampleRate.Set(rate); }
    int GetSampleRate() const { return SampleRate.Get(); }
    void SetChannels(unsigned char channels) { Channels.Set(channels); }
    unsigned char GetChannels() const { return Channels.Get(); }
    void SetDuration(const ZozTime& duration) { Duration.Set(duration); }
    ZozTime GetDuration() const { return Duration.Get(); }

    // The "Volume" child of "AnimFX"; invalid while "AnimFX" is.
    ZozPropertyT<double> Volume() const;
    // Destroys "AnimFX" with its children and makes it again with "Volume" 0.0, animatable.
    bool InitializeAnimFX();

    // The four audio properties back to 0 and a new "AnimFX"; the clip's members and properties stay.
    void Reset() override;
    ZozObject& Copy(const ZozObject& other) override;
    void ConstructProperties(bool forceSet) override;

    ZozPropertyT<int> BitRate;
    ZozPropertyT<int> SampleRate;
    ZozPropertyT<unsigned char> Channels;
    ZozPropertyT<ZozTime> Duration;

protected:
    ZozAudio(ZozManager& manager, const char* name);
    ~ZozAudio() override;

private:
    ZozProperty mAnimFX;
};

} // namespace zudavi
