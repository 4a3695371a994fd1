#include "zudavi/objects/zozmanager.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <strings.h>

#include "zudavi/base/zozcharptrset.h"
#include "zudavi/base/zozhash.h"
#include "zudavi/base/zozmap.h"
#include "zudavi/base/zozowned.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/objects/zozbuiltinclasses.h"
#include "zudavi/objects/zozclassidinfo.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozloadingstrategy.h"
#include "zudavi/objects/zozlocalization.h"
#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/objects/zozmessageemitter.h"
#include "zudavi/objects/zozperipheral.h"
#include "zudavi/objects/zozsharedstate.h"
#include "zudavi/objects/zozsymbol.h"
#include "zudavi/objects/zozusernotification.h"
#include "zudavi/objects/zozxmlutils.h"
#include "zudavi/objects/zozxrefmanager.h"

namespace zudavi {

ZozManager* ZozManager::smDefaultManager = nullptr;

namespace {

// Managers may coexist but are made and destroyed on one thread.
int gsManagerRefCount = 0;

const ZozManagerServices& ManagerServices()
{
    return ZozServices<ZozManagerServices>::Get();
}

// Every registered data type in registration order, and its name to index (case-insensitive).
ZozArray<ZozDataType> gsDataTypes;
ZozCharPtrSet gsSortedDataTypes(20);

ZozClassId gsKnownClasses[ZozManager::eKnownClassCount];

void RefreshKnownClasses()
{
    auto knownClass = ManagerServices().mGetKnownClass;
    for (int i = 0; i < ZozManager::eKnownClassCount; ++i)
        gsKnownClasses[i] = knownClass ? knownClass(i) : ZozClassId();
}

void ForgetKnownClasses()
{
    for (ZozClassId& classId : gsKnownClasses)
        classId = ZozClassId();
}

// The built-in handles, so that the release of their records leaves none of them pointing at freed pages.
ZozDataType* const kBuiltInDataTypes[] = {
    &ZozUndefinedDT,
    &ZozBoolDT,
    &ZozCharDT,
    &ZozUCharDT,
    &ZozShortDT,
    &ZozUShortDT,
    &ZozIntDT,
    &ZozUIntDT,
    &ZozLongLongDT,
    &ZozULongLongDT,
    &ZozFloatDT,
    &ZozHalfFloatDT,
    &ZozDoubleDT,
    &ZozDouble2DT,
    &ZozDouble3DT,
    &ZozDouble4DT,
    &ZozDouble4x4DT,
    &ZozEnumDT,
    &ZozStringDT,
    &ZozTimeDT,
    &ZozReferenceDT,
    &ZozBlobDT,
    &ZozDistanceDT,
    &ZozDateTimeDT,
    &ZozActionDT,
    &ZozColor3DT,
    &ZozColor4DT,
    &ZozTimeCodeDT,
    &ZozReferencePropertyDT,
    &ZozReferenceObjectDT,
    &ZozEventDT,
    &ZozStringListDT,
    &ZozCharPtrDT,
    &ZozCompoundDT,
    &ZozPresetsDT,
    &ZozStatisticsDT,
    &ZozUnitsDT,
    &ZozWarningDT,
    &ZozWebDT,
    &ZozTextLineDT,
    &ZozAliasDT,
    &ZozVisibilityInheritanceDT,
    &ZozVisibilityDT,
    &ZozUrlDT,
    &ZozXRefUrlDT,
    &ZozTranslationDT,
    &ZozRotationDT,
    &ZozScalingDT,
    &ZozQuaternionDT,
    &ZozLocalTranslationDT,
    &ZozLocalRotationDT,
    &ZozLocalScalingDT,
    &ZozLocalQuaternionDT,
    &ZozTransformMatrixDT,
    &ZozTranslationMatrixDT,
    &ZozRotationMatrixDT,
    &ZozScalingMatrixDT,
    &ZozMaterialEmissiveDT,
    &ZozMaterialEmissiveFactorDT,
    &ZozMaterialAmbientDT,
    &ZozMaterialAmbientFactorDT,
    &ZozMaterialDiffuseDT,
    &ZozMaterialDiffuseFactorDT,
    &ZozMaterialNormalMapDT,
    &ZozMaterialBumpDT,
    &ZozMaterialTransparentColorDT,
    &ZozMaterialTransparencyFactorDT,
    &ZozMaterialSpecularDT,
    &ZozMaterialSpecularFactorDT,
    &ZozMaterialShininessDT,
    &ZozMaterialReflectionDT,
    &ZozMaterialReflectionFactorDT,
    &ZozMaterialDisplacementDT,
    &ZozMaterialVectorDisplacementDT,
    &ZozMaterialCommonFactorDT,
    &ZozMaterialCommonTextureDT,
    &ZozLayerElementUndefinedDT,
    &ZozLayerElementNormalDT,
    &ZozLayerElementBinormalDT,
    &ZozLayerElementTangentDT,
    &ZozLayerElementMaterialDT,
    &ZozLayerElementTextureDT,
    &ZozLayerElementPolygonGroupDT,
    &ZozLayerElementUVDT,
    &ZozLayerElementVertexColorDT,
    &ZozLayerElementSmoothingDT,
    &ZozLayerElementCreaseDT,
    &ZozLayerElementHoleDT,
    &ZozLayerElementUserDataDT,
    &ZozLayerElementVisibilityDT,
    &ZozRealDT,
    &ZozIntensityDT,
    &ZozConeAngleDT,
    &ZozFogDT,
    &ZozShapeDT,
    &ZozFieldOfViewDT,
    &ZozFieldOfViewXDT,
    &ZozFieldOfViewYDT,
    &ZozOpticalCenterXDT,
    &ZozOpticalCenterYDT,
    &ZozRollDT,
    &ZozCameraIndexDT,
    &ZozTimeWarpDT,
    &ZozTranslationUVDT,
    &ZozScalingUVDT,
    &ZozTextureRotationDT,
    &ZozHSBDT,
    &ZozOrientationDT,
    &ZozLookAtDT,
    &ZozOcclusionDT,
    &ZozWeightDT,
    &ZozIKReachTranslationDT,
    &ZozIKReachRotationDT,
};
static_assert(sizeof(kBuiltInDataTypes) / sizeof(kBuiltInDataTypes[0]) == 113, "every built-in data type");

void ForgetBuiltInDataType(const ZozDataType& record)
{
    for (ZozDataType* handle : kBuiltInDataTypes)
        if (*handle == record)
            *handle = ZozDataType();
}

// The file type names that read back as built-in types when no registered name matches.
struct IONameType
{
    const char* mName;
    const ZozDataType* mType;
};
const IONameType kIONameTypes[] = {
    {"bool", &ZozBoolDT},           {"int", &ZozIntDT},          {"ColorRGB", &ZozColor3DT},
    {"ColorRGBA", &ZozColor4DT},    {"KTime", &ZozTimeDT},       {"KTimeCode", &ZozTimeCodeDT},
    {"enum", &ZozEnumDT},           {"double", &ZozDoubleDT},    {"Vector2D", &ZozDouble2DT},
    {"Vector3D", &ZozDouble3DT},    {"Vector4D", &ZozDouble4DT}, {"float", &ZozFloatDT},
    {"matrix4x4", &ZozDouble4x4DT},
};

// The answers of GetDataTypeFromName by exact name: readers ask for the same few type words record after
// record, and a case-insensitive search of every registered name costs far more than one hash and one compare.
// Each answer is kept as the registered index (or the reader name's row, or -1 for none), so an answer is that of
// the search for as long as the registered types stay; any change to them empties the cache.
class DataTypeNameCache
{
public:
    static constexpr int kSlotCount = 64;
    // Longer names are searched every time.
    static constexpr size_t kMaxName = 31;

