/*
 * Stores what audio and video clips share: two file names, a colour, timing and playback settings
 * as properties, plus two plain members about the original file. Both file name setters go through
 * ClipStoreName, which decides whether a write is needed. The plain members lie outside the
 * property system, so Construct, Reset and Copy each handle them explicitly.
 */
#include "zudavi/scenegraph/zozmediaclip.h"

#include <cstring>

#include "zudavi/objects/zozdatatype.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT_ABSTRACT(ZozMediaClip)

ZozMediaClip::ZozMediaClip(ZozManager& manager, const char* name) : ZozObject(manager, name) {}

ZozMediaClip::~ZozMediaClip() = default;

namespace {

// Names are kept byte for byte: no trimming, no resolving, no file looked at.
bool ClipStoreName(ZozPropertyT<ZozString>& property, const char* name)
{
    if (!name || !*name)
        return false;
    // An equal name skips Set, so setting the same path twice writes the property once; the result
    // is true both times.
    if (std::strcmp(property.Get().Buffer(), name) != 0)
        property.Set(ZozString(name));
    return true;
}

} // namespace

void ZozMediaClip::ConstructProperties(bool forceSet)
{
    ZozObject::ConstructProperties(forceSet);
    const bool f = forceSet;
    // Creation order is the file's page order, not the member order.
    Path.StaticInit(this, "Path", ZozXRefUrlDT, ZozString(""), f);
    RelPath.StaticInit(this, "RelPath", ZozXRefUrlDT, ZozString(""), f);
    Color.StaticInit(this, "Color", ZozColor3DT, ZozDouble3(0.8, 0.8, 0.8), f);
    ClipIn.StaticInit(this, "ClipIn", ZozTimeDT, ZozTime(0), f);
    ClipOut.StaticInit(this, "ClipOut", ZozTimeDT, ZozTime(0), f);
    Offset.StaticInit(this, "Offset", ZozTimeDT, ZozTime(0), f);
    PlaySpeed.StaticInit(this, "PlaySpeed", ZozDoubleDT, 0.0, f);
    FreeRunning.StaticInit(this, "FreeRunning", ZozBoolDT, false, f);
    Loop.StaticInit(this, "Loop", ZozBoolDT, false, f);
    Mute.StaticInit(this, "Mute", ZozBoolDT, false, f);
    AccessMode.StaticInit(this, "AccessMode", ZozEnumDT, eDisk, f);
    // Labels go by position and must follow EAccessMode, "DiskAsync" being the third for value 2.
    AccessMode.AddEnumValuesOnce({"Disk", "Memory", "DiskAsync"});
}

// The two plain members start from fixed values even when from is given; taking them over from
// another clip is the work of Copy.
void ZozMediaClip::Construct(const ZozObject* from)
{
    ZozObject::Construct(from);
    mOriginalFormat = true;
    mOriginalFilename = "";
}

void ZozMediaClip::Reset()
{
    mOriginalFormat = true;
    mOriginalFilename = "";
}

bool ZozMediaClip::SetFileName(const char* name)
{
    return ClipStoreName(Path, name);
}

bool ZozMediaClip::SetRelativeFileName(const char* name)
{
    return ClipStoreName(RelPath, name);
}

void ZozMediaClip::SetColor(const ZozColor& color)
{
    Color.Set(ZozDouble3(color.mRed, color.mGreen, color.mBlue));
}

// The property holds no alpha, so one given to SetColor does not come back: an alpha of 0.5 reads
// as 1.0.
ZozColor ZozMediaClip::GetColor() const
{
    return ZozColor(Color.Get(), 1.0);
}

void ZozMediaClip::CopyClipMembers(const ZozMediaClip& source)
{
    mOriginalFormat = source.mOriginalFormat;
    mOriginalFilename = source.mOriginalFilename;
}

// Copyable must pass before the cast, as CopyClipMembers reads the source as a clip.
ZozObject& ZozMediaClip::Copy(const ZozObject& other)
{
    if (Copyable(other)) {
        ZozObject::Copy(other);
        CopyClipMembers(static_cast<const ZozMediaClip&>(other));
    }
    return *this;
}

ZozStringList ZozMediaClip::GetTypeFlags() const
{
    ZozStringList flags = ZozObject::GetTypeFlags();
    flags.Add("Clip");
    return flags;
}

} // namespace zudavi
