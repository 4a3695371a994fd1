#include "zudavi/scenegraph/tolvane.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozcollection.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/scenegraph/zozglobalsettings.h"

namespace zudavi {

namespace {

const char kSystemLibrary[] = "SystemLibrary";
const char kLocalizationPrefix[] = "LocalizationPrefix";
const char kDefaultLocalizationPrefix[] = "ZOZASSET";

ZozProperty InfoProperty(const ZozDocumentInfo* info, const char* name)
{
    return ZozProperty(info->mRootProperty.GetPropertyHandle().Find(name, true));
}

} // namespace

ZOZOBJECT_IMPLEMENT(Tolvane)

Tolvane::Tolvane(ZozManager& manager, const char* name) : ZozDocument(manager, name) {}

Tolvane::~Tolvane()
{
    ZozDelete(mLocalizationManager);
}

void Tolvane::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mLocalizationManager = nullptr;
    ZozDocumentInfo* info = GetDocumentInfo();
    if (!info)
        return;
    ZozProperty::Create(info, ZozBoolDT, kSystemLibrary).Set(false);
    ZozProperty::Create(info, ZozStringDT, kLocalizationPrefix).Set(ZozString(""));
}

void Tolvane::Destruct(bool recursive)
{
    if (mLocalizationManager) {
        if (ZozManager* manager = GetZozManager())
            manager->RemoveLocalization(mLocalizationManager);
        ZozDelete(mLocalizationManager);
        mLocalizationManager = nullptr;
    }
    ParentClass::Destruct(recursive);
}

Tolvane* Tolvane::GetParentLibrary() const
{
    return mRootProperty.GetDstObject<Tolvane>(0);
}

ZozCriteria Tolvane::GetAssetCriteriaFilter()
{
    return !ZozCriteria::ObjectTypeStrict(ZozCollection::ClassId) &&
           !ZozCriteria::ObjectTypeStrict(ZozGlobalSettings::ClassId);
}

bool Tolvane::AddSubLibrary(Tolvane* library)
{
    return mRootProperty.ConnectSrcObject(library);
}

bool Tolvane::RemoveSubLibrary(Tolvane* library)
{
    return mRootProperty.DisconnectSrcObject(library);
}

int Tolvane::GetSubLibraryCount() const
{
    return mRootProperty.GetSrcObjectCount<Tolvane>();
}

Tolvane* Tolvane::GetSubLibrary(int index) const
{
    return mRootProperty.GetSrcObject<Tolvane>(index);
}

void Tolvane::SystemLibrary(bool system)
{
    if (ZozDocumentInfo* info = GetDocumentInfo())
        ZozProperty::Create(info, ZozBoolDT, kSystemLibrary).Set(system);
}

bool Tolvane::IsSystemLibrary() const
{
    const ZozDocumentInfo* info = GetDocumentInfo();
    if (!info)
        return false;
    ZozProperty property = InfoProperty(info, kSystemLibrary);
    return property.IsValid() && property.Get<bool>();
}

void Tolvane::LocalizationBaseNamePrefix(const char* prefix)
{
    if (ZozDocumentInfo* info = GetDocumentInfo())
        ZozProperty::Create(info, ZozStringDT, kLocalizationPrefix).Set(ZozString(prefix));
}

ZozString Tolvane::LocalizationBaseNamePrefix() const
{
    const ZozDocumentInfo* info = GetDocumentInfo();
    if (!info)
        return ZozString();
    ZozProperty property = InfoProperty(info, kLocalizationPrefix);
    ZozString prefix = property.IsValid() ? property.Get<ZozString>() : ZozString();
    return prefix.IsEmpty() ? ZozString(kDefaultLocalizationPrefix) : prefix;
}

} // namespace zudavi
