#pragma once
// Older files hold some constraint links the other way round: a write for such a version turns them round in
// the scene and turns them back afterwards, alike in every generation that writes one.

#include <vector>

#include "zudavi/base/zozstring.h"

namespace zudavi {

class ZozObject;
class ZozScene;

// A constraint link turned round for the write: the former source and the former destinations.
struct ZozTurnedConstraintLink
{
    ZozObject* mConstraint;
    ZozString mName;
    ZozObject* mSource;
    std::vector<ZozObject*> mDestinations;
};

// Every link property of every constraint of the scene that has a source (ZozReversedConstraintLinkNames) gets
// that source as its one destination instead; each change is appended to turned.
void ZozTurnConstraintLinks(ZozScene& scene, std::vector<ZozTurnedConstraintLink>& turned);

// The links back the way the scene had them, last first; turned is emptied.
void ZozRestoreConstraintLinks(std::vector<ZozTurnedConstraintLink>& turned);

} // namespace zudavi
