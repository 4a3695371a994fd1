#pragma once
// The base of every wrapper the C interface hands out. A wrapper registers itself with its scene handle as it
// is made and is freed only by that handle, through this base: so the destructor is virtual and each wrapper
// goes whole, its own members included.

class ExposeScene;

class ExposeBase
{
public:
    explicit ExposeBase(ExposeScene* scene);
    virtual ~ExposeBase() = default;

    ExposeBase(const ExposeBase&) = delete;
    ExposeBase& operator=(const ExposeBase&) = delete;

    ExposeScene* GetScene() const { return _exposeScene; }

private:
    ExposeScene* _exposeScene;
};