    struct Slot
    {
        char mName[kMaxName + 1];
        size_t mLength;
        ZozDataType mAnswer;
        bool mFilled;
    };

    // The slot of the name (filled only when it holds that name), or null for a name too long to keep. A
    // cache that missed a change to the registered types forgets everything first.
    Slot* SlotFor(const char* name)
    {
        if (const uint64_t generation = ZozSharedStateGeneration(); generation != mGeneration) {
            Clear();
            mGeneration = generation;
        }
        const size_t length = strnlen(name, kMaxName + 1);
        if (length > kMaxName)
            return nullptr;
        Slot& slot = mSlots[ZozHashText(name, length) % kSlotCount];
        if (slot.mFilled && (slot.mLength != length || std::memcmp(slot.mName, name, length) != 0))
            slot.mFilled = false;
        return &slot;
    }

    void Fill(Slot& slot, const char* name, ZozDataType answer)
    {
        std::strcpy(slot.mName, name);
        slot.mLength = std::strlen(name);
        slot.mAnswer = answer;
        slot.mFilled = true;
    }

    void Clear()
    {
        for (Slot& slot : mSlots)
            slot.mFilled = false;
    }

    // -1: none; -2 - row: the reader name of that row; else the registered index.
    static ZozDataType Answer(int answer)
    {
        if (answer >= 0)
            return gsDataTypes[answer];
        if (answer == -1)
            return ZozUndefinedDT;
        return *kIONameTypes[-2 - answer].mType;
    }

private:
    Slot mSlots[kSlotCount] = {};
    uint64_t mGeneration = 0;
};

// One per thread, so a lookup that hits touches nothing shared; the answers are data-type handles, whose records
// stay until the registrations change, and every change moves the shared generation on.
thread_local DataTypeNameCache gsDataTypeNameCache;

// Every thread's cache of data-type answers is stale from here on.
void ForgetDataTypeAnswers()
{
    ZozBumpSharedStateGeneration();
}

// What the last manager of a generation leaves for the next first one: the records of the built-in data types
// (the first kBuiltInTypes registrations, in order, with the value of every built-in handle) and, beside them,
// the interned names and the class templates kept with the class records, all of which refer to one another.
// While shelved none of it is registered: every answer between two generations is what a release gives. Taking
// it back costs a few assignments where a fresh start makes some hundred pages and thousands of names.
struct ProcessShelf
{
    bool mFilled = false;
    ZozArray<ZozDataType> mDataTypes;
    // The sorted names of mDataTypes, each with its index, when the shelved generation's own held exactly
    // those: the next first manager takes them instead of sorting the names in again.
    ZozCharPtrSet mNames{20};
    bool mNamesKept = false;
    ZozDataType mHandles[sizeof(kBuiltInDataTypes) / sizeof(kBuiltInDataTypes[0])];
};

// Not destroyed with the statics: what it holds stays reachable until the process is gone.
ProcessShelf& Shelf()
{
    static ProcessShelf* sShelf = new ProcessShelf;
    return *sShelf;
}

// The data types DataTypeInit registered, counted once it has run; later registrations (by readers, plug-ins,
// tests) are released with their generation as before.
int gsBuiltInTypeCount = 0;
// From the first manager's process-wide set-up to the last one's release.
bool gsProcessStateLive = false;
// Interned names beyond this many are not kept: files full of names of their own would otherwise grow the shelf
// without end over a long process.
const int kShelfNameBound = 1 << 16;
// The built-in registrations fit here (112 of them).
constexpr int kShelfTypeRoom = 128;

void FreeShelf()
{
    ProcessShelf& shelf = Shelf();
    if (ManagerServices().mDropKeptState)
        ManagerServices().mDropKeptState();
    ZozClassRegistry::DropKeptTemplates();
    for (int i = 0; i < shelf.mDataTypes.GetCount(); ++i)
        shelf.mDataTypes[i].Destroy();
    shelf.mDataTypes.Clear();
    for (ZozDataType& handle : shelf.mHandles)
        handle = ZozDataType();
    shelf.mNames.Clear();
    shelf.mNamesKept = false;
    shelf.mFilled = false;
    ZozStringSymbol::FreeShelvedStringSymbolMap();
}

const char kVersion[] = "2020.2";
const char kFullVersion[] = "2020.2 Release (a3c94e170)";

const char kRootLibraryName[] = "Zoz Libraries";
const char kSystemLibrariesName[] = "Zoz System Libraries";
// Three blanks: the name is matched as written.
const char kUserLibrariesName[] = "Zoz User   Libraries";
const char kDefaultEvaluatorName[] = "ZudAviDefaultEvaluator";

bool IsOfKnownClass(const ZozObject* object, ZozManager::EKnownClass which)
{
    return object && object->GetClassId().Is(gsKnownClasses[which]);
}

} // namespace

struct ZozManager::Internal
{
    // This manager's index of classes by file type and subtype names.
    ZozClassRegistry mFileClasses;
    ZozXRefManager mXRefManager;
    ZozObject* mRootLibrary = nullptr;
    ZozObject* mSystemLibraries = nullptr;
    ZozObject* mUserLibraries = nullptr;
    ZozArray<ZozLoadingStrategy*> mLoadingStrategies;
};

ZozManager* ZozManager::Create()
{
    ZozBlockGuard block(sizeof(ZozManager));
    ZozManager* manager = new (block.Get()) ZozManager();
    block.Release();
    return manager;
}

void ZozManager::Destroy()
{
    this->~ZozManager();
    ZozFree(this);
}

ZozManager::ZozManager()
{
    // Held to the end: a manager made in another thread meanwhile waits rather than see half of this set-up.
    // Declared first, so a construction that throws releases what it made before the lock goes.
    ZozSharedStateLock shared(ZozSharedStateMutex());
    bool first = gsManagerRefCount == 0;
    if (first)
        ZozInstallServices();
    // A constructor that throws runs no destructor: what was set up so far is released here.
    ZozRollback release([this, first] { Release(first); });
    bool revived = false;
    if (first) {
        ZozGetGlobalTimeModeObject();
        if (ManagerServices().mAllocateCurveGlobals)
            ManagerServices().mAllocateCurveGlobals();
        // The shelf goes back only to the map it was made with: names interned in another would not match.
        revived = Shelf().mFilled && ZozStringSymbol::ReviveGlobalStringSymbolMap();
        if (!revived)
            FreeShelf();
        ZozStringSymbol::AllocateGlobalStringSymbolMap();
        AllocateGlobalPeripherals();
        smDefaultManager = this;
        gsProcessStateLive = true;
    }
    mInternal = ZozMakeOwned<Internal>();
    if (ManagerServices().mCreateIOPluginRegistry)
        mIOPluginRegistry = ManagerServices().mCreateIOPluginRegistry();
    if (first) {
        ClassInit();
        if (!revived || !ReviveDataTypes()) {
            // Kept templates refer to the shelved types: without those they cannot serve.
            FreeShelf();
            DataTypeInit();
            gsBuiltInTypeCount = gsDataTypes.GetCount();
        }
        RefreshKnownClasses();
    }
    ZozIndexBuiltInFileClasses(mInternal->mFileClasses);
    CreateLibraries();
    release.Dismiss();
    ++gsManagerRefCount;
}

ZozManager::~ZozManager()
{
    ZozSharedStateLock shared(ZozSharedStateMutex());
    bool last = gsManagerRefCount == 1;
    Release(last);
    --gsManagerRefCount;
}

void ZozManager::CreateLibraries()
{
    ZozClassId library = gsKnownClasses[eLibraryClass];
    Internal& internal = *mInternal;
    internal.mRootLibrary = CreateNewObjectFromClassId(library, kRootLibraryName);
    if (!internal.mRootLibrary)
        return;
    internal.mRootLibrary->SetObjectFlags(ZozObject::eSystem, true);
    internal.mSystemLibraries = CreateNewObjectFromClassId(library, kSystemLibrariesName, internal.mRootLibrary);
    if (internal.mSystemLibraries)
        internal.mSystemLibraries->SetObjectFlags(ZozObject::eSystem, true);
    internal.mUserLibraries = CreateNewObjectFromClassId(library, kUserLibrariesName, internal.mRootLibrary);
    if (internal.mUserLibraries)
        internal.mUserLibraries->SetObjectFlags(ZozObject::eSystem, true);
}

// Shared by the destructor and by a constructor that fails part-way; last says whether the process-wide state
// goes too.
void ZozManager::Release(bool last)
{
    // Unregistrations still deferred would leave destroyed objects in the registries.
    while (mDestroyingSceneCount > 0)
        DecreaseDestroyingSceneFlag();

    if (mInternal) {
        UnloadPlugins();
        // Children first; the pointers are forgotten as the libraries unregister.
        if (mInternal->mUserLibraries)
            mInternal->mUserLibraries->Destroy();
        if (mInternal->mSystemLibraries)
            mInternal->mSystemLibraries->Destroy();
        if (mInternal->mRootLibrary)
            mInternal->mRootLibrary->Destroy();
    }
    while (mDocuments.GetCount() > 0)
        mDocuments[0]->Destroy();
    DestroyRegistered(mObjects, mPendingObjects);

    mDefaultEvaluator = nullptr;
    ZozUserNotification::Destroy(this);
    mUserNotification = nullptr;

    // Kept for the next first manager unless it has grown too large, or the generation never got as far as
    // registering its data types.
    const bool shelve = last && gsProcessStateLive && gsBuiltInTypeCount > 0 &&
                        gsDataTypes.GetCount() >= gsBuiltInTypeCount &&
                        ZozStringSymbol::GetGlobalStringSymbolCount() <= kShelfNameBound;
    if (last) {
        if (shelve) {
            ShelveDataTypes();
        } else {
            // Kept templates refer to the data types and names: they go first.
            FreeShelf();
            DataTypeRelease();
        }
        ClassRelease();
        ForgetKnownClasses();
    }

    if (mIOPluginRegistry && ManagerServices().mDestroyIOPluginRegistry)
        ManagerServices().mDestroyIOPluginRegistry(mIOPluginRegistry);
    mIOPluginRegistry = nullptr;
    mInternal.reset();
    mMessageEmitter.reset();

    if (last) {
        smDefaultManager = nullptr;
        gsProcessStateLive = false;
        if (shelve)
            ZozStringSymbol::ShelveGlobalStringSymbolMap();
        else
            ZozStringSymbol::FreeGlobalStringSymbolMap();
        if (ManagerServices().mFreeCurveGlobals)
            ManagerServices().mFreeCurveGlobals();
        FreeGlobalPeripherals();
        ZozCriteria::FreeGlobalCache();
        ZozXmlCleanupParser();
    } else if (smDefaultManager == this) {
        smDefaultManager = nullptr;
    }

    mPendingDocuments.Clear();
    mPendingObjects.Clear();
    mReferences.Clear();
    mLocalizations.Clear();
    mDocuments.Clear();
    mObjects.Clear();
}

// Character poses go under wipe mode: their destruction must not reach the objects they pose.
// Oldest first, every object that is registered when its turn comes, those registered meanwhile included. The
// destroyed entries leave the registry in one batch at the end: taking each from the front as it goes would
// shift the whole registry once per object. Meanwhile an entry whose object is gone (taken along by an earlier
// destruction, or unregistered before this began) is told by the deferred unregistrations, counted per address,
// one registry entry each, as the batch removal matches them; so an address reused by an object made meanwhile
// is still destroyed.
void ZozManager::DestroyRegistered(Registry& registry, ZozArray<ZozObject*>& pending)
{
    bool wipeMode = ZozObject::GetWipeMode();
    IncreaseDestroyingSceneFlag();
    ZozMap<ZozObject*, int> gone;
    for (int p = 0; p < pending.GetCount(); ++p)
        ++gone[pending[p]];
    for (int i = 0; i < registry.GetCount(); ++i) {
        ZozObject* object = registry[i];
        if (!gone.Empty()) {
            auto* record = gone.Find(object);
            if (record && record->GetValue() > 0) {
                --record->GetValue();
                continue;
            }
        }
        int before = pending.GetCount();
        if (IsOfKnownClass(object, eCharacterPoseClass)) {
            ZozObject::SetWipeMode(true);
            object->Destroy();
            ZozObject::SetWipeMode(wipeMode);
        } else {
            object->Destroy();
        }
        // The object's own unregistration stands for this entry; only the ones it took along are counted.
        bool own = false;
        for (int p = before; p < pending.GetCount(); ++p) {
            if (!own && pending[p] == object)
                own = true;
            else
                ++gone[pending[p]];
        }
    }
    DecreaseDestroyingSceneFlag();
}

const char* ZozManager::GetVersion(bool full)
{
    return full ? kFullVersion : kVersion;
}

// GetFileFormatVersion is defined with the record stream, which owns the version arithmetic.

ZozClassId ZozManager::GetKnownClassId(EKnownClass which)
{
    if (which < 0 || which >= eKnownClassCount)
        return ZozClassId();
    return gsKnownClasses[which];
}

ZozObject* ZozManager::CreateNewObjectFromClassId(const ZozClassId& classId, const char* name, ZozObject* container,
                                                  const ZozObject* cloneFrom)
{
    ZozObject* object = classId.Create(*this, name, cloneFrom);
    if (!object)
        return nullptr;
    object->SetRuntimeClassId(cloneFrom ? cloneFrom->GetRuntimeClassId() : classId);
    // Unregistered, nobody would free it, and its class template would outlive the generation.
    ZozOwnedDestroyable<ZozObject> owned(object);
    if (container)
        container->mRootProperty.ConnectSrcObject(object);
    RegisterObject(object);
    return owned.release();
}

bool ZozManager::IsDocument(const ZozObject* object)
{
    return IsOfKnownClass(object, eDocumentClass);
}

void ZozManager::RegisterObject(ZozObject* object)
{
    if (!object)
        return;
    if (IsDocument(object))
        mDocuments.Add(object);
    else
        mObjects.Add(object);
}

void ZozManager::UnregisterObject(ZozObject* object)
{
    if (!object)
        return;
    // The manager holds these itself and must not reach them once they are gone.
    if (object == ZozObjectOf(mDefaultEvaluator))
        mDefaultEvaluator = nullptr;
    if (mInternal) {
        if (object == mInternal->mRootLibrary)
            mInternal->mRootLibrary = nullptr;
        if (object == mInternal->mSystemLibraries)
            mInternal->mSystemLibraries = nullptr;
        if (object == mInternal->mUserLibraries)
            mInternal->mUserLibraries = nullptr;
    }

    bool document = IsDocument(object);
    if (ZozArray<ZozObject*>* kept = document ? mClearKeptDocuments : mClearKeptObjects) {
        const int index = kept->FindReverse(object);
        if (index >= 0)
            kept->RemoveAt(index);
    }
    if (mDestroyingSceneCount != 0) {
        (document ? mPendingDocuments : mPendingObjects).Add(object);
        return;
    }
    (document ? mDocuments : mObjects).Remove(object);
}

void ZozManager::Registry::Add(ZozObject* object)
{
    const uint64_t number = mNextNumber++;
    mSlots.Add(Slot{object, number});
    object->mRegistryNumber = number;
    ++object->mRegistryCount;
}

int ZozManager::Registry::Locate(const ZozObject* object) const
{
    // Slots are in ascending number order, cleared ones keeping theirs.
    const uint64_t number = object->mRegistryNumber;
    const Slot* begin = mSlots.GetArray();
    const int count = mSlots.GetCount();
    const Slot* end = begin + count;
    // Objects mostly leave near the one that left before them: the slots beside the last one found are read
    // first. Numbers are unique and ascending, so a slot holding the number is the one the halving would reach.
    // A teardown takes them one after another, so the next slot and the one before are read before the rest.
    for (const int near : {mHint + 1, mHint - 1}) {
        if (near >= 0 && near < count && begin[near].mNumber == number && begin[near].mObject == object) {
            mHint = near;
            return near;
        }
    }
    const int from = mHint - kHintReach < 0 ? 0 : mHint - kHintReach;
    const int to = mHint + kHintReach >= count ? count - 1 : mHint + kHintReach;
    for (int i = from; i <= to; ++i) {
        if (begin[i].mNumber == number) {
            if (begin[i].mObject != object)
                break;
            mHint = i;
            return i;
        }
    }
    const Slot* at =
        std::lower_bound(begin, end, number, [](const Slot& slot, uint64_t n) { return slot.mNumber < n; });
    if (at != end && at->mObject == object) {
        mHint = int(at - begin);
        return mHint;
    }
    // Not the number of a slot holding it (listed with another manager too, or left stale by a deferred batch
    // that unregistered it without destroying it): search.
    for (int i = mSlots.GetCount() - 1; i >= 0; --i)
        if (mSlots[i].mObject == object)
            return i;
    return -1;
}

bool ZozManager::Registry::Remove(ZozObject* object)
{
    if (object->mRegistryCount <= 0)
        return false;
    const int i = Locate(object);
    if (i < 0)
        return false;
    ClearSlot(i);
    return true;
}

void ZozManager::Registry::ClearSlot(int i)
{
    ZozObject* object = mSlots[i].mObject;
    mSlots[i].mObject = nullptr;
    ++mHoles;
    if (object->mRegistryCount > 0)
        --object->mRegistryCount;
    // An object registered more than once: when its last entry went, the one before it becomes the last.
    if (object->mRegistryCount == 0 || object->mRegistryNumber != mSlots[i].mNumber)
        return;
    for (int j = i - 1; j >= 0; --j) {
        if (mSlots[j].mObject == object) {
            object->mRegistryNumber = mSlots[j].mNumber;
            return;
        }
    }
}

void ZozManager::Registry::RemoveUnkept(const ZozArray<char>& keep)
{
    // The objects of a deferred batch are mostly destroyed already: their slots are cleared without reaching
    // them. One that lives on (unregistered, not destroyed) keeps a stale count, which only sends its next
    // lookup to the search.
    Settle();
    const int count = mSlots.GetCount();
    for (int i = 0; i < count; ++i) {
        if (!keep[i]) {
            mSlots[i].mObject = nullptr;
            ++mHoles;
        }
    }
}

ZozObject* ZozManager::Registry::RemoveAt(int index)
{
    Settle();
    ZozObject* object = mSlots[index].mObject;
    ClearSlot(index);
    Settle();
    return object;
}

// Touches no object: what is still listed here may be gone already.
void ZozManager::Registry::Clear()
{
    mSlots.Clear();
    mHoles = 0;
}

void ZozManager::Registry::Settle() const
{
    if (mHoles == 0)
        return;
    const int count = mSlots.GetCount();
    int kept = 0;
    for (int i = 0; i < count; ++i)
        if (mSlots[i].mObject)
            mSlots[kept++] = mSlots[i];
    mSlots.Shrink(count - kept);
    mHoles = 0;
}

void ZozManager::RegisterObjects(const ZozArray<ZozObject*>& objects)
{
    for (int i = 0; i < objects.GetCount(); ++i)
        RegisterObject(objects[i]);
}

void ZozManager::UnregisterObjects(const ZozArray<ZozObject*>& objects)
{
    for (int i = 0; i < objects.GetCount(); ++i)
        UnregisterObject(objects[i]);
}

void ZozManager::IncreaseDestroyingSceneFlag()
{
    ++mDestroyingSceneCount;
}

void ZozManager::DecreaseDestroyingSceneFlag()
{
    if (mDestroyingSceneCount <= 0)
        return;
    RemoveDeferred(mDocuments, mPendingDocuments);
    RemoveDeferred(mObjects, mPendingObjects);
    --mDestroyingSceneCount;
}

// Removes one registry entry per pending entry, as UnregisterObject would have (pending objects that are not
// registered are ignored), in one pass. The survivors keep their registration order: callers walk the
// registries and writers write them, so the order must not depend on addresses.
void ZozManager::RemoveDeferred(Registry& registry, ZozArray<ZozObject*>& pending)
{
    int pendingCount = pending.GetCount();
    if (pendingCount == 0) {
        pending.Clear();
        return;
    }
    ZozObject** sorted = pending.GetArray();
    std::sort(sorted, sorted + pendingCount, std::less<ZozObject*>());
    ZozArray<char> used;
    used.Resize(pendingCount);

    int count = registry.GetCount();
    ZozArray<char> keep;
    keep.Resize(count);
    for (int i = 0; i < count; ++i) {
        ZozObject* entry = registry[i];
        ZozObject** match = std::lower_bound(sorted, sorted + pendingCount, entry, std::less<ZozObject*>());
        int at = int(match - sorted);
        while (at < pendingCount && sorted[at] == entry && used[at])
            ++at;
        keep[i] = 1;
        if (at < pendingCount && sorted[at] == entry) {
            used[at] = 1;
            keep[i] = 0;
        }
    }
    registry.RemoveUnkept(keep);
    pending.Clear();
}

ZozDocument* ZozManager::GetDocument(int index) const
{
    if (index < 0 || index >= mDocuments.GetCount())
        return nullptr;
    return ZozObjectAs<ZozDocument>(mDocuments[index]);
}

ZozObject* ZozManager::GetObject(int index) const
{
    if (index < 0 || index >= mObjects.GetCount())
        return nullptr;
    return mObjects[index];
}

void ZozManager::RemoveObjectsOfType(const ZozClassId& classId)
{
    ZozArray<ZozObject*> collected;
    for (int i = 0; i < mObjects.GetCount(); ++i)
        if (mObjects[i]->GetClassId().Is(classId))
            collected.Add(mObjects[i]);
    for (int i = 0; i < collected.GetCount(); ++i) {
        // An earlier destruction may have taken this one along as a dependent source, so it may be gone:
        // compared by address only, never reached through.
        bool listed = false;
        for (int j = 0; j < mObjects.GetCount() && !listed; ++j)
            listed = mObjects[j] == collected[i];
        if (listed && mPendingObjects.Find(collected[i]) < 0)
            collected[i]->Destroy();
    }
}

bool ZozManager::CanAutoDestroySrcObject(ZozObject* object, ZozObject* source, bool recursive) const
{
    if (!object || !source)
        return false;
    return CanAutoDestroySrcObjectOf(AutoDestroyClassesOf(object), source, recursive);
}

uint32_t ZozManager::AutoDestroyClassesOf(const ZozObject* object) const
{
    uint32_t classes = 0;
    if (IsOfKnownClass(object, eSceneClass))
        classes |= eTakesAsScene;
    if (IsOfKnownClass(object, eNodeClass))
        classes |= eTakesAsNode;
    if (IsOfKnownClass(object, eGeometryClass))
        classes |= eTakesAsGeometry;
    if (IsOfKnownClass(object, eSkinClass))
        classes |= eTakesAsSkin;
    return classes;
}

bool ZozManager::CanAutoDestroySrcObjectOf(uint32_t classes, ZozObject* source, bool recursive) const
{
    if (!source)
        return false;
    auto is = [](const ZozObject* o, EKnownClass which) { return IsOfKnownClass(o, which); };
    if (classes & eTakesAsScene)
        return true;
    if (classes & eTakesAsNode) {
        // An attribute that several nodes share survives any one of them.
        if (is(source, eNodeAttributeClass))
            return source->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectType(gsKnownClasses[eNodeClass])) < 2;
        if (is(source, eConstraintClass) || is(source, eDeformerClass))
            return true;
    }
    if ((classes & eTakesAsGeometry) && (is(source, eDeformerClass) || is(source, eGeometryWeightedMapClass)))
        return true;
    if ((classes & eTakesAsSkin) && is(source, eClusterClass))
        return true;
    return recursive;
}

