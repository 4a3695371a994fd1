/*
 * Reverses constraint links in the live scene and undoes it from a recorded list. The list holds
 * plain pointers, so constraints, sources and destinations have to stay alive until the links are
 * restored.
 */
#include "zudavi/fileio/zozturnedconstraintlinks.h"

#include "zudavi/fileio/zozoldertargetnames.h"
#include "zudavi/fileio/zozreadershared.h"
#include "zudavi/scenegraph/zozconstraint.h"

namespace zudavi {

void ZozTurnConstraintLinks(ZozScene& scene, std::vector<ZozTurnedConstraintLink>& turned)
{
    ZozArray<ZozConstraint*> constraints = ZozSceneSourcesOf<ZozConstraint>(scene);
    for (int i = 0; i < constraints.GetCount(); ++i) {
        const char* names[2];
        ZozReversedConstraintLinkNames(*constraints[i], names);
        for (const char* name : names) {
            ZozProperty property = name ? ZozFindProperty(*constraints[i], name) : ZozProperty();
            // Only the first source is turned; a property without one is left as it is and gets no
            // entry.
            ZozObject* source = property.IsValid() ? property.GetSrcObject(0) : nullptr;
            if (!source)
                continue;
            ZozTurnedConstraintLink link{constraints[i], ZozString(name), source, {}};
            // Recorded before the disconnects, after which the property no longer knows them. A
            // link S to P to D1 and D2 becomes P to S, with D1 and D2 kept here.
            for (int d = 0, count = property.GetDstObjectCount(); d < count; ++d)
                link.mDestinations.push_back(property.GetDstObject(d));
            property.DisconnectSrcObject(source);
            property.DisconnectAllDstObject();
            property.ConnectDstObject(source);
            turned.push_back(link);
        }
    }
}

void ZozRestoreConstraintLinks(std::vector<ZozTurnedConstraintLink>& turned)
{
    // Undone in reverse, so that each step meets the connections its own change left behind.
    for (auto it = turned.rbegin(); it != turned.rend(); ++it) {
        ZozProperty property = ZozFindProperty(*it->mConstraint, it->mName.Buffer());
        if (!property.IsValid())
            continue;
        property.DisconnectDstObject(it->mSource);
        property.ConnectSrcObject(it->mSource);
        for (ZozObject* destination : it->mDestinations)
            property.ConnectDstObject(destination);
    }
    turned.clear();
}

} // namespace zudavi
