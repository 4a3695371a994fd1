#include "host_api/exposebase.h"

#include "host_api/exposehandles.h"

ExposeBase::ExposeBase(ExposeContext* scene, unsigned kinds) : _exposeScene(scene)
{
    // Registered before the derived members are set. A failed append throws before the list holds the
    // wrapper, so the new-expression frees it; derived constructors therefore must not throw. The wrapper's
    // address equals its base's: every wrapper class derives from this base alone.
    if (scene)
        scene->RegisterExposeNode(this);
    ExposeHandles::Add(this, kinds);
}

ExposeBase::~ExposeBase()
{
    ExposeHandles::Remove(this);
}

// A wrapper goes through its base's virtual destructor, so the context's freeing lives with the base.
void ExposeContext::FreeAllocatedNodes()
{
    for (ExposeBase* wrapper : _allocatedNodes)
        delete wrapper;
    _allocatedNodes.clear();
}