bool ZozManager::MayAutoDestroySrcObjects(const ZozObject* object, bool recursive) const
{
    // The classes for which CanAutoDestroySrcObject looks at the source at all.
    if (!object)
        return false;
    if (recursive)
        return true;
    // Asked of every object a teardown destroys: one walk up its class chain answers for the four classes.
    const ZozClassIdInfo* scene = gsKnownClasses[eSceneClass].GetClassIdInfo();
    const ZozClassIdInfo* node = gsKnownClasses[eNodeClass].GetClassIdInfo();
    const ZozClassIdInfo* geometry = gsKnownClasses[eGeometryClass].GetClassIdInfo();
    const ZozClassIdInfo* skin = gsKnownClasses[eSkinClass].GetClassIdInfo();
    for (const ZozClassIdInfo* info = object->GetClassId().GetClassIdInfo(); info; info = info->mParent)
        if (info == scene || info == node || info == geometry || info == skin)
            return true;
    return false;
}

void ZozManager::Clear()
{
    if (mDefaultEvaluator && ManagerServices().mResetEvaluator)
        ManagerServices().mResetEvaluator(mDefaultEvaluator);
    // Objects destroyed while unregistration is deferred leave the registries first: nothing below may read them.
    RemoveDeferred(mDocuments, mPendingDocuments);
    RemoveDeferred(mObjects, mPendingObjects);

    // Keep lists in reverse registry order, as they are gathered from the back.
    ZozArray<ZozObject*> keptDocuments;
    ZozArray<ZozObject*> keptObjects;
    auto keep = [](Registry& registry, ZozArray<ZozObject*>& kept) {
        for (int i = registry.GetCount() - 1; i >= 0; --i) {
            if (registry[i]->GetObjectFlags(ZozObject::eSystem))
                kept.Add(registry.RemoveAt(i));
        }
    };
    keep(mDocuments, keptDocuments);
    keep(mObjects, keptObjects);
    mClearKeptObjects = &keptObjects;
    mClearKeptDocuments = &keptDocuments;
    ZozRollback forget([this] {
        mClearKeptObjects = nullptr;
        mClearKeptDocuments = nullptr;
    });

    while (mDocuments.GetCount() > 0)
        mDocuments[0]->Destroy();
    DestroyRegistered(mObjects, mPendingObjects);

    for (int i = 0; i < keptObjects.GetCount(); ++i)
        mObjects.Add(keptObjects[i]);
    for (int i = 0; i < keptDocuments.GetCount(); ++i)
        mDocuments.Add(keptDocuments[i]);
}

