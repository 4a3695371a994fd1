/*
 * Narrows the copying processor to the assets a user library has to carry itself. The filter goes
 * from the broadest switch to the finest test: copy everything, absolute URLs, external assets,
 * and last the chain of referenced objects, where an asset that a system library provides is left
 * out. A property turned down here is not processed at all, so it keeps its URL.
 */
#include "zudavi/utilities/zozprocessorxrefuserlib.h"

#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/tolvane.h"

namespace zudavi {

namespace {

const Tolvane* UserLibSystemLibraryOf(const ZozObject* object)
{
    const ZozDocument* document = object ? object->GetDocument() : nullptr;
    // The class test has to come first, because static_cast checks nothing itself.
    if (!document || !document->GetRuntimeClassId().Is(Tolvane::ClassId))
        return nullptr;
    const Tolvane* library = static_cast<const Tolvane*>(document);
    return library->IsSystemLibrary() ? library : nullptr;
}

} // namespace

ZOZOBJECT_IMPLEMENT(ZozProcessorXRefCopyUserLibrary)

ZozProcessorXRefCopyUserLibrary::ZozProcessorXRefCopyUserLibrary(ZozManager& manager, const char* name)
    : ZozProcessorXRefCopy(manager, name)
{
}

ZozProcessorXRefCopyUserLibrary::~ZozProcessorXRefCopyUserLibrary() = default;

void ZozProcessorXRefCopyUserLibrary::ConstructProperties(bool forceSet)
{
    ParentClass::ConstructProperties(forceSet);
    CopyAllAssets.StaticInit(this, "CopyAllAssets", ZozBoolDT, false, forceSet);
    CopyExternalAssets.StaticInit(this, "CopyExternalAssets", ZozBoolDT, true, forceSet);
    CopyAbsoluteUrlAssets.StaticInit(this, "CopyAbsoluteUrlAssets", ZozBoolDT, false, forceSet);
}

bool ZozProcessorXRefCopyUserLibrary::ValidPropertyForXRefCopy(ZozObject* object, ZozProperty& property) const
{
    if (!ParentClass::ValidPropertyForXRefCopy(object, property))
        return false;
    if (CopyAllAssets.Get())
        return true;
    const ZozString value = property.Get<ZozString>();
    // For absolute URLs this switch alone decides; the library tests below see only relative ones.
    if (!ZozPathUtils::IsRelative(value.Buffer()))
        return CopyAbsoluteUrlAssets.Get();
    // With external assets off, only what resolves against the object's own document is copied.
    if (!CopyExternalAssets.Get())
        return LibraryProvidesAsset(object ? object->GetDocument() : nullptr, value);
    if (UserLibSystemLibraryOf(object))
        return false;
    // Reference chains are short, but a chain that loops must still end: each object is met once.
    const ZozDataType type = property.GetPropertyDataType();
    ZozSet<const ZozObject*> seen;
    for (const ZozObject* at = object ? object->GetReferenceTo() : nullptr; at; at = at->GetReferenceTo()) {
        // A repeated object ends the walk, and the asset is then copied, as no system library on
        // the chain provided it.
        if (!seen.Insert(at).mSecond)
            break;
        ZozProperty same(at->mRootProperty.GetPropertyHandle().Find(property.GetNameAsCStr(), true));
        // The chain stops mattering once a referenced object lacks a property of this name and
        // type, so the asset is copied.
        if (!same.IsValid() || !(same.GetPropertyDataType() == type))
            return true;
        const Tolvane* library = UserLibSystemLibraryOf(at);
        if (library && LibraryProvidesAsset(const_cast<ZozDocument*>(static_cast<const ZozDocument*>(library)), value))
            return false;
    }
    return true;
}

bool LibraryProvidesAsset(ZozDocument* document, const ZozString& url)
{
    // A manager of its own does the resolving here, not the shared one that ProcessPathProperty
    // asks.
    ZozXRefManager references;
    ZozString resolved;
    return references.GetResolvedUrl(url.Buffer(), document, resolved);
}

} // namespace zudavi
