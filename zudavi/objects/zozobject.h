#pragma once
// The base of every engine object: names, a root property under which every property hangs and through which
// every connection runs, class identity, the owning manager, a process-wide unique id, object flags, a content
// lock count and user data. Objects are made only by their class allocator through the manager and freed only
// by Destroy.

#include <cassert>
#include <cstdint>
#include <type_traits>

#include "zudavi/base/zozalloc.h"
#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/base/zozstringlist.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozemitter.h"
#include "zudavi/objects/zozevent.h"
#include "zudavi/objects/zoznamehandler.h"
#include "zudavi/objects/zozproperty.h"

namespace zudavi {

class ZozManager;
class ZozConnectEvent;
class ZozMessage;
class ZozStream;
class ZozPeripheral;
class ZozImplementationFilter;
class ZozObject;

// What objects ask of classes of higher layers. A null entry is skipped: a filter then accepts every
// implementation, and a peripheral loads and unloads nothing.
struct ZozObjectServices
{
    bool (*mImplementationFilterAccepts)(const ZozImplementationFilter& filter, ZozObject& implementation) = nullptr;
};

// Whether T derives from ZozObject, for ZozObjectOf and ZozObjectAs. Where T is complete the compiler answers;
// a class that a unit casts while it is incomplete there (mostly one of a higher layer) is declared an object
// class with ZOZOBJECT_CLASS_AHEAD below, and the implementation macros check that declaration where the class
// is complete. Any other incomplete class fails to compile.
template <typename T> struct ZozIsObjectClass : std::bool_constant<std::is_base_of_v<ZozObject, T>>
{
};

// Whether PropertyNotify as class X declares it accepts every read and does nothing on one. ZozObject's does; a
// class whose override keeps that (it acts on sets only and passes the rest to its parent's) says so by
// specialising this for itself, and its subclasses keep the answer until one declares PropertyNotify again.
template <typename X> struct ZozPropertyNotifyPassesGets : std::false_type
{
};
template <> struct ZozPropertyNotifyPassesGets<ZozObject> : std::true_type
{
};

// The class a pointer to member function belongs to: for &Class::F, the class that declares the F Class sees.
template <typename M> struct ZozMemberClass;
template <typename C, typename R, typename... A> struct ZozMemberClass<R (C::*)(A...)>
{
    typedef C Type;
};

// The steps of a connect or disconnect at which a ConnectNotify may act or refuse, one bit per event type,
// direction and end: the receiver holds the source, or the destination (it owns that property, or the property
// is its root).
constexpr uint32_t ZozConnectNotifyBit(ZozConnectEvent::EType type, ZozConnectEvent::EDirection direction,
                                       bool ownsDestination)
{
    return uint32_t(1) << ((int(type) * 2 + int(direction)) * 2 + (ownsDestination ? 1 : 0));
}
// Every step of one event type, in both directions and at both ends.
constexpr uint32_t ZozConnectNotifyType(ZozConnectEvent::EType type)
{
    return uint32_t(0xF) << (int(type) * 4);
}
constexpr uint32_t kZozConnectNotifyAtSource = 0x555555;
constexpr uint32_t kZozConnectNotifyAtDestination = 0xAAAAAA;
constexpr uint32_t kZozConnectNotifyAll = kZozConnectNotifyAtSource | kZozConnectNotifyAtDestination;

// The steps at which ConnectNotify as class X declares it acts or refuses; at every other step it accepts and
// does nothing, so the owner need not be told. Not known: every step. ZozObject's acts only on a connected event
// of a call made on the destination, and only at the source (the source must be its root, and the destination
// another object's root). A class whose override acts on fewer steps than all says so by
// specialising this for itself, its parent's steps included, and its subclasses keep the answer until one
// declares ConnectNotify again.
template <typename X> struct ZozConnectNotifySteps : std::integral_constant<uint32_t, kZozConnectNotifyAll>
{
};
template <>
struct ZozConnectNotifySteps<ZozObject>
    : std::integral_constant<uint32_t,
                             ZozConnectNotifyBit(ZozConnectEvent::eConnected, ZozConnectEvent::eOnDestination, false)>
{
};

// Whether a read of a property of a Class object needs announcing to it: not when the PropertyNotify it runs
// passes reads.
template <typename Class> constexpr bool ZozPassesPropertyGets()
{
    return ZozPropertyNotifyPassesGets<typename ZozMemberClass<decltype(&Class::PropertyNotify)>::Type>::value;
}

// The connect steps that a Class object's ConnectNotify acts on.
template <typename Class> constexpr uint32_t ZozConnectNotifyStepsOf()
{
    return ZozConnectNotifySteps<typename ZozMemberClass<decltype(&Class::ConnectNotify)>::Type>::value;
}

#define ZOZOBJECT_CLASS_AHEAD(Class)                                                                                   \
    class Class;                                                                                                       \
    template <> struct ZozIsObjectClass<Class> : std::true_type                                                        \
    {                                                                                                                  \
    }

// Classes that some unit casts while they are incomplete there. Declared here, beside the casts, so that every
// unit that can cast sees the declaration before any use; a class cast that way elsewhere joins this list.
ZOZOBJECT_CLASS_AHEAD(Tolvane);
ZOZOBJECT_CLASS_AHEAD(ZozAnimCurveNode);
ZOZOBJECT_CLASS_AHEAD(ZozAnimEvaluator);
ZOZOBJECT_CLASS_AHEAD(ZozAnimStack);
ZOZOBJECT_CLASS_AHEAD(ZozCachedEffect);
ZOZOBJECT_CLASS_AHEAD(ZozDocument);
ZOZOBJECT_CLASS_AHEAD(ZozGeometry);
ZOZOBJECT_CLASS_AHEAD(ZozImplementation);
ZOZOBJECT_CLASS_AHEAD(ZozLine);
ZOZOBJECT_CLASS_AHEAD(ZozMesh);
ZOZOBJECT_CLASS_AHEAD(ZozNode);
ZOZOBJECT_CLASS_AHEAD(ZozNurbs);
ZOZOBJECT_CLASS_AHEAD(ZozNurbsCurve);
ZOZOBJECT_CLASS_AHEAD(ZozNurbsSurface);
ZOZOBJECT_CLASS_AHEAD(ZozPatch);
ZOZOBJECT_CLASS_AHEAD(ZozScene);
ZOZOBJECT_CLASS_AHEAD(ZozSceneReference);
ZOZOBJECT_CLASS_AHEAD(ZozSubDiv);
ZOZOBJECT_CLASS_AHEAD(ZozSurfaceMaterial);
ZOZOBJECT_CLASS_AHEAD(ZozTexture);
ZOZOBJECT_CLASS_AHEAD(ZozTrimNurbsSurface);

class ZozObject : public ZozEmitter
{
public:
    enum EObjectFlag {
        eNone = 0,
        // Construct has run; property notifications reach the object only from then on.
        eInitialized = 0x1,
        // Kept by ZozManager::Clear (libraries, the default evaluator, scene references).
        eSystem = 0x2,
        eSavable = 0x4,
        eSelected = 0x8,
        eContentLoaded = 0x20,
        // A copy runs on behalf of a clone.
        eCloneCopy = 0x10000
    };

