#pragma once
// The library document: reusable assets such as materials, textures and lights, nested as sub-libraries (its
// library sources). Two flags live on its document info: whether it is a system library and the prefix of its
// localization files.

#include "zudavi/base/zozowned.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/scenegraph/zozdocument.h"

namespace zudavi {

class ZozImplementationFilter;
class ZozLocalizationManager;

class Tolvane : public ZozDocument
{
    ZOZOBJECT_DECLARE(Tolvane, ZozDocument)

public:
    bool AddSubLibrary(Tolvane* library);
    bool RemoveSubLibrary(Tolvane* library);
    int GetSubLibraryCount() const;
    // Null outside the list.
    Tolvane* GetSubLibrary(int index) const;

    // Both do nothing, or answer false, without document info.
    void SystemLibrary(bool system);
    bool IsSystemLibrary() const;
    void LocalizationBaseNamePrefix(const char* prefix);
    // "ZOZASSET" while the prefix is empty or missing; empty without document info.
    ZozString LocalizationBaseNamePrefix() const;

    // The objects of a library that count as assets: not exactly collections, not exactly global settings.
    static ZozCriteria GetAssetCriteriaFilter();

    // Defined in zudavi/utilities/tolvaneassets.cpp: they test shading classes and walk dependents.
    // Any object but implementations and binding tables: the dependents that travel with an asset.
    static ZozCriteria GetAssetDependentsFilter();
    // Lights, surface materials and textures only (false for anything else).
    bool AddShadingObject(ZozObject* object);
    bool RemoveShadingObject(ZozObject* object);
    int GetShadingObjectCount() const;
    int GetShadingObjectCount(const ZozImplementationFilter& filter) const;
    // Null outside the list; in connection order.
    ZozObject* GetShadingObject(int index) const;
    ZozObject* GetShadingObject(int index, const ZozImplementationFilter& filter) const;
    // Moves the source library's matching assets, with their dependents, into this library; false when matching
    // objects stay behind in the source.
    bool ImportAssets(Tolvane* source);
    bool ImportAssets(Tolvane* source, const ZozCriteria& criteria);
    // Defined in zudavi/utilities/zozclonemanageroverrides.cpp. Reference clones of the asset and of its
    // dependents (as GetAssetDependentsFilter takes them) into the container, each connected to the clones of its
    // sources; the asset's clone, null when the cloning failed.
    ZozObject* CloneAsset(ZozObject* asset, ZozObject* container);

    // The library's own, made and set up on first use: its files are looked for from the document's locations.
    ZozLocalizationManager& GetLocalizationManager();
    // The library's current localization when it has the id, else the object's own answer.
    const char* Localize(const char* id, const char* defaultText = nullptr) const override;

    void Construct(const ZozObject* from) override;
    void Destruct(bool recursive) override;

protected:
    Tolvane(ZozManager& manager, const char* name);
    ~Tolvane() override;

    // Owned; made on first use.
    ZozOwned<ZozLocalizationManager> mLocalizationManager;
};

} // namespace zudavi
