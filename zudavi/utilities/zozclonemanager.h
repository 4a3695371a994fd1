#pragma once
// The clone set of deep copies and the dependency walk that fills it; the geometry's clones record their parts
// in the set through the geometry services seam.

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
};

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
