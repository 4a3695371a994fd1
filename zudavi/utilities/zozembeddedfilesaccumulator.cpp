/*
 * Walks an object's properties, and those of a collection's members, to build a map from file path
 * to the properties that name that file. For each object, URL values are split by index, resolved
 * to a path and checked on disk, and only then recorded in the map. The skip set and the map live
 * on the instance, so results add up over all objects processed.
 */
#include "zudavi/utilities/zozembeddedfilesaccumulator.h"

#include <sys/stat.h>

#include "zudavi/base/zozpathutils.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozxrefmanager.h"
#include "zudavi/scenegraph/zozcollection.h"

namespace zudavi {

ZOZOBJECT_IMPLEMENT(ZozEmbeddedFilesAccumulator)

ZozEmbeddedFilesAccumulator::ZozEmbeddedFilesAccumulator(ZozManager& manager, const char* name)
    : ZozProcessor(manager, name)
{
}

// The skip set is matched against full hierarchical names, not against the last part of a name.
ZozEmbeddedFilesAccumulator::ZozEmbeddedFilesAccumulator(ZozManager& manager, const char* name,
                                                         const ZozSet<ZozString>& skippedProperties)
    : ZozProcessor(manager, name), mPropertiesToSkip(skippedProperties)
{
}

ZozEmbeddedFilesAccumulator::~ZozEmbeddedFilesAccumulator() = default;

int ZozEmbeddedFilesAccumulator::ZozPropertyUrlIndexCompare::operator()(const PropertyUrlIndex& a,
                                                                        const PropertyUrlIndex& b) const
{
    // Name decides first and URL index breaks ties, so the entries of one property sit together in
    // the set in URL order.
    const int byName = a.mPropertyName.Compare(b.mPropertyName.Buffer());
    if (byName != 0)
        return byName;
    return a.mUrlIndex < b.mUrlIndex ? -1 : (a.mUrlIndex > b.mUrlIndex ? 1 : 0);
}

bool ZozEmbeddedFilesAccumulator::internal_ProcessObject(ZozObject* object)
{
    if (!object)
        return false;
    const ZozXRefManager& xref = GetZozManager()->GetXRefManager();
    const ZozPropertyHandle root = object->mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        if (!(property.GetPropertyDataType() == ZozXRefUrlDT))
            continue;
        const ZozString name = property.GetHierarchicalName();
        if (mPropertiesToSkip.Find(name))
            continue;
        const ZozString value = property.Get<ZozString>();
        for (int i = 0, count = ZozXRefManager::GetUrlCount(value.Buffer()); i < count; ++i) {
            ZozString resolved;
            // A URL that does not resolve is passed over without ending the walk, so later URLs of
            // the same property still count.
            if (!xref.GetResolvedUrl(property, i, resolved))
                continue;
            const ZozString path = ZozPathUtils::Resolve(resolved.Buffer());
            // Only the bytes of a plain file can travel: a folder, a device or a pipe is left out.
            struct stat info;
            if (stat(path.Buffer(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            EmbeddedFileInfo& entry = mEmbeddedFiles[path];
            entry.mUrl = ZozXRefManager::GetUrl(property, i);
            // Several objects naming one path share its entry. The set drops a repeated name and
            // index, so processing an object twice adds nothing.
            entry.mConsumers[object].Insert(PropertyUrlIndex{name, i});
        }
    }
    // The collection is marked before its members are processed, which is what ends a cycle; a
    // second meeting falls through to true.
    if (object->GetRuntimeClassId().Is(ZozCollection::ClassId) && mVisited.Insert(object).mSecond)
        return ProcessCollection(static_cast<ZozCollection*>(object));
    return true;
}

} // namespace zudavi
