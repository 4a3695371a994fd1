/*
 * Implements an asset library as a document that carries its own translations. The system flag and
 * the localization prefix are kept as properties of the document info, so both depend on that
 * object being there. The first call of GetLocalizationManager, directly or through Localize,
 * makes the localization manager, registers it with the ZozManager and uses the prefix to find the
 * folder of the translation files. Destruct takes the registration back before it releases the
 * localization manager. Sub-libraries are source connections of the root property.
 */
#include "zudavi/scenegraph/tolvane.h"

#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozlocalization.h"
#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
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

// The folder of the first "xlf" file named from the prefix, a "-" and a locale, searched from the library's
// document locations; empty when there is none. Only the prefix's last component names the files, as it does for
// the manager's base-name prefix; an absolute prefix keeps its own folder.
ZozString ResolveLocalizationFolder(Tolvane& library, const ZozString& prefix)
{
    if (prefix.IsEmpty())
        return ZozString();
    ZozString pattern =
        ZozPathUtils::IsRelative(prefix.Buffer()) ? ZozPathUtils::GetFileName(prefix.Buffer(), true) : prefix;
    // The file-name part can be empty even when the prefix is not, and the next step reads the
    // character at GetLen() - 1.
    if (pattern.IsEmpty())
        return ZozString();
    // The search accepts any name that begins with the pattern, so the dash marks where the prefix
    // ends: "ZOZASSET-" finds "ZOZASSET-fr.xlf" but not "ZOZASSETOLD-fr.xlf".
    if (pattern.Buffer()[pattern.GetLen() - 1] != '-')
        pattern += "-";
    ZozManager* manager = library.GetZozManager();
    ZozString matched;
    if (!manager || !manager->GetXRefManager().GetFirstMatchingUrl(pattern.Buffer(), "xlf", &library, matched))
        return ZozString();
    return ZozPathUtils::GetFolderName(matched.Buffer());
}

} // namespace

ZOZOBJECT_IMPLEMENT(Tolvane)

Tolvane::Tolvane(ZozManager& manager, const char* name) : ZozDocument(manager, name) {}

Tolvane::~Tolvane() = default;

void Tolvane::Construct(const ZozObject* from)
{
    ParentClass::Construct(from);
    mLocalizationManager.reset();
    ZozDocumentInfo* info = GetDocumentInfo();
    if (!info)
        return;
    ZozProperty::Create(info, ZozBoolDT, kSystemLibrary).Set(false);
    // The empty value stands for the default: LocalizationBaseNamePrefix() reads it back as
    // "ZOZASSET".
    ZozProperty::Create(info, ZozStringDT, kLocalizationPrefix).Set(ZozString(""));
}

void Tolvane::Destruct(bool recursive)
{
    // The ZozManager was handed the raw pointer, so it has to drop it while the object still
    // exists; resetting first would leave it with a dangling one.
    if (mLocalizationManager) {
        if (ZozManager* manager = GetZozManager())
            manager->RemoveLocalization(mLocalizationManager.get());
        mLocalizationManager.reset();
    }
    ParentClass::Destruct(recursive);
}

ZozCriteria Tolvane::GetAssetCriteriaFilter()
{
    // The test is on the exact class, so an object of a class derived from ZozCollection, such as
    // ZozAudioLayer, still counts as an asset.
    return !ZozCriteria::ObjectTypeStrict(ZozCollection::ClassId) &&
           !ZozCriteria::ObjectTypeStrict(ZozGlobalSettings::ClassId);
}

ZozLocalizationManager& Tolvane::GetLocalizationManager()
{
    if (!mLocalizationManager) {
        mLocalizationManager = ZozMakeOwned<ZozLocalizationManager>();
        if (ZozManager* manager = GetZozManager())
            manager->AddLocalization(mLocalizationManager.get());
    }
    const ZozString prefix = LocalizationBaseNamePrefix();
    // Set-up runs while the localization manager has no prefix of its own. Once it has one, a
    // later change of the library's prefix does not reach it, and a folder that was not found is
    // not searched for again. Without document info the prefix is empty, so the manager is
    // returned unconfigured and the next call tries again.
    if (!prefix.IsEmpty() && mLocalizationManager->GetLocalizationBaseNamePrefix().IsEmpty()) {
        mLocalizationManager->SetLocalizationBaseNamePrefix(ZozPathUtils::GetFileName(prefix.Buffer(), true).Buffer());
        mLocalizationManager->SetLocalizationRepositoryFolder(ResolveLocalizationFolder(*this, prefix).Buffer());
        mLocalizationManager->InitializeKnownLocales();
    }
    return *mLocalizationManager;
}

const char* Tolvane::Localize(const char* id, const char* defaultText) const
{
    // The cast is needed because the first lookup may create and register the localization
    // manager, even on a const library.
    ZozLocalization* localization = const_cast<Tolvane*>(this)->GetLocalizationManager().GetCurrentLocalization();
    if (localization && id && localization->HasLocalizedMessage(id))
        return localization->GetLocalizedMessage(id, defaultText);
    return ParentClass::Localize(id, defaultText);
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
    // Only sources of type Tolvane are counted, so indices for GetSubLibrary run over the
    // sub-libraries and not over all sources of the root property.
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
    // With document info the result is never empty, which lets GetLocalizationManager take an
    // empty prefix as a sign that there is no info.
    return prefix.IsEmpty() ? ZozString(kDefaultLocalizationPrefix) : prefix;
}

} // namespace zudavi
