#pragma once
// The owner of every object and document of one engine instance. The first manager of the process sets up the
// process-wide state and registers the built-in classes and data types; the last one to go releases them, but
// keeps what is costly to make again (data-type records, interned names, unchanged class templates) aside,
// unregistered, for the next first manager to take back.

#include <cstdint>

#include "zudavi/base/zozarray.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozstring.h"
#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozobject.h"

namespace zudavi {

class ZozIOSettings;
class ZozIOPluginRegistry;
class ZozUserNotification;
class ZozMessageEmitter;
class ZozLocalizationManager;
class ZozSceneReference;
class ZozAnimEvaluator;
class ZozXRefManager;
class ZozPlugin;
class ZozPluginContainer;
class ZozLoadingStrategy;
class ZozEventBase;

// Calls into higher layers that the manager makes at start-up and shut-down and for a few services. A null entry
// is skipped (the registry creators: no registry).
struct ZozManagerServices
{
    // The class of a ZozManager::EKnownClass value, asked each time a first manager has registered the classes.
    // Null: every known class is an invalid id.
    ZozClassId (*mGetKnownClass)(int which) = nullptr;
    // Curve-engine pools and queues, made by the first manager and released by the last.
    void (*mAllocateCurveGlobals)() = nullptr;
    void (*mFreeCurveGlobals)() = nullptr;
    // Each manager's reader and writer registry.
    ZozIOPluginRegistry* (*mCreateIOPluginRegistry)() = nullptr;
    void (*mDestroyIOPluginRegistry)(ZozIOPluginRegistry* registry) = nullptr;
    void (*mFillIOSettingsForReaders)(ZozIOPluginRegistry& registry, ZozIOSettings& settings) = nullptr;
    void (*mFillIOSettingsForWriters)(ZozIOPluginRegistry& registry, ZozIOSettings& settings) = nullptr;
    // ZozAnimEvaluator::Reset of the default evaluator.
    void (*mResetEvaluator)(ZozAnimEvaluator* evaluator) = nullptr;
    // Drops what higher layers keep between generations beside the class templates (the IO settings
    // catalogue), whenever the kept data types and names go.
    void (*mDropKeptState)() = nullptr;
};

class ZozManager
{
public:
    // Memory from the allocation hooks; std::bad_alloc passes after what was made is released.
    static ZozManager* Create();
    // Runs the destructor and returns the memory; the manager destroys every object still registered.
    virtual void Destroy();
    virtual ZozIOSettings* GetIOSettings() const { return mIOSettings; }
    virtual void SetIOSettings(ZozIOSettings* settings) { mIOSettings = settings; }

    ZozManager(const ZozManager&) = delete;
    ZozManager& operator=(const ZozManager&) = delete;

    // The manager created while no other lived; null once it is gone.
    static ZozManager* GetDefaultManager() { return smDefaultManager; }
    static const char* GetVersion(bool full = true);
    static void GetFileFormatVersion(int& major, int& minor, int& revision);

    // Objects and classes.
    ZozObject* CreateNewObjectFromClassId(const ZozClassId& classId, const char* name, ZozObject* container = nullptr,
                                          const ZozObject* cloneFrom = nullptr);
    void RegisterObject(ZozObject* object);
    void UnregisterObject(ZozObject* object);
    void RegisterObjects(const ZozArray<ZozObject*>& objects);
    void UnregisterObjects(const ZozArray<ZozObject*>& objects);
    // While the count is above 0 unregistration is deferred; each decrease removes the deferred objects in one
    // batch. The registries keep their registration order.
    void IncreaseDestroyingSceneFlag();
    void DecreaseDestroyingSceneFlag();
    int GetDocumentCount() const { return mDocuments.GetCount(); }
    // Null outside the registry.
    ZozDocument* GetDocument(int index) const;
    int GetObjectCount() const { return mObjects.GetCount(); }
    ZozObject* GetObject(int index) const;
    void RemoveObjectsOfType(const ZozClassId& classId);
    // Whether object's Destruct destroys source too.
    bool CanAutoDestroySrcObject(ZozObject* object, ZozObject* source, bool recursive) const;
    // The same answer in two steps: what it asks of the object alone, read once for a walk over its sources, and
    // then what it asks of each source. The classes must be AutoDestroyClassesOf(object) of a valid object.
    enum EAutoDestroyTaker : uint32_t {
        eTakesAsScene = 0x1,
        eTakesAsNode = 0x2,
        eTakesAsGeometry = 0x4,
        eTakesAsSkin = 0x8
    };
    uint32_t AutoDestroyClassesOf(const ZozObject* object) const;
    bool CanAutoDestroySrcObjectOf(uint32_t classes, ZozObject* source, bool recursive) const;
    // False when CanAutoDestroySrcObject answers false for every source of object: its teardown then need not
    // learn which of its sources are objects.
    bool MayAutoDestroySrcObjects(const ZozObject* object, bool recursive) const;
    // Destroys every registered document and object that is not system-owned.
    void Clear();