ZozClassId ZozManager::FindClass(const char* className) const
{
    return ZozClassRegistry::FindClass(className);
}

ZozClassId ZozManager::FindZozFileClass(const char* typeName, const char* subTypeName) const
{
    return mInternal->mFileClasses.FindZozFileClass(typeName, subTypeName);
}

int ZozManager::GetZozClassCount() const
{
    return ZozClassRegistry::GetZozClassCount();
}

ZozClassId ZozManager::GetNextZozClass(const ZozClassId& classId) const
{
    return ZozClassRegistry::GetNextZozClass(classId);
}

ZozClassId ZozManager::Internal_RegisterZozClass(const char* className, const ZozClassId& parent,
                                                 ZozObjectCreateProc allocator, const char* typeName,
                                                 const char* subTypeName)
{
    // The class set is the whole process's; another thread's manager may be registering too.
    ZozSharedStateLock shared(ZozSharedStateMutex());
    return mInternal->mFileClasses.RegisterClass(className, parent, allocator, typeName, subTypeName);
}

bool ZozManager::Internal_RegisterZozClass(const ZozClassId& classId)
{
    ZozSharedStateLock shared(ZozSharedStateMutex());
    return ZozClassRegistry::RegisterClass(classId);
}

ZozClassId ZozManager::Internal_OverrideZozClass(const ZozClassId& classId, ZozObjectCreateProc allocator)
{
    ZozClassId overridden = classId;
    overridden.Override(allocator);
    return overridden;
}

