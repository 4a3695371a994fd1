#pragma once
// The base of every wrapper the C interface hands out. A wrapper registers itself with its scene handle as it
// is made and is freed only by that handle, through this base: so the destructor is virtual and each wrapper
// goes whole, its own members included. While it lives it is listed among the live handles with its kinds.

class ExposeScene;

class ExposeBase
{
public:
    // kinds: the wrapper class's bits of EExposeKind (exposehandles.h).
    ExposeBase(ExposeScene* scene, unsigned kinds);
    virtual ~ExposeBase();

    ExposeBase(const ExposeBase&) = delete;
    ExposeBase& operator=(const ExposeBase&) = delete;

    ExposeScene* GetScene() const { return _exposeScene; }

private:
    ExposeScene* _exposeScene;
};