    enum EPropertyNotifyType { eSetRequest = 0, eSet = 1, eGet = 2 };

    enum ECloneType {
        eDeepClone = 0,
        // The clone's property page inherits from this object's page.
        eReferenceClone = 1
    };

    static ZozClassId ClassId;
    // An object's block is a slab block (zozslabpool.h): Allocate takes it, Destroy gives it back.
    static ZozObject* Allocate(ZozManager& manager, const char* name, const ZozObject* from);
    static ZozObject* Create(ZozManager* manager, const char* name);
    // Null when the container is null or has no manager; otherwise the new object is a source of its root.
    static ZozObject* Create(ZozObject* container, const char* name);

    ZozObject(const ZozObject&) = delete;
    ZozObject& operator=(const ZozObject&) = delete;

    // Unregisters, runs Destruct, the destructor, and returns the memory to the allocation hooks.
    void Destroy(bool recursive = false);

    virtual ZozClassId GetClassId() const { return ClassId; }
    virtual ZozObject& Copy(const ZozObject& other);
    // Type eDeepClone or eReferenceClone; any other type gives null. The base ignores cloneSet.
    virtual ZozObject* Clone(ECloneType type, ZozObject* container = nullptr, void* cloneSet = nullptr) const;
    virtual bool GetSelected();
    virtual void SetSelected(bool selected);
    virtual bool ContentWriteTo(ZozStream& stream) const;
    virtual bool ContentReadFrom(const ZozStream& stream);
    // The manager's translation of id; without a manager the default text when given, else the id.
    virtual const char* Localize(const char* id, const char* defaultText = nullptr) const;
    // The "Url" property's text; empty when the object has none.
    virtual ZozString GetUrl() const;
    // False when the object has no "Url" property.
    virtual bool SetUrl(const char* url);
    virtual void Compact();
    // Builds the property page (inheriting from the class template, or from from's page for a reference
    // clone) and declares the properties.
    virtual void Construct(const ZozObject* from);
    // forceSet is true while the class template is being built.
    virtual void ConstructProperties(bool forceSet);
    // Destroys dependent sources, cuts every connection, frees user data and the property page. Overrides
    // release their own parts and then call the base.
    virtual void Destruct(bool recursive);
    virtual void ContentClear();
    // The peripheral of the object's document, null outside a document.
    virtual ZozPeripheral* GetPeripheral();
    virtual int Compare(ZozObject* other);
    // Joins document (or leaves the current one for null) and spreads it to everything below not yet in one.
    virtual void SetDocument(ZozDocument* document);
    // The ZOZ file subtype name of the runtime class.
    virtual const char* GetTypeName() const;
    virtual ZozStringList GetTypeFlags() const;
    // Every connect and disconnect of the object's properties passes here; false refuses a request.
    virtual bool ConnectNotify(const ZozConnectEvent& event);
    // Set requests, sets and gets of the object's properties pass here; false refuses.
    virtual bool PropertyNotify(EPropertyNotifyType type, ZozProperty& property);