void ZozManager::Internal_UnregisterZozClass(ZozClassId& classId)
{
    RemoveObjectsOfType(classId);
    ZozSharedStateLock shared(ZozSharedStateMutex());
    mInternal->mFileClasses.UnregisterClass(classId);
}

ZozDataType ZozManager::CreateDataType(const char* name, EZozType type)
{
    if (!name)
        return ZozDataType();
    ZozSharedStateLock shared(ZozSharedStateMutex());
    // A known name answers its type: a second record would be registered nowhere and freed by nobody.
    ZozDataType known = GetDataTypeFromName(name);
    if (known.Valid())
        return known;
    ZozDataType created = ZozDataType::Create(name, type);
    if (!created.Valid())
        return created;
    int index = -1;
    // A record that is not registered would be freed by nobody.
    ZozRollback unregister([&index, &created] {
        if (index >= 0)
            gsDataTypes.RemoveLast();
        created.Destroy();
    });
    ForgetDataTypeAnswers();
    index = gsDataTypes.Add(created);
    gsSortedDataTypes.Add(name, uint64_t(index));
    unregister.Dismiss();
    return created;
}

ZozDataType ZozManager::GetDataTypeFromName(const char* name) const
{
    if (!name)
        return ZozUndefinedDT;
    DataTypeNameCache::Slot* slot = gsDataTypeNameCache.SlotFor(name);
    if (slot && slot->mFilled)
        return slot->mAnswer;
    // The sorted names sort themselves on a search, so even a search changes them.
    ZozSharedStateLock shared(ZozSharedStateMutex());
    int answer = -1;
    int index = -1;
    gsSortedDataTypes.Get(name, &index);
    if (index >= 0) {
        answer = int(gsSortedDataTypes.GetFromIndex(index));
    } else {
        for (int i = 0; i < int(sizeof kIONameTypes / sizeof kIONameTypes[0]); ++i) {
            if (std::strcmp(name, kIONameTypes[i].mName) == 0) {
                answer = -2 - i;
                break;
            }
        }
    }
    ZozDataType type = DataTypeNameCache::Answer(answer);
    if (slot)
        gsDataTypeNameCache.Fill(*slot, name, type);
    return type;
}