    ZozClassId FindClass(const char* className) const;
    ZozClassId FindZozFileClass(const char* typeName, const char* subTypeName) const;
    int GetZozClassCount() const;
    // Class-name order; a null id gives the first class, the last class or an unknown one a null id.
    ZozClassId GetNextZozClass(const ZozClassId& classId) const;
    ZozClassId Internal_RegisterZozClass(const char* className, const ZozClassId& parent, ZozObjectCreateProc allocator,
                                         const char* typeName = nullptr, const char* subTypeName = nullptr);
    bool Internal_RegisterZozClass(const ZozClassId& classId);
    ZozClassId Internal_OverrideZozClass(const ZozClassId& classId, ZozObjectCreateProc allocator);
    void Internal_UnregisterZozClass(ZozClassId& classId);

    // Data types; the registrations are process-wide.
    // Registers a new type under the name. For a name GetDataTypeFromName already knows (a registered name, or a
    // file type name such as "int" that reads back as a built-in type) it answers that existing type, whatever
    // storage type is asked. Either way the answer belongs to the registry until the last manager releases the
    // data types: the caller must not destroy it. An invalid type for a null name or a failed creation.
    ZozDataType CreateDataType(const char* name, EZozType type);
    ZozDataType GetDataTypeFromName(const char* name) const;
    int GetDataTypeCount() const;
    ZozDataType& GetDataType(int index) const;
    static void DataTypeRelease();
    // True while a generation of managers lives (from the first one's set-up to the last one's release): class
    // templates left unchanged by their last instance are kept for the next one only then.
    static bool KeepsClassTemplates();

    // The built-in registrations, made by the first manager and released by the last one; defined by the
    // built-in registration unit.
    void ClassInit();
    static void ClassRelease();
    void DataTypeInit();

    // Services.
    ZozIOPluginRegistry* GetIOPluginRegistry() const { return mIOPluginRegistry; }
    // The common import (or export) options of the settings catalogue; defined by the IO settings layer.
    void FillCommonIOSettings(ZozIOSettings& settings, bool import);
    void Create_Common_Import_IOSettings_Groups(ZozIOSettings& settings);
    void Add_Common_Import_IOSettings(ZozIOSettings& settings);
    void Add_Common_RW_Import_IOSettings(ZozIOSettings& settings);
    void Create_Common_Export_IOSettings_Groups(ZozIOSettings& settings);
    void Add_Common_Export_IOSettings(ZozIOSettings& settings);
    void Add_Common_RW_Export_IOSettings(ZozIOSettings& settings);
    void FillIOSettingsForReadersRegistered(ZozIOSettings& settings);
    void FillIOSettingsForWritersRegistered(ZozIOSettings& settings);
    ZozUserNotification* GetUserNotification() const { return mUserNotification; }
    void SetUserNotification(ZozUserNotification* notification) { mUserNotification = notification; }
    ZozMessageEmitter& GetMessageEmitter();
    // The emitter must come from the allocation hooks; the manager owns it. Null installs a default emitter.
    // The listeners of the previous emitter move to the new one.
    bool SetMessageEmitter(ZozMessageEmitter* emitter);
    void AddLocalization(ZozLocalizationManager* localization);
    void RemoveLocalization(ZozLocalizationManager* localization);
    bool SetLocale(const char* localeName);
    const char* Localize(const char* id, const char* defaultText = nullptr) const;
    // The name without everything up to its first "::", behind the prefix when both are non-empty.
    static ZozString PrefixName(const char* prefix, const char* name);
    bool AddReference(ZozSceneReference* reference);
    bool RemoveReference(ZozSceneReference* reference);
    bool ClearReference(ZozSceneReference* reference);
    int GetReferenceCount() const { return mReferences.GetCount(); }
    ZozSceneReference* GetReference(int index) const { return mReferences[index]; }
    ZozXRefManager& GetXRefManager() const;
    Tolvane* GetRootLibrary() const;
    Tolvane* GetSystemLibraries() const;
    Tolvane* GetUserLibraries() const;
    // Made on first request ("ZudAviDefaultEvaluator", system-owned); null when it cannot be made.
    ZozAnimEvaluator* GetDefaultAnimationEvaluator();
    // The default evaluator when one was made; never makes it.
    ZozAnimEvaluator* PeekDefaultAnimationEvaluator() const { return mDefaultEvaluator; }

    // Bind poses; defined by the utilities layer. Every skinned node of the scene that no bind pose of this
    // manager's scenes holds joins one new pose "ZudAVIBindPose", with its cluster link nodes.
    void CreateMissingBindPoses(ZozScene* scene);
    // The scene's poses that are bind poses; 0 for a null scene.
    int GetBindPoseCount(ZozScene* scene) const;