    ZozManager* GetZozManager() const { return mManager; }

    // Class identity.
    void SetRuntimeClassId(const ZozClassId& classId);
    // The class the object was created as; its own class when none was set.
    ZozClassId GetRuntimeClassId() const;
    bool IsRuntime(const ZozClassId& classId) const;
    bool IsRuntimePlug() const;
    // The root of the class template page; invalid when the class has none.
    ZozProperty GetClassRootProperty();
    void SetClassRootProperty(ZozProperty& property);

    // Names. A name-space prefix is the class's object-name prefix such as "Model::"; the namespace is the
    // name handler's own.
    const char* GetName() const { return mNameHandler.GetCurrentName(); }
    void SetName(const char* name);
    void SetInitialName(const char* name);
    const char* GetInitialName() const { return mNameHandler.GetInitialName(); }
    void SetNameSpace(const ZozString& nameSpace);
    ZozString GetNameSpaceOnly() const;
    // The current name without a leading namespace and its separator.
    ZozString GetNameOnly() const;
    ZozString GetNameWithoutNameSpacePrefix() const;
    ZozString GetNameWithNameSpacePrefix() const;
    ZozString GetNameSpacePrefix() const;
    // The namespace split at separator, last part first; the caller frees the strings (ZozArrayDelete).
    ZozArray<ZozString*> GetNameSpaceArray(char separator) const;
    // The text after the first "::", or all of it.
    static ZozString StripPrefix(const ZozString& name);
    static ZozString StripPrefix(const char* name);
    // The text StripPrefix keeps, in place: after the first "::", or all of it ("" for null).
    static const char* NameAfterPrefix(const char* name);
    // The text after the last ':', or all of it.
    static ZozString RemovePrefix(const char* name);