int ZozManager::GetDataTypeCount() const
{
    return gsDataTypes.GetCount();
}

ZozDataType& ZozManager::GetDataType(int index) const
{
    return gsDataTypes[index];
}

bool ZozManager::KeepsClassTemplates()
{
    return gsProcessStateLive;
}

namespace {

// Whether the sorted names hold, after dropping those of types no longer registered, exactly the name and index
// of each registered type, no two names equal: then they are what sorting those names in anew would give.
bool SortedNamesMatch(const ZozArray<ZozDataType>& types)
{
    const int count = types.GetCount();
    for (int i = gsSortedDataTypes.GetCount() - 1; i >= 0; --i)
        if (gsSortedDataTypes.GetFromIndex(i) >= uint64_t(count))
            gsSortedDataTypes.RemoveFromIndex(i);
    if (gsSortedDataTypes.GetCount() != count)
        return false;
    // Two entries of one index would hold one name twice, which the last test turns away.
    const char* previous = nullptr;
    for (int i = 0; i < count; ++i) {
        const char* key = nullptr;
        const uint64_t index = gsSortedDataTypes.GetFromIndex(i, &key);
        const char* name = types[int(index)].GetName();
        if (!key || !name || std::strcmp(key, name) != 0 || (previous && strcasecmp(previous, key) == 0))
            return false;
        previous = key;
    }
    return true;
}

} // namespace

