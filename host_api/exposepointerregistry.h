#pragma once
// What a scene handle knows of the engine pointers it gave out. Two kinds: the opaque pointers the host holds
// and passes back unchanged (material elements and their index arrays, and later textures), which are trusted
// only when this handle handed them out and has not forgotten them; and the one engine pointer each wrapper
// holds, linked here so that a call that destroys engine objects can clear every wrapper on them first.
//
// Forgetting: Forget is given the addresses of what is about to go (a mesh, its blend shapes, channels and
// shapes). Every held or handed pointer that is one of them, or whose owner is one of them (a layer or an
// element of the mesh), is dropped: a wrapper then holds nothing and prints its null line, an opaque pointer
// answers as null.

#include <unordered_map>
#include <unordered_set>

class ExposeContext;
class ExposePointerRegistry;

// A wrapper's engine pointer. Linked into its scene handle's registry while both live; linking takes no
// allocation, so a wrapper's constructor cannot throw on it after the wrapper joined the handle's list.
class ExposeHeldBase
{
public:
    // owner: the object whose destruction takes the pointer's object along (the mesh of a layer); the object
    // itself when it is an engine object of its own. No scene handle, or no pointer: nothing is linked.
    ExposeHeldBase(ExposeContext* scene, void* pointer, const void* owner) noexcept;
    ~ExposeHeldBase();
    ExposeHeldBase(const ExposeHeldBase&) = delete;
    ExposeHeldBase& operator=(const ExposeHeldBase&) = delete;

protected:
    // Cuts the link, then holds the pointer and links again as the constructor does: a handle pointed at a new
    // object after Forget cleared its old one.
    void Relink(ExposeContext* scene, void* pointer, const void* owner) noexcept;

    void* mPointer;
    const void* mOwner;

private:
    void Unlink() noexcept;

    ExposePointerRegistry* mRegistry = nullptr;
    ExposeHeldBase* mPrevious = nullptr;
    ExposeHeldBase* mNext = nullptr;

    friend class ExposePointerRegistry;
};

template <typename T> class ExposeHeld : public ExposeHeldBase
{
public:
    ExposeHeld(ExposeContext* scene, T* pointer, const void* owner) noexcept : ExposeHeldBase(scene, pointer, owner) {}

    T* Get() const { return static_cast<T*>(mPointer); }
    void Reset(ExposeContext* scene, T* pointer, const void* owner) noexcept { Relink(scene, pointer, owner); }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }
};

class ExposePointerRegistry
{
public:
    // Textures of material channels and blend-shape deformers join the material elements and index arrays.
    enum EKind { eMaterialElement = 1, eIndexArray = 2, eTexture = 3, eDeformer = 4 };
    typedef std::unordered_set<const void*> DestroyedSet;

    ExposePointerRegistry() = default;
    // The wrappers go before their scene handle's registry; any still linked is cut loose.
    ~ExposePointerRegistry();
    ExposePointerRegistry(const ExposePointerRegistry&) = delete;
    ExposePointerRegistry& operator=(const ExposePointerRegistry&) = delete;

    // Records a pointer given to the host; giving the same pointer again changes nothing. Null is never recorded.
    void Hand(const void* pointer, EKind kind, const void* owner);
    // True when this handle gave the pointer out as that kind and has not forgotten it; owner, when given,
    // receives the owner it was recorded with.
    bool Knows(const void* pointer, EKind kind, const void** owner = nullptr) const;

    // Clears every held pointer and drops every handed one that is in the set or whose owner is.
    void Forget(const DestroyedSet& destroyed);

    int GetHandedCount() const { return int(mHanded.size()); }
    int GetHeldCount() const;

private:
    struct Handed
    {
        EKind mKind;
        const void* mOwner;
    };

    void Link(ExposeHeldBase* held) noexcept;

    std::unordered_map<const void*, Handed> mHanded;
    // The last pointer Knows found: a host reading an index array entry by entry asks for the same one each time.
    mutable const void* mLastKnown = nullptr;
    mutable Handed mLastHanded{eMaterialElement, nullptr};
    ExposeHeldBase* mFirstHeld = nullptr;

    friend class ExposeHeldBase;
};
