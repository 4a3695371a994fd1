#pragma once
// The clone set of deep copies and the dependency walk that fills it; the geometry's clones record their parts
// in the set through the geometry services seam.

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

struct ZozGeometryServices;

class ZozCloneManager
{
public:
    // Bit 1: connect the clone to the member's own sources; bit 2: to the clones of sources in the set.
    static constexpr int sConnectToOriginal = 1;
    static constexpr int sConnectToClone = 2;
    // The dependency walk goes at most this deep.
    static constexpr int sMaximumCloneDepth = 255;

    struct CloneSetElement
    {
        CloneSetElement(int sourcePolicy = 0, int destinationPolicy = 0,
                        ZozObject::ECloneType cloneType = ZozObject::eDeepClone)
            : mCloneType(cloneType), mSourcePolicy(sourcePolicy), mDestinationPolicy(destinationPolicy)
        {
        }

        ZozObject::ECloneType mCloneType;
        int mSourcePolicy;
        int mDestinationPolicy;
        ZozObject* mClone = nullptr;
        bool mLayerElementsDone = false;
        bool mConnectionsDone = false;
    };

    // Member to element, in pointer order.
    typedef ZozMap<ZozObject*, CloneSetElement> CloneSet;
    typedef CloneSet::RecordType CloneSetEntry;

    ZozCloneManager() = default;
    virtual ~ZozCloneManager() = default;

    // The object's deep clone with every dependent, made into the container through a set of their own; null
    // for a null object or when any part of the cloning fails (the clones made by then stay).
    static ZozObject* Clone(const ZozObject* object, ZozObject* container = nullptr);
    // The same through the caller's set (a null one selects a set of their own), which then holds every member
    // with its clone. Entries that have clones already are not cloned again.
    static ZozObject* Clone(const ZozObject* object, CloneSet* cloneSet, ZozObject* container = nullptr);

    // Clones every entry of a prepared set that has no clone yet into the container, then rebuilds each clone's
    // connections and layer elements. False when anything failed; the rest is done all the same.
    virtual bool Clone(CloneSet& cloneSet, ZozObject* container) const;
    // Enters the object's dependents that match the criteria (to depth), each with a copy of the template; a
    // curve node of another scene brings its first layer and that layer's first stack before it.
    virtual void AddDependents(CloneSet& cloneSet, const ZozObject* object, const CloneSetElement& element,
                               const ZozCriteria& criteria, int depth) const;
    // Appends the characters that take the object and are in neither list, each after its input object.
    virtual void LookForIndirectDependent(const ZozObject* object, const CloneSet& cloneSet,
                                          ZozArray<ZozObject*>& found);
    // Deformers of a geometry, their clusters, and the channels and shapes of a geometry's blend shape: the
    // geometry's own clone brings them.
    virtual bool NeedToBeExcluded(const ZozObject* object) const;

    // Whether the clone goes into a document the object already belongs to. Decided once: true stays true.
    bool CheckIfCloneOnSameScene(const ZozObject* object, const ZozObject* container) const;
    // The clone's material and texture layer elements point at the clones in the set (null for an object outside).
    bool ReAssignLayerElements(CloneSetEntry& entry, const CloneSet& cloneSet) const;
    // The clone's connections after the entry's policies, and the member's property flags.
    bool CloneConnections(CloneSetEntry& entry, const CloneSet& cloneSet) const;

private:
    mutable bool mSameScene = false;
};

// The object as a T when its class is T or derived; null otherwise. T must be complete where it is used.
template <typename T> T* ZozCloneObjectAs(ZozObject* object)
{
    return object && object->GetClassId().Is(T::ClassId) ? static_cast<T*>(object) : nullptr;
}

class ZozDependenciesHelper
{
public:
    // Adds to the set every object that the object's properties take as sources (objects matching the criteria,
    // and the owners of source properties the criteria's query accepts), and theirs, down to depth levels (1 to
    // 255; any other depth adds nothing). Walked with an explicit stack. Returns the number added.
    int AddDependents(ZozSet<ZozObject*>& set, ZozObject* object, const ZozCriteria& criteria, int depth) const;
};

// Fills the geometry's clone-set seam: a clone is recorded for its source (source policy 2, destination policy 1,
// deep clone) unless the set has an entry for the source.
void ZozFillCloneManagerGeometryServices(ZozGeometryServices& table);

} // namespace zudavi
