#pragma once
// The base of every wrapper the C interface hands out. A wrapper registers itself with its scene handle as it
// is made and is freed only by that handle, through this base: so the destructor is virtual and each wrapper
// goes whole, its own members included. While it lives it is listed among the live handles with its kinds.

#include "host_api/exposecontext.h"

class ExposeBase
{
public:
    // kinds: the wrapper class's bits of EExposeKind (exposehandles.h).
    ExposeBase(ExposeContext* scene, unsigned kinds);
    virtual ~ExposeBase();

    ExposeBase(const ExposeBase&) = delete;
    ExposeBase& operator=(const ExposeBase&) = delete;

    // The context of the scene handle that gave the wrapper out; null for a stand-in.
    ExposeContext* GetScene() const { return _exposeScene; }

private:
    ExposeContext* _exposeScene;
};