void ZozManager::ShelveDataTypes()
{
    ProcessShelf& shelf = Shelf();
    // A shelf left from before (never the case: the first manager takes it or frees it) makes room.
    for (int i = 0; i < shelf.mDataTypes.GetCount(); ++i)
        shelf.mDataTypes[i].Destroy();
    shelf.mDataTypes.Clear();
    // The handles first: the built-in records are forgotten below.
    for (size_t i = 0; i < sizeof(kBuiltInDataTypes) / sizeof(kBuiltInDataTypes[0]); ++i)
        shelf.mHandles[i] = *kBuiltInDataTypes[i];
    // Registrations after the built-in ones go with the generation; a kept template might name one of them.
    if (gsDataTypes.GetCount() > gsBuiltInTypeCount) {
        if (ManagerServices().mDropKeptState)
            ManagerServices().mDropKeptState();
        ZozClassRegistry::DropKeptTemplates();
    }
    while (gsDataTypes.GetCount() > gsBuiltInTypeCount) {
        ForgetBuiltInDataType(gsDataTypes.GetLast());
        gsDataTypes.GetLast().Destroy();
        gsDataTypes.RemoveLast();
    }
    // Every built-in handle that names a registered record, found by halving through the records in address
    // order rather than comparing each handle with each record.
    // (On the stack: a heap block here costs more than the search.)
    ZozDataType records[kShelfTypeRoom];
    const int count = gsDataTypes.GetCount();
    if (count <= kShelfTypeRoom) {
        std::copy(gsDataTypes.GetArray(), gsDataTypes.GetArray() + count, records);
        auto before = [](const ZozDataType& a, const ZozDataType& b) {
            return std::less<const ZozPropertyPage*>()(a.GetPage(), b.GetPage()) ||
                   (a.GetPage() == b.GetPage() && a.GetId() < b.GetId());
        };
        std::sort(records, records + count, before);
        for (ZozDataType* handle : kBuiltInDataTypes)
            if (std::binary_search(records, records + count, *handle, before))
                *handle = ZozDataType();
    } else {
        for (int i = 0; i < count; ++i)
            ForgetBuiltInDataType(gsDataTypes[i]);
    }
    shelf.mNames.Clear();
    shelf.mNamesKept = SortedNamesMatch(gsDataTypes);
    if (shelf.mNamesKept)
        shelf.mNames.Swap(gsSortedDataTypes);
    shelf.mDataTypes.Swap(gsDataTypes);
    gsDataTypes.Clear();
    gsSortedDataTypes.Clear();
    ForgetDataTypeAnswers();
    shelf.mFilled = true;
}

