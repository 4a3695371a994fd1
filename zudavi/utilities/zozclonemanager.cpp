#include "zudavi/utilities/zozclonemanager.h"

#include <vector>

#include "zudavi/geometry/zozgeometry.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertyhandle.h"

namespace zudavi {

namespace {

// One level of the dependency walk: the object, the depth left for its dependents, and where its walk stands.
struct CloneWalkFrame
{
    ZozObject* mObject;
    int mDepth;
    ZozPropertyHandle mRoot;
    ZozPropertyHandle mProperty;
    int mStage; // 0 source objects, 1 source properties
    int mIndex;
};

bool CloneWalkAccepts(const ZozCriteria& criteria, ZozObject* owner)
{
    ZozQuery* query = criteria.GetQuery();
    return !query || query->IsValid(owner->mRootProperty.GetPropertyHandle());
}

void CloneAddCloneSetEntry(void* cloneSet, const ZozObject* source, ZozObject* clone)
{
    auto* set = static_cast<ZozCloneManager::CloneSet*>(cloneSet);
    ZozObject* key = const_cast<ZozObject*>(source);
    if (!set || !key || set->Find(key))
        return;
    ZozCloneManager::CloneSetElement element(ZozCloneManager::sConnectToClone, ZozCloneManager::sConnectToOriginal,
                                             ZozObject::eDeepClone);
    element.mClone = clone;
    set->Insert(key, element);
}

} // namespace

int ZozDependenciesHelper::AddDependents(ZozSet<ZozObject*>& set, ZozObject* object, const ZozCriteria& criteria,
                                         int depth) const
{
    if (!object || depth < 1 || depth > ZozCloneManager::sMaximumCloneDepth)
        return 0;
    const int before = set.GetSize();
    // The order of a recursive walk, kept on an explicit stack: at most 255 frames deep.
    std::vector<CloneWalkFrame> stack;
    auto push = [&stack](ZozObject* o, int d) {
        const ZozPropertyHandle root = o->mRootProperty.GetPropertyHandle();
        stack.push_back({o, d, root, root, 0, 0});
    };
    push(object, depth);
    while (!stack.empty()) {
        CloneWalkFrame& frame = stack.back();
        if (!frame.mProperty.Valid()) {
            stack.pop_back();
            continue;
        }
        const ZozProperty property(frame.mProperty);
        const int childDepth = frame.mDepth - 1;
        if (frame.mStage == 0) {
            if (frame.mIndex < property.GetSrcObjectCount(criteria)) {
                ZozObject* source = property.GetSrcObject(criteria, frame.mIndex++);
                if (source && set.Insert(source).mSecond && childDepth >= 1)
                    push(source, childDepth);
                continue;
            }
            frame.mStage = 1;
            frame.mIndex = 0;
        }
        if (frame.mIndex < property.GetSrcPropertyCount()) {
            const ZozProperty sourceProperty = property.GetSrcProperty(frame.mIndex++);
            ZozObject* owner = sourceProperty.GetZozObject();
            if (owner && !set.Find(owner) && CloneWalkAccepts(criteria, owner)) {
                set.Insert(owner);
                if (childDepth >= 1)
                    push(owner, childDepth);
            }
            continue;
        }
        frame.mProperty = frame.mProperty == frame.mRoot ? frame.mRoot.GetFirstDescendent()
                                                         : frame.mRoot.GetNextDescendent(frame.mProperty);
        frame.mStage = 0;
        frame.mIndex = 0;
    }
    return set.GetSize() - before;
}

void ZozFillCloneManagerGeometryServices(ZozGeometryServices& table)
{
    table.mAddCloneSetEntry = &CloneAddCloneSetEntry;
}

} // namespace zudavi
