#include "zudavi/fileio/zozreadershared.h"

#include <clocale>

#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziofileheaderinfo.h"
#include "zudavi/fileio/zozreader.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zozconstraint.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zozthumbnail.h"

namespace zudavi {

ZozNumericLocale::ZozNumericLocale()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    mSaved = current ? current : "C";
    std::setlocale(LC_NUMERIC, "C");
}

ZozNumericLocale::~ZozNumericLocale()
{
    std::setlocale(LC_NUMERIC, mSaved.Buffer());
}

ZozProperty ZozFindProperty(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

bool ZozCheckReadPassword(ZozIO* io, const ZozString& password)
{
    return !io || !io->IsPasswordProtected() || io->CheckPassword(password.Buffer());
}

void ZozKeepDefaultRenderResolution(ZozReader& reader, const ZozIODefaultRenderResolution& resolution)
{
    if (resolution.mResolutionW != 0.0 && resolution.mResolutionH != 0.0 && !resolution.mResolutionMode.IsEmpty())
        reader.SetDefaultRenderResolution(resolution.mCameraName.Buffer(), resolution.mResolutionMode.Buffer(),
                                          resolution.mResolutionW, resolution.mResolutionH);
}

void ZozSetThumbnailSize(ZozThumbnail& thumbnail, int size)
{
    // Custom thumbnails larger than this on a side are not sized: the sides come from the file.
    constexpr long long kSide = 8192;
    if (size == ZozThumbnail::eCustomSize) {
        const long long width = thumbnail.CustomWidth.Get();
        const long long height = thumbnail.CustomHeight.Get();
        if (width <= 0 || height <= 0 || width > kSide || height > kSide) {
            thumbnail.SetSize(ZozThumbnail::eNotSet);
            return;
        }
    }
    thumbnail.SetSize(ZozThumbnail::EImageSize(size));
}

void ZozCopyLegacyLightAngles(ZozLight& light, bool onlyUnmodified)
{
    static const char* const kLegacyAngles[][2] = {{"HotSpot", "InnerAngle"}, {"Cone angle", "OuterAngle"}};
    for (const auto& pair : kLegacyAngles) {
        ZozProperty legacy = ZozFindProperty(light, pair[0]);
        ZozProperty angle = ZozFindProperty(light, pair[1]);
        if (legacy.IsValid() && angle.IsValid() && !(onlyUnmodified && angle.Modified()))
            angle.CopyValue(legacy);
    }
}

void ZozReverseConstraintLinks(ZozConstraint& constraint)
{
    const char* names[2] = {nullptr, nullptr};
    switch (constraint.GetConstraintType()) {
    case 1:
    case 2:
    case 3:
    case 6:
        names[0] = "Constrained Object";
        break;
    case 4:
        names[0] = "Constrained object (Child)";
        break;
    case 5:
        names[0] = "First Joint";
        names[1] = "End Joint";
        break;
    default:
        break;
    }
    for (const char* name : names) {
        if (!name)
            continue;
        ZozProperty property = ZozFindProperty(constraint, name);
        ZozObject* destination = property.IsValid() ? property.GetDstObject(0) : nullptr;
        if (!destination)
            continue;
        property.DisconnectDstObject(destination);
        if (!property.NotifySetRequest())
            continue;
        property.DisconnectAllSrcObject();
        if (property.ConnectSrcObject(destination)) {
            property.SetValueInheritType(ZozPropertyFlags::eOverridden);
            property.NotifySet();
        }
    }
}

} // namespace zudavi
