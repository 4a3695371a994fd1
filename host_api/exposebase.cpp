#include "host_api/exposebase.h"

#include "host_api/exposescene.h"

ExposeBase::ExposeBase(ExposeScene* scene) : _exposeScene(scene)
{
    // Registered before the derived members are set. A failed append throws before the list holds the
    // wrapper, so the new-expression frees it; derived constructors therefore must not throw.
    if (scene)
        scene->RegisterExposeNode(this);
}
