/*
 * Sets up a video clip's properties with their defaults, and carries the mip-map flag, which is no
 * property, through construction, reset and copy.
 */
#include "zudavi/scenegraph/zozvideo.h"

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozVideo)

ZozVideo::ZozVideo(ZozManager& manager, const char* name) : ZozMediaClip(manager, name) {}

ZozVideo::~ZozVideo() = default;

void ZozVideo::ConstructProperties(bool forceSet)
{
    ZozMediaClip::ConstructProperties(forceSet);
    const bool f = forceSet;
    ImageSequence.StaticInit(this, "ImageSequence", ZozBoolDT, false, f);
    ImageSequenceOffset.StaticInit(this, "ImageSequenceOffset", ZozIntDT, 0, f);
    FrameRate.StaticInit(this, "FrameRate", ZozDoubleDT, 0.0, f);
    LastFrame.StaticInit(this, "LastFrame", ZozIntDT, 0, f);
    Width.StaticInit(this, "Width", ZozIntDT, 0, f);
    Height.StaticInit(this, "Height", ZozIntDT, 0, f);
    StartFrame.StaticInit(this, "StartFrame", ZozIntDT, 0, f);
    StopFrame.StaticInit(this, "StopFrame", ZozIntDT, 0, f);
    InterlaceMode.StaticInit(this, "InterlaceMode", ZozEnumDT, eNone, f);
    // The labels follow the order of EInterlaceMode, so position 3, "HalfOdd", matches eHalfOdd;
    // reordering one list means reordering the other.
    InterlaceMode.AddEnumValuesOnce({"None", "Fields", "HalfEven", "HalfOdd", "FullEven", "FullOdd", "FullEvenOdd"});
}

void ZozVideo::Construct(const ZozObject* from)
{
    ZozMediaClip::Construct(from);
    mMipMap = false;
}

void ZozVideo::Reset()
{
    ZozMediaClip::Reset();
    mMipMap = false;
}

ZozObject& ZozVideo::Copy(const ZozObject& other)
{
    // A source that Copyable refuses leaves this video unchanged, and the cast below depends on
    // that check.
    if (Copyable(other)) {
        ZozMediaClip::Copy(other);
        // A plain member, so it is copied by hand after the base class has done its part.
        mMipMap = static_cast<const ZozVideo&>(other).mMipMap;
    }
    return *this;
}

} // namespace zudavi