bool ZozManager::ReviveDataTypes()
{
    ProcessShelf& shelf = Shelf();
    if (!shelf.mFilled || gsDataTypes.GetCount() != 0)
        return false;
    // Names first, while nothing is registered yet: a failure leaves the shelf as it was.
    if (shelf.mNamesKept && gsSortedDataTypes.GetCount() == 0) {
        gsSortedDataTypes.Swap(shelf.mNames);
        shelf.mNamesKept = false;
    } else {
        shelf.mNames.Clear();
        shelf.mNamesKept = false;
        ZozRollback unname([] { gsSortedDataTypes.Clear(); });
        for (int i = 0; i < shelf.mDataTypes.GetCount(); ++i)
            gsSortedDataTypes.Add(shelf.mDataTypes[i].GetName(), uint64_t(i));
        unname.Dismiss();
    }
    gsDataTypes.Swap(shelf.mDataTypes);
    for (size_t i = 0; i < sizeof(kBuiltInDataTypes) / sizeof(kBuiltInDataTypes[0]); ++i)
        *kBuiltInDataTypes[i] = shelf.mHandles[i];
    ForgetDataTypeAnswers();
    shelf.mFilled = false;
    return true;
}

void ZozManager::DataTypeRelease()
{
    for (int i = 0; i < gsDataTypes.GetCount(); ++i) {
        ForgetBuiltInDataType(gsDataTypes[i]);
        gsDataTypes[i].Destroy();
    }
    gsDataTypes.Clear();
    gsSortedDataTypes.Clear();
    ForgetDataTypeAnswers();
}

void ZozManager::FillIOSettingsForReadersRegistered(ZozIOSettings& settings)
{
    if (mIOPluginRegistry && ManagerServices().mFillIOSettingsForReaders)
        ManagerServices().mFillIOSettingsForReaders(*mIOPluginRegistry, settings);
}

void ZozManager::FillIOSettingsForWritersRegistered(ZozIOSettings& settings)
{
    if (mIOPluginRegistry && ManagerServices().mFillIOSettingsForWriters)
        ManagerServices().mFillIOSettingsForWriters(*mIOPluginRegistry, settings);
}

ZozMessageEmitter& ZozManager::GetMessageEmitter()
{
    if (!mMessageEmitter)
        mMessageEmitter = ZozMakeOwned<ZozMessageEmitter>();
    return *mMessageEmitter;
}

bool ZozManager::SetMessageEmitter(ZozMessageEmitter* emitter)
{
    if (emitter == mMessageEmitter.get())
        return true;
    ZozArray<ZozMessageListener*> listeners;
    if (mMessageEmitter) {
        for (int i = 0; i < mMessageEmitter->GetListenerCount(); ++i)
            listeners.Add(mMessageEmitter->GetListener(i));
        mMessageEmitter.reset();
    }
    mMessageEmitter.reset(emitter ? emitter : ZozNew<ZozMessageEmitter>());
    for (int i = 0; i < listeners.GetCount(); ++i)
        mMessageEmitter->AddListener(listeners[i]);
    if (mUserNotification)
        mUserNotification->SetLogMessageEmitter(mMessageEmitter.get());
    return true;
}

void ZozManager::AddLocalization(ZozLocalizationManager* localization)
{
    mLocalizations.Add(localization);
}

void ZozManager::RemoveLocalization(ZozLocalizationManager* localization)
{
    mLocalizations.RemoveIt(localization);
}

bool ZozManager::SetLocale(const char* localeName)
{
    if (mLocalizations.GetCount() == 0)
        return false;
    bool result = true;
    for (int i = 0; i < mLocalizations.GetCount(); ++i)
        if (mLocalizations[i] && !mLocalizations[i]->SetCurrentLocalization(localeName))
            result = false;
    return result;
}

const char* ZozManager::Localize(const char* id, const char* defaultText) const
{
    for (int i = 0; i < mLocalizations.GetCount(); ++i) {
        ZozLocalization* current = mLocalizations[i] ? mLocalizations[i]->GetCurrentLocalization() : nullptr;
        if (current && current->HasLocalizedMessage(id))
            return current->GetLocalizedMessage(id, defaultText);
    }
    return defaultText ? defaultText : id;
}

ZozString ZozManager::PrefixName(const char* prefix, const char* name)
{
    ZozString rest = ZozObject::StripPrefix(name);
    if (prefix && *prefix && !rest.IsEmpty())
        return ZozString(prefix) + rest;
    return rest;
}

bool ZozManager::AddReference(ZozSceneReference* reference)
{
    if (!reference)
        return false;
    mReferences.Add(reference);
    ZozObjectOf(reference)->SetObjectFlags(ZozObject::eSystem, true);
    return true;
}

bool ZozManager::RemoveReference(ZozSceneReference* reference)
{
    return mReferences.RemoveIt(reference);
}

bool ZozManager::ClearReference(ZozSceneReference* reference)
{
    if (reference)
        ZozObjectOf(reference)->SetObjectFlags(ZozObject::eSystem, false);
    return true;
}

ZozXRefManager& ZozManager::GetXRefManager() const
{
    return mInternal->mXRefManager;
}

Tolvane* ZozManager::GetRootLibrary() const
{
    return ZozObjectAs<Tolvane>(mInternal->mRootLibrary);
}

Tolvane* ZozManager::GetSystemLibraries() const
{
    return ZozObjectAs<Tolvane>(mInternal->mSystemLibraries);
}

Tolvane* ZozManager::GetUserLibraries() const
{
    return ZozObjectAs<Tolvane>(mInternal->mUserLibraries);
}

ZozAnimEvaluator* ZozManager::GetDefaultAnimationEvaluator()
{
    if (mDefaultEvaluator)
        return mDefaultEvaluator;
    ZozObject* evaluator = CreateNewObjectFromClassId(gsKnownClasses[eAnimEvalClassicClass], kDefaultEvaluatorName);
    if (!evaluator)
        return nullptr;
    evaluator->SetObjectFlags(ZozObject::eSystem, true);
    mDefaultEvaluator = ZozObjectAs<ZozAnimEvaluator>(evaluator);
    return mDefaultEvaluator;
}

ZozArray<ZozLoadingStrategy*>& ZozManager::GetLoadingStrategies()
{
    return mInternal->mLoadingStrategies;
}

const ZozArray<ZozLoadingStrategy*>& ZozManager::GetLoadingStrategies() const
{
    return mInternal->mLoadingStrategies;
}

} // namespace zudavi