    // Classes of higher layers that this layer tests objects against (ZozManagerServices::mGetKnownClass), asked
    // each time a first manager registers the classes; null ids while no manager lives, so no stale record is
    // ever reached.
    enum EKnownClass {
        eDocumentClass,
        eSceneClass,
        eLibraryClass,
        eNodeClass,
        eNodeAttributeClass,
        eConstraintClass,
        eDeformerClass,
        eGeometryClass,
        eGeometryWeightedMapClass,
        eSkinClass,
        eClusterClass,
        eCharacterPoseClass,
        eImplementationClass,
        eAnimEvalClassicClass,
        // The geometry, shading and animation classes the scene graph tests attributes and members against.
        eMeshClass,
        eNurbsClass,
        ePatchClass,
        eNurbsCurveClass,
        eTrimNurbsSurfaceClass,
        eBoundaryClass,
        eNurbsSurfaceClass,
        eShapeClass,
        eSubDivClass,
        eCachedEffectClass,
        eLineClass,
        eSurfaceMaterialClass,
        eTextureClass,
        eAnimStackClass,
        eAnimLayerClass,
        eKnownClassCount
    };
    static ZozClassId GetKnownClassId(EKnownClass which);

    // Plug-ins. Each load request keeps its strategy, whatever the outcome; false only when every plug-in that
    // the modules registered failed to initialise. The extension defaults to "dylib".
    bool LoadPluginsDirectory(const char* folder, const char* extension = nullptr);
    bool LoadPlugin(const char* path);
    // Terminates every plug-in, closes the modules and destroys the strategies.
    bool UnloadPlugins();
    // Strategy by strategy, each in registration order.
    ZozArray<ZozPlugin*> GetPlugins() const;
    int GetPluginCount() const;
    // Name and version must both match exactly.
    ZozPlugin* FindPlugin(const char* name, const char* version) const;
    // Every handler bound on a strategy for the event's type, strategy by strategy.
    bool EmitPluginsEvent(const ZozEventBase& event);
    // The loading strategies of the plug-ins, owned by the manager.
    ZozArray<ZozLoadingStrategy*>& GetLoadingStrategies();
    const ZozArray<ZozLoadingStrategy*>& GetLoadingStrategies() const;

protected:
    ZozManager();
    virtual ~ZozManager();

private:
    struct Internal;

    // Registered objects in registration order. An object's entry is found by halving through the number it was
    // registered under, kept on the object, and a removal only clears its slot; the cleared slots close up,
    // keeping the order, at the next read. So destroying k of N objects costs O(k log N), not a search and a shift
    // of the whole registry each.
    class Registry
    {
    public:
        Registry() = default;
        Registry(const Registry&) = delete;
        Registry& operator=(const Registry&) = delete;

        int GetCount() const
        {
            Settle();
            return mSlots.GetCount();
        }
        ZozObject* operator[](int index) const
        {
            Settle();
            return mSlots[index].mObject;
        }
        void Add(ZozObject* object);
        // The object's last entry leaves; false when it has none.
        bool Remove(ZozObject* object);
        // Removes every entry whose keep flag (one per entry, in order) is 0.
        void RemoveUnkept(const ZozArray<char>& keep);
        ZozObject* RemoveAt(int index);
        bool Contains(ZozObject* object) const { return object->mRegistryCount > 0 && Locate(object) >= 0; }
        void Clear();

    private:
        struct Slot
        {
            ZozObject* mObject;
            uint64_t mNumber;
        };
        void Settle() const;
        // The slot of the object's last entry, or -1.
        int Locate(const ZozObject* object) const;
        // Clears slot i (not yet cleared) and keeps the index in step.
        void ClearSlot(int i);

        mutable ZozArray<Slot> mSlots;
        mutable int mHoles = 0;
        // The slot Locate found last, where the next search starts; only a guess, checked by its number.
        mutable int mHint = 0;
        static constexpr int kHintReach = 4;
        uint64_t mNextNumber = 0;
    };

    static bool IsDocument(const ZozObject* object);
    static void RemoveDeferred(Registry& registry, ZozArray<ZozObject*>& pending);
    void DestroyRegistered(Registry& registry, ZozArray<ZozObject*>& pending);
    void CreateLibraries();
    void Release(bool last);
    // The last manager keeps the built-in data types for the next first one, unregistered; that one takes them
    // back (false when there is nothing to take).
    static void ShelveDataTypes();
    static bool ReviveDataTypes();

    Registry mObjects;
    Registry mDocuments;
    ZozIOSettings* mIOSettings = nullptr;
    ZozIOPluginRegistry* mIOPluginRegistry = nullptr;
    ZozUserNotification* mUserNotification = nullptr;
    ZozOwned<ZozMessageEmitter> mMessageEmitter;
    ZozArray<ZozLocalizationManager*> mLocalizations;
    ZozArray<ZozSceneReference*> mReferences;
    ZozAnimEvaluator* mDefaultEvaluator = nullptr;
    ZozArray<ZozObject*> mPendingObjects;
    ZozArray<ZozObject*> mPendingDocuments;
    int mDestroyingSceneCount = 0;
    // While Clear runs: the system objects it set aside to keep. One destroyed meanwhile (an importer takes its
    // own settings along) leaves these lists too, so Clear never registers a freed object again.
    ZozArray<ZozObject*>* mClearKeptObjects = nullptr;
    ZozArray<ZozObject*>* mClearKeptDocuments = nullptr;
    ZozOwned<Internal> mInternal;

    static ZozManager* smDefaultManager;
};

} // namespace zudavi
