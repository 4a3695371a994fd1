/*
 * Keeps a texture's file names and UV settings and passes name changes on to the connected video.
 * SetFileName and SetRelativeFileName store the name first and then update the first video source
 * if its name differs. The material use is not a separate field but a reading of the UseMaterial
 * property.
 */
#include "zudavi/geometry/zozfiletexture.h"

#include <cstring>

#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozvideo.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozFileTexture)

ZozFileTexture::ZozFileTexture(ZozManager& manager, const char* name) : ZozTexture(manager, name) {}

ZozFileTexture::~ZozFileTexture() = default;

void ZozFileTexture::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    Reset();
}

void ZozFileTexture::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    // Declared again as the texture declares it; the labels are already there.
    TextureTypeUse.StaticInit(this, "TextureTypeUse", ZozEnumDT, eColor6, forceSet);
    UseMaterial.StaticInit(this, "UseMaterial", ZozBoolDT, false, forceSet);
    UseMipMap.StaticInit(this, "UseMipMap", ZozBoolDT, false, forceSet);
}

void ZozFileTexture::Reset()
{
    ZozTexture::Reset();
}

ZozObject& ZozFileTexture::Copy(const ZozObject& other)
{
    if (!Copyable(other))
        return *this;
    // The parent's part comes first; the names below are then assigned directly, without the
    // setters and their call to a video.
    ParentClass::Copy(other);
    const ZozFileTexture& source = static_cast<const ZozFileTexture&>(other);
    mFileName = source.mFileName;
    mRelativeFileName = source.mRelativeFileName;
    mMediaName = source.mMediaName;
    mUVScaling = source.mUVScaling;
    mUVTranslation = source.mUVTranslation;
    return *this;
}

// The first video source follows a new name. Each side compares before it sets, so a rename crosses once and
// the video's call back here finds the names equal.
ZozVideo* ZozFileTexture::GetVideoSource() const
{
    // No video is a normal case: the setters then store the name on the texture alone.
    if (mRootProperty.GetSrcObjectCount<ZozVideo>() == 0)
        return nullptr;
    return mRootProperty.GetSrcObject<ZozVideo>(0);
}

bool ZozFileTexture::SetFileName(const char* name)
{
    if (!name || !*name)
        return false;
    // Stored before the video is told, since the video may call back and must find the new name
    // here for the exchange to end.
    mFileName = name;
    ZozVideo* video = GetVideoSource();
    if (video && std::strcmp(video->GetFileName().Buffer(), name) != 0)
        video->SetFileName(name);
    // True means the name was accepted here; the outcome of the video's own setter is not looked
    // at.
    return true;
}

bool ZozFileTexture::SetRelativeFileName(const char* name)
{
    if (!name || !*name)
        return false;
    mRelativeFileName = name;
    ZozVideo* video = GetVideoSource();
    if (video && std::strcmp(video->GetRelativeFileName().Buffer(), name) != 0)
        video->SetRelativeFileName(name);
    return true;
}

void ZozFileTexture::SetMaterialUse(EMaterialUse use)
{
    // Two states fit the boolean, so a value other than eModelMaterial is stored as false and
    // reads back as eDefaultMaterial.
    UseMaterial.Set(use == eModelMaterial);
}

ZozFileTexture::EMaterialUse ZozFileTexture::GetMaterialUse() const
{
    return UseMaterial.Get() ? eModelMaterial : eDefaultMaterial;
}

bool ZozFileTexture::operator==(const ZozFileTexture& other) const
{
    // The relative file name and the UV scaling and translation are not among the members compared
    // here.
    return ZozTexture::operator==(other) && UseMaterial.Get() == other.UseMaterial.Get() &&
           mFileName == other.mFileName && mMediaName == other.mMediaName;
}

} // namespace zudavi
