#include "zudavi/scenegraph/zoznodelinks.h"

#include <cstdint>

#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozlinkhops.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"

namespace zudavi {

namespace {

typedef ZozConnectionArray LinkList;

// The property's point, as the property's own connection reads find it; null without one.
const ZozConnectionPoint* PropertyPoint(const ZozProperty& property)
{
    const ZozPropertyHandle& handle = property.GetPropertyHandle();
    return handle.GetPage() ? handle.GetPage()->GetOwnPoint(handle.GetId(), nullptr) : nullptr;
}

// Calls visit(owner, ownerClass) for the object behind each link that stands for one and whose class wanted
// accepts, in list order. An owner without a class is of none of the classes asked for, and is skipped. A long
// list is read by its far ends' classes, which it keeps between scans, and only the owners wanted are reached.
template <typename Wanted, typename Visit>
void ForEachLinkedOwner(const LinkList& links, Wanted&& wanted, Visit&& visit)
{
    const int total = links.GetCount();
    ZozClassIdInfo* classes[kZozLinkRun];
    if (total <= kZozLinkRun) {
        ZozObject* owners[kZozLinkRun];
        ZozReadLinkOwners(links, 0, total, owners);
        for (int j = 0; j < total; ++j)
            classes[j] = owners[j] ? owners[j]->GetRuntimeClassId().GetClassIdInfo() : nullptr;
        for (int j = 0; j < total; ++j)
            if (owners[j] && classes[j] && wanted(classes[j]))
                visit(owners[j], classes[j]);
        return;
    }
    ZozLinkEnd ends[kZozLinkRun];
    ZozObject* owners[kZozLinkRun];
    for (int first = 0; first < total; first += kZozLinkRun) {
        const int count = total - first < kZozLinkRun ? total - first : kZozLinkRun;
        const bool reached = ZozReadLinkClasses(links, first, count, classes, ends, owners);
        for (int j = 0; j < count; ++j) {
            if (!classes[j] || !wanted(classes[j]))
                continue;
            ZozObject* owner = nullptr;
            if (reached)
                owner = owners[j];
            else
                ZozReadLinkOwners(links, first + j, 1, &owner);
            if (owner)
                visit(owner, classes[j]);
        }
    }
}

// Which of up to 32 classes an owner's class is, kept per class met: a scene's members come from a few dozen
// classes, interleaved. No class (null) is none of them.
class ClassMatches
{
public:
    static constexpr int kMaxClasses = 32;

    ClassMatches(const ZozClassId* classes, int count) : mClasses(classes), mCount(count) {}

    uint32_t Of(ZozClassIdInfo* info)
    {
        Slot& slot = mSlots[(reinterpret_cast<uintptr_t>(info) >> 4) % kSlots];
        if (slot.mInfo != info) {
            slot.mInfo = info;
            slot.mMatches = 0;
            const ZozClassId ownerClass(info);
            for (int k = 0; k < mCount; ++k)
                if (mClasses[k].IsValid() && ownerClass.Is(mClasses[k]))
                    slot.mMatches |= uint32_t(1) << k;
        }
        return slot.mMatches;
    }

private:
    static constexpr int kSlots = 16;
    struct Slot
    {
        ZozClassIdInfo* mInfo = nullptr;
        uint32_t mMatches = 0;
    };
    const ZozClassId* mClasses;
    int mCount;
    Slot mSlots[kSlots];
};

// The nodes at the far ends of links (what the node filter of GetChild admits).
void AppendLinkedNodes(const LinkList& links, ZozArray<ZozNode*>& out)
{
    ClassMatches matches(&ZozNode::ClassId, 1);
    ForEachLinkedOwner(
        links, [&](ZozClassIdInfo* ownerClass) { return matches.Of(ownerClass) != 0; },
        [&](ZozObject* owner, ZozClassIdInfo*) { out.Add(static_cast<ZozNode*>(owner)); });
}

// The objects at the far ends of links that are of classes[k] or of a class derived from it (what the filter of
// ZozCriteria::ObjectType admits) go to outs[k].
void AppendLinkedObjects(const ZozConnectionPoint* point, bool sources, const ZozClassId* classes,
                         ZozArray<ZozObject*>* outs, int count)
{
    if (!point || !classes || !outs)
        return;
    const LinkList& links = sources ? point->GetConnectionList().mSources : point->GetConnectionList().mDestinations;
    if (count > ClassMatches::kMaxClasses) {
        ForEachLinkedOwner(
            links, [](ZozClassIdInfo*) { return true; },
            [&](ZozObject* owner, ZozClassIdInfo* ownerInfo) {
                const ZozClassId ownerClass(ownerInfo);
                for (int k = 0; k < count; ++k)
                    if (classes[k].IsValid() && ownerClass.Is(classes[k]))
                        outs[k].Add(owner);
            });
        return;
    }
    ClassMatches matches(classes, count);
    ForEachLinkedOwner(
        links, [&](ZozClassIdInfo* ownerInfo) { return matches.Of(ownerInfo) != 0; },
        [&](ZozObject* owner, ZozClassIdInfo* ownerInfo) {
            for (uint32_t bits = matches.Of(ownerInfo); bits != 0; bits &= bits - 1)
                outs[__builtin_ctz(bits)].Add(owner);
        });
}

} // namespace

void ZozAppendChildNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = PropertyPoint(node.mRootProperty))
        AppendLinkedNodes(point->GetConnectionList().mSources, out);
}

void ZozAppendParentNodes(const ZozNode& node, ZozArray<ZozNode*>& out)
{
    if (const ZozConnectionPoint* point = PropertyPoint(node.mRootProperty))
        AppendLinkedNodes(point->GetConnectionList().mDestinations, out);
}

void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out)
{
    AppendLinkedObjects(PropertyPoint(property), true, &classId, &out, 1);
}

void ZozAppendSourceObjects(const ZozProperty& property, const ZozClassId* classes, ZozArray<ZozObject*>* outs,
                            int count)
{
    AppendLinkedObjects(PropertyPoint(property), true, classes, outs, count);
}

ZozObject* ZozFirstSourceObject(const ZozProperty& property, const ZozClassId& classId)
{
    const ZozConnectionPoint* point = PropertyPoint(property);
    if (!point || !classId.IsValid())
        return nullptr;
    const LinkList& links = point->GetConnectionList().mSources;
    for (int i = 0, count = links.GetCount(); i < count; ++i) {
        ZozObject* owner = nullptr;
        ZozReadLinkOwners(links, i, 1, &owner);
        if (owner && owner->GetRuntimeClassId().Is(classId))
            return owner;
    }
    return nullptr;
}

void ZozAppendDestinationObjects(const ZozProperty& property, const ZozClassId& classId, ZozArray<ZozObject*>& out)
{
    AppendLinkedObjects(PropertyPoint(property), false, &classId, &out, 1);
}

} // namespace zudavi
