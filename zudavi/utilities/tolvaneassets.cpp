// The library document's operations that test shading classes and walk an asset's dependents: both live above
// the scene graph.

#include <cstring>

#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozpathutils.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/utilities/zozclonemanager.h"
#include "zudavi/utilities/zozprocessorxrefuserlib.h"

namespace zudavi {

namespace {

// Whether the URL has a ".." component: the folder made beside such a library's file, and the copies written
// into it, would land wherever the climb leads.
bool LibraryUrlClimbs(const char* url)
{
    for (const char* at = std::strstr(url, ".."); at; at = std::strstr(at + 2, "..")) {
        const bool startsPart = at == url || at[-1] == '/' || at[-1] == '\\';
        const bool endsPart = at[2] == '\0' || at[2] == '/' || at[2] == '\\';
        if (startsPart && endsPart)
            return true;
    }
    return false;
}

} // namespace

ZozCriteria Tolvane::GetAssetDependentsFilter()
{
    return ZozCriteria::ObjectType(ZozObject::ClassId) && !ZozCriteria::ObjectType(ZozImplementation::ClassId) &&
           !ZozCriteria::ObjectType(ZozBindingTable::ClassId);
}

bool Tolvane::AddShadingObject(ZozObject* object)
{
    return ZozImplementationFilter::IsShadingObject(object) && mRootProperty.ConnectSrcObject(object);
}

bool Tolvane::RemoveShadingObject(ZozObject* object)
{
    return mRootProperty.DisconnectSrcObject(object);
}

int Tolvane::GetShadingObjectCount() const
{
    return GetShadingObjectCount(ZozImplementationFilter());
}

// The filter takes no part: every shading object counts, whatever its implementations.
int Tolvane::GetShadingObjectCount(const ZozImplementationFilter&) const
{
    int count = 0;
    const int sources = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < sources; ++i)
        count += ZozImplementationFilter::IsShadingObject(mRootProperty.GetSrcObject(i)) ? 1 : 0;
    return count;
}

ZozObject* Tolvane::GetShadingObject(int index) const
{
    return GetShadingObject(index, ZozImplementationFilter());
}

ZozObject* Tolvane::GetShadingObject(int index, const ZozImplementationFilter&) const
{
    if (index < 0)
        return nullptr;
    const int sources = mRootProperty.GetSrcObjectCount();
    for (int i = 0; i < sources; ++i) {
        ZozObject* object = mRootProperty.GetSrcObject(i);
        if (ZozImplementationFilter::IsShadingObject(object) && index-- == 0)
            return object;
    }
    return nullptr;
}

bool Tolvane::ImportAssets(Tolvane* source)
{
    return ImportAssets(source, GetAssetCriteriaFilter());
}

bool Tolvane::ImportAssets(Tolvane* source, const ZozCriteria& criteria)
{
    if (!source || source == this)
        return false;
    const int count = source->mRootProperty.GetSrcObjectCount(criteria);
    if (count == 0)
        return true;
    // A library saved to a file keeps the files its assets name in a folder beside it: the user-library copier
    // copies what the library would not find itself there and points the assets at the copies. A URL that climbs
    // is refused before anything moves.
    const ZozDocumentInfo* info = GetDocumentInfo();
    const ZozString url = info ? info->SrcDocumentUrl.Get() : ZozString();
    if (LibraryUrlClimbs(url.Buffer()))
        return false;
    ZozSet<ZozObject*> assets;
    const ZozDependenciesHelper helper;
    const ZozCriteria dependents = GetAssetDependentsFilter();
    for (int i = 0; i < count; ++i) {
        ZozObject* asset = source->mRootProperty.GetSrcObject(criteria, i);
        if (!asset)
            continue;
        assets.Insert(asset);
        helper.AddDependents(assets, asset, dependents, ZozCloneManager::sMaximumCloneDepth);
    }
    ZozProcessorXRefCopyUserLibrary* copier = nullptr;
    if (!url.IsEmpty()) {
        const ZozString folder = ZozPathUtils::ChangeExtension(url.Buffer(), ".zom");
        copier = ZozProcessorXRefCopyUserLibrary::Create(GetZozManager(), "");
        if (copier) {
            copier->OutputDirectory.Set(folder);
            copier->CopyExternalAssets.Set(false);
            ZozPathUtils::Create(folder.Buffer());
        }
    }
    for (auto it = assets.Begin(); it != assets.End(); ++it) {
        ZozObject* object = *it;
        if (copier)
            copier->ProcessObject(object);
        mRootProperty.ConnectSrcObject(object);
        source->mRootProperty.DisconnectSrcObject(object);
    }
    if (copier)
        copier->Destroy();
    return source->mRootProperty.GetSrcObjectCount(criteria) == 0;
}

} // namespace zudavi
