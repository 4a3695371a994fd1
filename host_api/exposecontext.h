#pragma once
// What a wrapper needs of the scene handle that gave it out: the manager new engine objects are made on, the
// registry of engine pointers it handed out and holds, and the list of its wrappers, which go with it. The scene
// handle is one; the wrappers see it only as this, so none of them reaches the scene handle's header.
//
// The null stand-in: a handle of a wrapper class without engine object that answers for a null, stale or
// wrong-kind handle of that class, one a class, made on first use and belonging to no context.

#include <list>

#include "host_api/exposepointerregistry.h"

namespace zudavi {
class ZozManager;
}

class ExposeBase;
class ExposeScene;

class ExposeContext
{
public:
    ExposeContext(const ExposeContext&) = delete;
    ExposeContext& operator=(const ExposeContext&) = delete;

    void RegisterExposeNode(ExposeBase* wrapper);
    // Frees every wrapper listed, in the order they were made, and empties the list.
    void FreeAllocatedNodes();
    int GetAllocatedNodeCount() const { return int(_allocatedNodes.size()); }
    zudavi::ZozManager* GetSDKManager() const { return _sdkManager; }
    // The engine pointers handed out and held by this handle's wrappers, and their forgetting.
    ExposePointerRegistry& GetPointerRegistry() { return _pointerRegistry; }

protected:
    ExposeContext() = default;
    // Virtual so that the context starts the scene handle: a context pointer and its scene handle's pointer are
    // one address. The scene handle frees the wrappers before its manager; none is left when this runs.
    virtual ~ExposeContext() = default;

    zudavi::ZozManager* _sdkManager = nullptr;

private:
    std::list<ExposeBase*> _allocatedNodes;
    ExposePointerRegistry _pointerRegistry;
};

// The context of a scene handle the host passed in, when it is alive as a scene handle; null for anything else.
ExposeContext* ExposeLiveContext(ExposeScene* scene) noexcept;

// The stand-in of a wrapper class: made from the arguments its constructor takes for "nothing", or, for a class
// whose constructor prints a line on nothing, from its quiet default constructor (private ones befriend this
// template). Each class calls it with one set of arguments, so it has one stand-in.
template <typename Handle, typename... Nothing> Handle& ExposeStandIn(Nothing... nothing)
{
    static Handle sStandIn(nothing...);
    return sStandIn;
}