    // Flags.
    void SetObjectFlags(EObjectFlag flags, bool value);
    // True when any of the bits is set.
    bool GetObjectFlags(EObjectFlag flags) const { return (mObjectFlags & flags) != 0; }
    void SetAllObjectFlags(unsigned int flags) { mObjectFlags = flags; }
    unsigned int GetAllObjectFlags() const { return mObjectFlags; }
    uint64_t GetUniqueID() const { return mUniqueId; }
    // The object's PropertyNotify is known to accept every read and do nothing on one, so reads of its properties
    // need not be announced. False when not known (an object not made by its class's creation macro).
    bool PassesPropertyGets() const { return mPassesPropertyGets; }
    // The connect steps (ZozConnectNotifyBit) at which the object's ConnectNotify acts or refuses; at the others
    // it accepts and does nothing. Every step when not known (an object not made by its class's creation macro).
    uint32_t GetConnectNotifySteps() const { return mConnectNotifySteps; }

    // Copying and comparing. Copy acts only between two objects of exactly the same class.
    bool Copyable(const ZozObject& other) const;
    bool CopyPropertiesFrom(const ZozObject& other);
    // Every property takes its class template value again.
    bool ResetProperties();
    int GetFlatPropertyCount() const;
    bool operator==(const ZozObject& other) const;
    bool operator!=(const ZozObject& other) const { return !(*this == other); }

    // Reference clones.
    bool IsAReferenceTo() const;
    ZozObject* GetReferenceTo() const;
    bool IsReferencedBy() const;
    int GetReferencedByCount() const;
    ZozObject* GetReferencedBy(int index) const;

    // Documents, scenes and libraries through the root's destinations.
    ZozDocument* GetDocument() const;
    ZozScene* GetScene() const;
    ZozDocument* GetRootDocument() const;
    Tolvane* GetParentLibrary() const;

    // Content: 0 failure or refusal, 1 done, 2 nothing to do.
    int ContentLoad();
    int ContentUnload();
    bool ContentIsLoaded() const { return GetObjectFlags(eContentLoaded); }
    bool ContentIsLocked() const { return mContentLockCount > 0; }
    void ContentIncrementLockCount() { ++mContentLockCount; }
    // Decrements only while positive; the new count.
    int ContentDecrementLockCount();

    // Implementations: destinations of the root of class ZozImplementation.
    bool AddImplementation(ZozImplementation* implementation);
    bool RemoveImplementation(ZozImplementation* implementation);
    // Only an implementation the root is already connected to.
    bool SetDefaultImplementation(ZozImplementation* implementation);
    bool HasDefaultImplementation() const { return mDefaultImplementation != nullptr; }
    ZozImplementation* GetDefaultImplementation() const { return mDefaultImplementation; }
    int GetImplementationCount(const ZozImplementationFilter* filter = nullptr) const;
    ZozImplementation* GetImplementation(int index, const ZozImplementationFilter* filter = nullptr) const;

    // User data: one pointer per key; records are never removed.
    void SetUserDataPtr(uint64_t key, void* data);
    void* GetUserDataPtr(uint64_t key) const;

    // The manager's message emitter takes the message; without a manager it is destroyed at once.
    void EmitMessage(ZozMessage* message) const;

    void WipeAllConnections();
    // While on, Destruct neither destroys dependent sources nor cuts connections.
    static void SetWipeMode(bool state) { mWipeMode = state; }
    static bool GetWipeMode() { return mWipeMode; }

    // For a teardown that reaches the object soon: asks for the lines it reads first (the class, the root
    // property, the destroy mark and connect steps, the registry entry) without reading them. An object spans
    // three lines or more, and these fields lie apart.
    void PrefetchForDestroy() const
    {
        __builtin_prefetch(this);
        __builtin_prefetch(reinterpret_cast<const char*>(this) + 64);
        __builtin_prefetch(&mDestroying);
        __builtin_prefetch(&mRegistryNumber);
    }

