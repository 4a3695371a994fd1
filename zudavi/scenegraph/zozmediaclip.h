#pragma once
// The common base of audio and video clips: file names, colour, timing and playback flags. Clips carry names
// only; nothing here opens, decodes or resolves a file.

#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozcolor.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozMediaClip : public ZozObject
{
    ZOZOBJECT_DECLARE_ABSTRACT(ZozMediaClip, ZozObject)

public:
    // File values; the labels are file words.
    enum EAccessMode : int { eDisk = 0, eMemory = 1, eDiskAsync = 2 };

    // Original-format flag true and original file name empty; properties stay.
    virtual void Reset();
    // Null or empty: false and nothing changes. The name is stored byte for byte, and only when it differs.
    virtual bool SetFileName(const char* name);
    virtual bool SetRelativeFileName(const char* name);

    ZozString GetFileName() const { return Path.Get(); }
    ZozString GetRelativeFileName() const { return RelPath.Get(); }
    void SetColor(const ZozColor& color);
    // Alpha is always 1.
    ZozColor GetColor() const;
    void SetClipIn(const ZozTime& time) { ClipIn.Set(time); }
    ZozTime GetClipIn() const { return ClipIn.Get(); }
    void SetClipOut(const ZozTime& time) { ClipOut.Set(time); }
    ZozTime GetClipOut() const { return ClipOut.Get(); }
    void SetOffset(const ZozTime& time) { Offset.Set(time); }
    ZozTime GetOffset() const { return Offset.Get(); }
    void SetPlaySpeed(double speed) { PlaySpeed.Set(speed); }
    double GetPlaySpeed() const { return PlaySpeed.Get(); }
    void SetFreeRunning(bool value) { FreeRunning.Set(value); }
    bool GetFreeRunning() const { return FreeRunning.Get(); }
    void SetLoop(bool value) { Loop.Set(value); }
    bool GetLoop() const { return Loop.Get(); }
    void SetMute(bool value) { Mute.Set(value); }
    bool GetMute() const { return Mute.Get(); }
    void SetAccessMode(EAccessMode mode) { AccessMode.Set(mode); }
    EAccessMode GetAccessMode() const { return AccessMode.Get(); }

    // What a reader found in the file before any extraction of embedded media; nothing else reads them.
    void SetOriginalFormat(bool value) { mOriginalFormat = value; }
    bool GetOriginalFormat() const { return mOriginalFormat; }
    void SetOriginalFilename(const char* name) { mOriginalFilename = name ? name : ""; }
    const char* GetOriginalFilename() const { return mOriginalFilename.Buffer(); }

    // Only between clips of exactly one class: properties, name and the two plain members.
    ZozObject& Copy(const ZozObject& other) override;
    void Construct(const ZozObject* from) override;
    void ConstructProperties(bool forceSet) override;
    ZozStringList GetTypeFlags() const override;

    ZozPropertyT<ZozDouble3> Color;
    ZozPropertyT<ZozTime> ClipIn;
    ZozPropertyT<ZozTime> ClipOut;
    ZozPropertyT<ZozTime> Offset;
    ZozPropertyT<double> PlaySpeed;
    ZozPropertyT<bool> FreeRunning;
    ZozPropertyT<bool> Loop;
    ZozPropertyT<bool> Mute;
    ZozPropertyT<EAccessMode> AccessMode;
    ZozPropertyT<ZozString> Path;
    ZozPropertyT<ZozString> RelPath;

protected:
    ZozMediaClip(ZozManager& manager, const char* name);
    ~ZozMediaClip() override;

    // The plain members of source; both clips are of one class.
    void CopyClipMembers(const ZozMediaClip& source);

private:
    bool mOriginalFormat = true;
    ZozString mOriginalFilename;
};

} // namespace zudavi
