#pragma once
// What preparing a scene for an older file version needs to know alike in every generation that writes one:
// the character properties such files do not know, and the constraint links they hold the other way round.

#include "zudavi/base/zozarray.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi {

class ZozConstraint;

// The character properties after the per-limb rolls that older files do not know, in the order they are hidden.
extern const char* const kZozCharacterPropertiesOlderFilesLack[23];

// The names of the constraint's link properties older files hold the other way round, by constraint type; a
// name the type does not have is null.
void ZozReversedConstraintLinkNames(const ZozConstraint& constraint, const char* (&names)[2]);

// The scene's source objects of the class, taken once: preparation steps create and destroy objects.
template <class T> ZozArray<T*> ZozSceneSourcesOf(ZozScene& scene)
{
    ZozArray<T*> list;
    for (int i = 0, count = scene.mRootProperty.GetSrcObjectCount<T>(); i < count; ++i)
        if (T* object = scene.mRootProperty.GetSrcObject<T>(i))
            list.Add(object);
    return list;
}

} // namespace zudavi