    // The root property: every property of the object descends from it, every connection runs through it.
    ZozProperty mRootProperty;

protected:
    ZozObject(ZozManager& manager, const char* name);
    // A stand-in that belongs to no manager, for code that only needs an owner of pages (the tests of queries).
    explicit ZozObject(const char* name);
    virtual ~ZozObject();

    // The allocators' common tail: Construct, then flag eInitialized. passesGets: the object's class is known
    // to pass reads (ZozPassesPropertyGets); otherwise every read is announced.
    // connectSteps: the connect steps the class's ConnectNotify acts on (ZozConnectNotifyStepsOf).
    static ZozObject* FinishAllocation(ZozObject* object, const ZozObject* from, bool passesGets,
                                       uint32_t connectSteps = kZozConnectNotifyAll);

    static bool CopyPropertiesRecursive(ZozProperty& destination, const ZozProperty& source);

    // What FinishAllocation records for the class; an object built by hand (a stand-in) says it itself.
    void SetPassesPropertyGets(bool passes) { mPassesPropertyGets = passes; }

    // Sets whether the object counts as on its way out, as Destroy marks it, and returns what it was: a
    // destruction that reaches a marked object through its connections leaves it alone.
    bool MarkDestroying(bool destroying)
    {
        const bool was = mDestroying;
        mDestroying = destroying;
        return was;
    }

private:
    // The manager's registry finds the object's entry by these instead of searching for it.
    friend class ZozManager;

    struct UserDataRecord
    {
        uint64_t mKey;
        void* mData;
    };

    ZozObject* FirstDestinationOf(const ZozClassId& classId) const;

    ZozNameHandler mNameHandler;
    ZozClassId mRuntimeClassId;
    UserDataRecord* mUserData = nullptr;
    ZozManager* mManager;
    ZozImplementation* mDefaultImplementation = nullptr;
    uint64_t mUniqueId;
    unsigned int mObjectFlags;
    int mContentLockCount;
    int mUserDataCount = 0;
    // Set while Destroy runs: connections can lead back to an object on its way out (a cluster's associate
    // model showing the skinned mesh), and a second destroy of it must do nothing.
    bool mDestroying = false;
    bool mPassesPropertyGets = false;
    // Counted among the live objects of its runtime class (zozclasslivecount.h): from the start of Construct to
    // the end of Destruct. Beside the other flags, so that the small fields fill their words: every object pays
    // for a word left half empty.
    bool mCountedLive = false;
    uint32_t mConnectNotifySteps = kZozConnectNotifyAll;
    // How many entries the object has in its manager's registry, and the registration number of the last one.
    int mRegistryCount = 0;
    uint64_t mRegistryNumber = 0;

    // Per thread: the manager that turns it on around a teardown works on that thread, and a manager in
    // another thread must not skip its own disconnections meanwhile.
    static thread_local bool mWipeMode;
};

// Emitted by an object on its own emitter when one of its property values was set.
class ZozObjectPropertyChanged : public ZozEvent<ZozObjectPropertyChanged>
{
public:
    static constexpr const char* sEventName = "ZozObjectPropertyChanged";

    explicit ZozObjectPropertyChanged(const ZozProperty& property) : mProperty(property) {}

    ZozProperty mProperty;
};

// Classes of higher layers derive from ZozObject alone, as their first base, so a pointer to one is the address
// of its ZozObject. These casts let this layer hold and hand out such pointers without their headers. That the
// class derives from ZozObject is checked here at compile time; that ZozObject is its first base is checked once
// per class when its first object is made (ZozIsFirstBase in the creation macro), in builds with assertions.
template <typename T> inline ZozObject* ZozObjectOf(T* object)
{
    static_assert(ZozIsObjectClass<std::remove_cv_t<T>>::value, "ZozObjectOf casts only from a ZozObject class");
    return reinterpret_cast<ZozObject*>(object);
}
template <typename T> inline T* ZozObjectAs(ZozObject* object)
{
    static_assert(ZozIsObjectClass<std::remove_cv_t<T>>::value, "ZozObjectAs casts only to a ZozObject class");
    return reinterpret_cast<T*>(object);
}

// Whether object's ZozObject part starts at its own address, as the casts above assume.
template <typename T> bool ZozIsFirstBase(const T* object)
{
    return static_cast<const void*>(static_cast<const ZozObject*>(object)) == static_cast<const void*>(object);
}

} // namespace zudavi

