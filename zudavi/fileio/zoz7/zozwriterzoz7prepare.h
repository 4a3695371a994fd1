#pragma once
// What the ZOZ 7 writer's scene preparation changed beyond its three lists, so that the work after the write
// can put the scene back as it was: the writer's own state, private to the writer's files.

#include <vector>

#include "zudavi/base/zozstring.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozturnedconstraintlinks.h"

namespace zudavi {

class ZozObject;
class ZozCharacter;
class ZozAnimCurveNode;

struct ZozWriterZoz7::ModifiedPropertyInfo
{
    ZozObject* mObject;
    ZozString mName;
};

struct ZozWriterZoz7::PrepareUndo
{
    // A property the preparation made or reused on an object. A made one goes after the write; a reused one
    // gets its value back and loses the curve nodes the preparation connected to it.
    struct PropertyChange
    {
        ZozObject* mObject;
        ZozString mName;
        bool mCreated;
        double mValue;
        bool mAnimatable;
        std::vector<ZozAnimCurveNode*> mSharedCurveNodes;
    };
    using TurnedLink = ZozTurnedConstraintLink;

    std::vector<PropertyChange> mProperties;
    std::vector<TurnedLink> mLinks;
    // Curve nodes made for the old-style blend-shape properties; destroyed with their curves.
    std::vector<ZozObject*> mCreatedCurveNodes;
    std::vector<ZozCharacter*> mLegacyCharacters;
    // The export version the preparation ran for; the work afterwards follows the same decisions.
    int mVersion = 0;
    bool mPrepared = false;
};

// Drops the writer's entries from the process-wide list of area lights, for a writer that goes away with its
// preparation not undone: its lights may be gone too, so they are not touched.
void Zoz7ForgetAreaLights(const ZozWriterZoz7& writer);

} // namespace zudavi
