// The library document's operations that test shading classes and walk an asset's dependents: both live above
// the scene graph.

#include <cstring>

#include "zudavi/base/zozmap.h"
#include "zudavi/geometry/zozbindingtable.h"
#include "zudavi/geometry/zozimplementation.h"
#include "zudavi/geometry/zozimplementationfilter.h"
#include "zudavi/scenegraph/tolvane.h"
#include "zudavi/scenegraph/zozdocumentinfo.h"
#include "zudavi/utilities/zozclonemanager.h"

namespace zudavi {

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
    // A library saved to a file copies the files its assets name into a folder beside it; that copy is not
    // available here, so such a library takes nothing rather than assets that would point outside it.
    const ZozDocumentInfo* info = GetDocumentInfo();
    if (info && !info->SrcDocumentUrl.Get().IsEmpty())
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
    for (auto it = assets.Begin(); it != assets.End(); ++it) {
        ZozObject* object = *it;
        mRootProperty.ConnectSrcObject(object);
        source->mRootProperty.DisconnectSrcObject(object);
    }
    return source->mRootProperty.GetSrcObjectCount(criteria) == 0;
}

} // namespace zudavi