// The class-identity members of an object class: declare inside the class body, implement once in its source
// file. The class defines its constructor Class(ZozManager& manager, const char* name), which passes both to its
// parent, and a protected destructor; objects are freed only by Destroy.
#define ZOZOBJECT_DECLARE_ABSTRACT(Class, Parent)                                                                      \
public:                                                                                                                \
    typedef Parent ParentClass;                                                                                        \
    static zudavi::ZozClassId ClassId;                                                                                 \
    zudavi::ZozClassId GetClassId() const override                                                                     \
    {                                                                                                                  \
        return ClassId;                                                                                                \
    }                                                                                                                  \
    static Class* Create(zudavi::ZozManager* manager, const char* name);                                               \
    static Class* Create(zudavi::ZozObject* container, const char* name);                                              \
                                                                                                                       \
private:

#define ZOZOBJECT_DECLARE(Class, Parent)                                                                               \
    ZOZOBJECT_DECLARE_ABSTRACT(Class, Parent)                                                                          \
public:                                                                                                                \
    static zudavi::ZozObject* Allocate(zudavi::ZozManager& manager, const char* name, const zudavi::ZozObject* from);  \
                                                                                                                       \
private:

// Creation goes through the class record, so an allocator override in the registry takes effect; a class
// registered without an allocator creates nothing.
#define ZOZOBJECT_IMPLEMENT_ABSTRACT(Class)                                                                            \
    static_assert(std::is_base_of_v<zudavi::ZozObject, Class> && zudavi::ZozIsObjectClass<Class>::value,               \
                  "an object class derives from ZozObject");                                                           \
    zudavi::ZozClassId Class::ClassId;                                                                                 \
    Class* Class::Create(zudavi::ZozManager* manager, const char* name)                                                \
    {                                                                                                                  \
        return static_cast<Class*>(zudavi::ZozManagerCreateObject(manager, ClassId, name, nullptr));                   \
    }                                                                                                                  \
    Class* Class::Create(zudavi::ZozObject* container, const char* name)                                               \
    {                                                                                                                  \
        if (!container)                                                                                                \
            return nullptr;                                                                                            \
        return static_cast<Class*>(                                                                                    \
            zudavi::ZozManagerCreateObject(container->GetZozManager(), ClassId, name, container));                     \
    }

#define ZOZOBJECT_IMPLEMENT(Class)                                                                                     \
    ZOZOBJECT_IMPLEMENT_ABSTRACT(Class)                                                                                \
    zudavi::ZozObject* Class::Allocate(zudavi::ZozManager& manager, const char* name, const zudavi::ZozObject* from)   \
    {                                                                                                                  \
        zudavi::ZozSlabGuard block(sizeof(Class));                                                                     \
        Class* object = new (block.Get()) Class(manager, name);                                                        \
        block.Release();                                                                                               \
        /* The object casts rely on it; checked once per class. */                                                     \
        [[maybe_unused]] static const bool sFirstBase = zudavi::ZozIsFirstBase(object);                                \
        assert(sFirstBase);                                                                                            \
        return FinishAllocation(object, from, zudavi::ZozPassesPropertyGets<Class>(),                                  \
                                zudavi::ZozConnectNotifyStepsOf<Class>());                                             \
    }

namespace zudavi {
// ZozManager::CreateNewObjectFromClassId for the creation macros; null for a null manager.
ZozObject* ZozManagerCreateObject(ZozManager* manager, const ZozClassId& classId, const char* name,
                                  ZozObject* container);
} // namespace zudavi
