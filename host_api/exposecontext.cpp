#include "host_api/exposecontext.h"

void ExposeContext::RegisterExposeNode(ExposeBase* wrapper)
{
    _allocatedNodes.push_back(wrapper);
}

// A held pointer finds its registry through the context it is given: the two members that link it live here,
// with the context, so the registry's own file needs nothing above it.
ExposeHeldBase::ExposeHeldBase(ExposeContext* scene, void* pointer, const void* owner) noexcept
    : mPointer(pointer), mOwner(owner)
{
    if (scene && pointer)
        scene->GetPointerRegistry().Link(this);
}

void ExposeHeldBase::Relink(ExposeContext* scene, void* pointer, const void* owner) noexcept
{
    Unlink();
    mPointer = pointer;
    mOwner = owner;
    if (scene && pointer)
        scene->GetPointerRegistry().Link(this);
}
