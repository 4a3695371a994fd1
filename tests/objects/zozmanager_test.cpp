#include "zudavi/objects/zozmanager.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozlocalization.h"
#include "zudavi/objects/zozlocalizationmanager.h"
#include "zudavi/objects/zozmessage.h"
#include "zudavi/objects/zozmessageemitter.h"

using namespace zudavi;
using zudavi_test::ManagerTest;
using zudavi_test::NewOfClass;
using zudavi_test::RecordingChild;
using zudavi_test::RecordingObject;

namespace {

class ZozManagerTest : public ManagerTest
{
protected:
    std::vector<ZozObject*> Registered() const
    {
        std::vector<ZozObject*> objects;
        for (int i = 0; i < mManager->GetObjectCount(); ++i)
            objects.push_back(mManager->GetObject(i));
        return objects;
    }
    // An object of each named class, then a plain recording object and a runtime plug-in.
    template <size_t kCount> void MakeOneOfEach(const char* const (&classes)[kCount], std::vector<ZozObject*>& objects)
    {
        for (const char* name : classes) {
            ZozObject* object = NewOfClass(*mManager, name, name);
            ASSERT_NE(object, nullptr) << name;
            objects.push_back(object);
        }
        objects.push_back(NewRecording("plain"));
        ZozClassId plugClass = mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingObject::Allocate);
        ZozObject* plug = mManager->CreateNewObjectFromClassId(plugClass, "plug");
        mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingChild::Allocate);
        ASSERT_NE(plug, nullptr);
        ASSERT_TRUE(plug->IsRuntimePlug());
        objects.push_back(plug);
    }
};

struct CountingListener : ZozMessageListener
{
    void ReceiveLogMessage(ZozMessage*) override { ++mCount; }
    int mCount = 0;
};

} // namespace

TEST(ZozManagerVersion, VersionTexts)
{
    EXPECT_STREQ(ZozManager::GetVersion(true), "2020.2 Release (a3c94e170)");
    EXPECT_STREQ(ZozManager::GetVersion(false), "2020.2");
    int major = 0, minor = 0, revision = -1;
    ZozManager::GetFileFormatVersion(major, minor, revision);
    EXPECT_EQ(major, 7);
    EXPECT_EQ(minor, 7);
    EXPECT_EQ(revision, 0);
}

TEST(ZozManagerLifetime, DefaultManagerIsTheFirstAndNeverDangles)
{
    EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr);
    ZozManager* first = ZozManager::Create();
    ZozManager* second = ZozManager::Create();
    EXPECT_EQ(ZozManager::GetDefaultManager(), first);
    first->Destroy();
    EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr);
    second->Destroy();
    EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr);
    ZozManager* third = ZozManager::Create();
    EXPECT_EQ(ZozManager::GetDefaultManager(), third);
    third->Destroy();
}

TEST_F(ZozManagerTest, ObjectsRegisterInOrderAndUnregisterKeepingIt)
{
    int before = mManager->GetObjectCount();
    RecordingObject* a = NewRecording("a");
    RecordingObject* b = NewRecording("b");
    RecordingObject* c = NewRecording("c");
    EXPECT_EQ(mManager->GetObjectCount(), before + 3);
    b->Destroy();
    std::vector<ZozObject*> objects = Registered();
    ASSERT_GE(objects.size(), 2u);
    EXPECT_EQ(objects[objects.size() - 2], a);
    EXPECT_EQ(objects.back(), c);

    mManager->UnregisterObject(a);
    mManager->UnregisterObject(a); // no longer registered: nothing happens
    mManager->UnregisterObject(nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), before + 1);
    EXPECT_EQ(mManager->GetObject(before), c);
    mManager->RegisterObject(a);
    EXPECT_EQ(mManager->GetObject(-1), nullptr);
    EXPECT_EQ(mManager->GetObject(mManager->GetObjectCount()), nullptr);
    EXPECT_EQ(mManager->GetDocument(-1), nullptr);
    EXPECT_EQ(mManager->GetDocument(mManager->GetDocumentCount()), nullptr);
}

// Deferred unregistration removes the batch in one pass; what is left keeps its registration order rather than
// taking the order of addresses.
TEST_F(ZozManagerTest, DeferredUnregistrationKeepsRegistrationOrder)
{
    std::vector<RecordingObject*> created;
    for (int i = 0; i < 12; ++i)
        created.push_back(NewRecording(std::to_string(i).c_str()));
    // Registered again with each pair of neighbours by address swapped, so that the order cannot match the order
    // of addresses whatever order the allocator hands the objects out in.
    for (RecordingObject* object : created)
        mManager->UnregisterObject(object);
    std::vector<RecordingObject*> byAddressCreated = created;
    std::sort(byAddressCreated.begin(), byAddressCreated.end(), std::less<RecordingObject*>());
    for (size_t i = 0; i + 1 < byAddressCreated.size(); i += 2)
        std::swap(byAddressCreated[i], byAddressCreated[i + 1]);
    for (RecordingObject* object : byAddressCreated)
        mManager->RegisterObject(object);
    std::vector<ZozObject*> expected = Registered();
    std::vector<ZozObject*> byAddress = expected;
    std::sort(byAddress.begin(), byAddress.end(), std::less<ZozObject*>());
    ASSERT_NE(byAddress, expected);

    mManager->IncreaseDestroyingSceneFlag();
    mManager->IncreaseDestroyingSceneFlag();
    for (int i : {7, 2, 9}) {
        created[i]->Destroy();
        // Still registered until the batch is processed.
        EXPECT_EQ(int(Registered().size()), int(expected.size()));
    }
    mManager->UnregisterObject(created[4]); // unregistered, but never destroyed
    mManager->DecreaseDestroyingSceneFlag();
    for (int i : {7, 2, 9, 4})
        expected.erase(std::find(expected.begin(), expected.end(), created[i]));
    EXPECT_EQ(Registered(), expected);

    // The outer level still defers.
    created[0]->Destroy();
    EXPECT_EQ(Registered(), expected);
    mManager->DecreaseDestroyingSceneFlag();
    expected.erase(std::find(expected.begin(), expected.end(), created[0]));
    EXPECT_EQ(Registered(), expected);
    mManager->DecreaseDestroyingSceneFlag(); // below zero: nothing

    mManager->RegisterObject(created[4]); // back, so that the manager frees it
}

// Registrations, unregistrations (of the last entry of an object, which may be registered several times or not
// at all), reads between them and removals of whole types, against a list that does the same: the registry
// always reads in registration order, whatever its removals leave behind.
TEST_F(ZozManagerTest, ScatteredUnregistrationKeepsOrderAgainstAModel)
{
    std::vector<RecordingObject*> pool;
    for (int i = 0; i < 24; ++i)
        pool.push_back(NewRecording(std::to_string(i).c_str()));
    std::vector<ZozObject*> model = Registered();
    std::mt19937 rng(20261219u);
    for (int step = 0; step < 3000; ++step) {
        ZozObject* object = pool[rng() % pool.size()];
        switch (rng() % 5) {
        case 0:
            mManager->RegisterObject(object);
            model.push_back(object);
            break;
        case 1:
        case 2: {
            mManager->UnregisterObject(object);
            auto last = std::find(model.rbegin(), model.rend(), object);
            if (last != model.rend())
                model.erase(std::next(last).base());
            break;
        }
        case 3: {
            const int index = int(rng() % (model.size() + 1));
            ASSERT_EQ(mManager->GetObjectCount(), int(model.size())) << "step " << step;
            ASSERT_EQ(mManager->GetObject(index), index < int(model.size()) ? model[size_t(index)] : nullptr);
            break;
        }
        default:
            if (step % 50 == 0)
                ASSERT_EQ(Registered(), model) << "step " << step;
            break;
        }
    }
    EXPECT_EQ(Registered(), model);
    // Every pool object once again, so that the manager frees each exactly once.
    for (RecordingObject* object : pool) {
        while (std::find(model.begin(), model.end(), object) != model.end()) {
            mManager->UnregisterObject(object);
            model.erase(std::find(model.rbegin(), model.rend(), object).base() - 1);
        }
        mManager->RegisterObject(object);
        model.push_back(object);
    }
    EXPECT_EQ(Registered(), model);
    // The objects registered last, oldest first, leave one by one from amid the rest.
    for (size_t i = 0; i < pool.size(); i += 2) {
        pool[i]->Destroy();
        model.erase(std::find(model.begin(), model.end(), pool[i]));
    }
    EXPECT_EQ(Registered(), model);
}

TEST_F(ZozManagerTest, DeferredUnregistrationRemovesOneEntryPerRequest)
{
    RecordingObject* a = NewRecording("a");
    mManager->RegisterObject(a); // no duplicate check: registered twice
    int count = mManager->GetObjectCount();
    mManager->IncreaseDestroyingSceneFlag();
    mManager->UnregisterObject(a);
    mManager->DecreaseDestroyingSceneFlag();
    EXPECT_EQ(mManager->GetObjectCount(), count - 1);
    EXPECT_EQ(mManager->GetObject(count - 2), a);
}

TEST_F(ZozManagerTest, ManagerDestructionDestroysAnUnbalancedDeferredBatchOnce)
{
    RecordingObject* a = NewRecording("a");
    NewRecording("b");
    mManager->IncreaseDestroyingSceneFlag();
    a->Destroy();
    // TearDown destroys the manager with the batch still pending; the sanitizer sees any second free.
}

TEST_F(ZozManagerTest, CreateWithoutAllocatorCreatesNothing)
{
    ZozClassId abstractClass = mManager->Internal_RegisterZozClass("TestAbstract", ZozObject::ClassId, nullptr);
    int count = mManager->GetObjectCount();
    RecordingObject* container = NewRecording("container");
    EXPECT_EQ(mManager->CreateNewObjectFromClassId(abstractClass, "x", container), nullptr);
    EXPECT_EQ(mManager->GetObjectCount(), count + 1);
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(), 0);
    EXPECT_EQ(mManager->CreateNewObjectFromClassId(ZozClassId(), "x"), nullptr);
}

TEST_F(ZozManagerTest, RuntimeClassComesFromTheRequestOrTheCloneSource)
{
    ZozObject* plug = mManager->CreateNewObjectFromClassId(RecordingChild::ClassId, "plug");
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->GetRuntimeClassId(), RecordingChild::ClassId);
    EXPECT_EQ(plug->GetClassId(), RecordingChild::ClassId);

    // An override makes another type for the same class record.
    ZozClassId overridden = mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingObject::Allocate);
    ZozObject* other = mManager->CreateNewObjectFromClassId(overridden, "other");
    EXPECT_EQ(other->GetClassId(), RecordingObject::ClassId);
    EXPECT_EQ(other->GetRuntimeClassId(), RecordingChild::ClassId);
    EXPECT_TRUE(other->IsRuntimePlug());
    EXPECT_TRUE(other->IsRuntime(RecordingObject::ClassId));
    mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingChild::Allocate);

    ZozObject* clone = other->Clone(ZozObject::eReferenceClone);
    EXPECT_EQ(clone->GetRuntimeClassId(), RecordingChild::ClassId);
}

TEST_F(ZozManagerTest, ClassLookups)
{
    EXPECT_EQ(mManager->FindClass("RecordingObject"), RecordingObject::ClassId);
    EXPECT_FALSE(mManager->FindClass("NoSuchClass").IsValid());
    EXPECT_EQ(mManager->FindZozFileClass("Recording", ""), RecordingObject::ClassId);
    EXPECT_EQ(mManager->FindZozFileClass("Recording", "Child"), RecordingChild::ClassId);
    EXPECT_FALSE(mManager->FindZozFileClass("Recording", "child").IsValid());

    int count = mManager->GetZozClassCount();
    int walked = 0;
    for (ZozClassId id = mManager->GetNextZozClass(ZozClassId()); id.IsValid(); id = mManager->GetNextZozClass(id))
        ++walked;
    EXPECT_EQ(walked, count);

    // A second class under a taken name: a new id the class set does not hold.
    ZozClassId again = mManager->Internal_RegisterZozClass("RecordingObject", ZozObject::ClassId, nullptr);
    EXPECT_NE(again, RecordingObject::ClassId);
    EXPECT_EQ(mManager->FindClass("RecordingObject"), RecordingObject::ClassId);
    EXPECT_EQ(mManager->GetZozClassCount(), count);
}

TEST_F(ZozManagerTest, UnregisteringAClassDestroysItsObjectsOnce)
{
    ZozClassId temporary =
        mManager->Internal_RegisterZozClass("TestTemporary", RecordingObject::ClassId, RecordingChild::Allocate);
    // The child class's objects, but created under the temporary class id.
    ZozObject* a = mManager->CreateNewObjectFromClassId(temporary, "a");
    RecordingObject* keeper = NewRecording("keeper");
    ASSERT_NE(a, nullptr);
    int count = mManager->GetObjectCount();
    // RecordingChild objects are of RecordingObject too: every object of the class and its descendants goes.
    mManager->RemoveObjectsOfType(RecordingChild::ClassId);
    EXPECT_EQ(mManager->GetObjectCount(), count - 1);
    EXPECT_EQ(mManager->GetObject(mManager->GetObjectCount() - 1), keeper);

    mManager->Internal_UnregisterZozClass(temporary);
    EXPECT_FALSE(temporary.IsValid());
    EXPECT_FALSE(mManager->FindClass("TestTemporary").IsValid());
}

TEST_F(ZozManagerTest, RemoveObjectsOfTypeSkipsObjectsTakenAlongEarlier)
{
    // A recursive destruction takes every source along; the later collected source must not go twice.
    RecordingChild* parent = RecordingChild::Create(mManager, "parent");
    RecordingChild* source = RecordingChild::Create(parent, "source");
    ASSERT_NE(source, nullptr);
    int count = mManager->GetObjectCount();
    struct Recursive
    {
        static void Run(ZozManager& manager, ZozObject* parent)
        {
            // What RemoveObjectsOfType does, but with a recursive first destruction.
            parent->Destroy(true);
            (void)manager;
        }
    };
    Recursive::Run(*mManager, parent);
    EXPECT_EQ(mManager->GetObjectCount(), count - 2);
    mManager->RemoveObjectsOfType(RecordingChild::ClassId);
    EXPECT_EQ(mManager->GetObjectCount(), count - 2);
}

TEST_F(ZozManagerTest, AutoDestroyFallsBackToTheRecursiveArgument)
{
    RecordingObject* a = NewRecording("a");
    RecordingObject* b = NewRecording("b");
    EXPECT_FALSE(mManager->CanAutoDestroySrcObject(a, b, false));
    EXPECT_TRUE(mManager->CanAutoDestroySrcObject(a, b, true));
    EXPECT_FALSE(mManager->CanAutoDestroySrcObject(nullptr, b, true));
    EXPECT_FALSE(mManager->CanAutoDestroySrcObject(a, nullptr, true));

    RecordingObject* container = NewRecording("container");
    RecordingObject* kept = NewRecording("kept", container);
    RecordingObject* taken = NewRecording("taken", container);
    (void)kept;
    (void)taken;
    int count = mManager->GetObjectCount();
    container->Destroy(true);
    EXPECT_EQ(mManager->GetObjectCount(), count - 3);
}

TEST_F(ZozManagerTest, ClearKeepsSystemObjectsInTheirOrder)
{
    std::vector<ZozObject*> systemBefore;
    for (ZozObject* object : Registered())
        systemBefore.push_back(object);
    RecordingObject* x = NewRecording("x");
    RecordingObject* s1 = NewRecording("s1");
    RecordingObject* y = NewRecording("y", x);
    RecordingObject* s2 = NewRecording("s2");
    (void)y;
    s1->SetObjectFlags(ZozObject::eSystem, true);
    s2->SetObjectFlags(ZozObject::eSystem, true);
    int documents = mManager->GetDocumentCount();

    mManager->Clear();
    std::vector<ZozObject*> after = Registered();
    // Kept objects are gathered from the back, so they come back in reverse registry order.
    std::vector<ZozObject*> expected;
    std::vector<ZozObject*> kept = systemBefore;
    kept.push_back(s1);
    kept.push_back(s2);
    std::vector<ZozObject*> systemKept;
    for (ZozObject* object : kept)
        if (object->GetObjectFlags(ZozObject::eSystem))
            systemKept.push_back(object);
    expected.assign(systemKept.rbegin(), systemKept.rend());
    EXPECT_EQ(after, expected);
    // Libraries are system documents.
    EXPECT_EQ(mManager->GetDocumentCount(), documents);
}

TEST_F(ZozManagerTest, PrefixName)
{
    struct Case
    {
        const char* prefix;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Geometry::", "Model::Arm", "Geometry::Arm"},
        {"", "Model::Arm", "Arm"},
        {nullptr, "Model::Arm", "Arm"},
        {"Geometry::", "Model::", ""},
        {"Geometry::", "Arm", "Geometry::Arm"},
        {"P::", "a::b::c", "P::b::c"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ZozManager::PrefixName(c.prefix, c.name), c.expected)
            << (c.prefix ? c.prefix : "(null)") << " + " << c.name;
}

TEST_F(ZozManagerTest, SetMessageEmitterMovesTheListeners)
{
    CountingListener first, second;
    mManager->GetMessageEmitter().AddListener(&first);
    mManager->GetMessageEmitter().AddListener(&second);
    ZozMessageEmitter* replacement = ZozNew<ZozMessageEmitter>();
    EXPECT_TRUE(mManager->SetMessageEmitter(replacement));
    EXPECT_EQ(&mManager->GetMessageEmitter(), replacement);
    ASSERT_EQ(replacement->GetListenerCount(), 2);
    EXPECT_EQ(replacement->GetListener(0), &first);
    EXPECT_TRUE(mManager->SetMessageEmitter(replacement)); // the current one: nothing happens

    EXPECT_TRUE(mManager->SetMessageEmitter(nullptr)); // a default emitter takes over the listeners
    EXPECT_EQ(mManager->GetMessageEmitter().GetListenerCount(), 2);
    mManager->GetMessageEmitter().LogMessage(ZozMessage::Create("ZozLogMsg:Info"));
    EXPECT_EQ(first.mCount, 1);
    EXPECT_EQ(second.mCount, 1);
}

TEST_F(ZozManagerTest, LocalesAndLocalization)
{
    EXPECT_FALSE(mManager->SetLocale("fr-FR"));
    EXPECT_STREQ(mManager->Localize("greeting", "hello"), "hello");
    EXPECT_STREQ(mManager->Localize("greeting"), "greeting");

    ZozLocalizationManager localizations;
    mManager->AddLocalization(&localizations);
    ZozLocalization* current = localizations.GetCurrentLocalization();
    if (current) {
        current->AddLocalizedMessage("greeting", "hello", "bonjour");
        EXPECT_STREQ(mManager->Localize("greeting", "hello"), "bonjour");
    }
    mManager->RemoveLocalization(&localizations);
    EXPECT_STREQ(mManager->Localize("greeting", "hello"), "hello");
    EXPECT_FALSE(mManager->SetLocale("fr-FR"));
}

TEST_F(ZozManagerTest, DataTypesByName)
{
    struct Case
    {
        const char* name;
        const ZozDataType* expected;
    };
    const Case cases[] = {
        {"KTime", &ZozTimeDT},       {"Bool", &ZozBoolDT},           {"bool", &ZozBoolDT},
        {"Matrix", &ZozDouble4x4DT}, {"matrix4x4", &ZozDouble4x4DT}, {"no such type", &ZozUndefinedDT},
        {nullptr, &ZozUndefinedDT},
    };
    // Twice: the second answer is the remembered one.
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases)
            EXPECT_TRUE(mManager->GetDataTypeFromName(c.name) == *c.expected) << (c.name ? c.name : "(null)");
    }
}

// A name asked before its type is registered, in any case, or too long to be remembered, answers the type
// once it is.
TEST_F(ZozManagerTest, DataTypeAnswersFollowRegistration)
{
    const char* kLong = "TestCustomTypeWithANameOfMoreThanThirtyTwoCharacters";
    for (const char* name : {"TestLaterType", "testlatertype", kLong})
        EXPECT_FALSE(mManager->GetDataTypeFromName(name).Valid()) << name;
    ZozDataType later = mManager->CreateDataType("TestLaterType", eZozInt);
    ZozDataType longer = mManager->CreateDataType(kLong, eZozDouble);
    ASSERT_TRUE(later.Valid() && longer.Valid());
    for (const char* name : {"TestLaterType", "testlatertype", "TESTLATERTYPE"})
        EXPECT_TRUE(mManager->GetDataTypeFromName(name) == later) << name;
    EXPECT_TRUE(mManager->GetDataTypeFromName(kLong) == longer);
}

TEST_F(ZozManagerTest, CreatingAKnownDataTypeAnswersTheRegisteredOne)
{
    int count = mManager->GetDataTypeCount();
    ZozDataType created = mManager->CreateDataType("TestCustomType", eZozDouble3);
    ASSERT_TRUE(created.Valid());
    EXPECT_EQ(mManager->GetDataTypeCount(), count + 1);
    EXPECT_TRUE(mManager->GetDataType(count) == created);
    EXPECT_TRUE(mManager->GetDataTypeFromName("testcustomtype") == created);

    // The same name in any case, or an IO name: the known type, and no unregistered record left behind.
    EXPECT_TRUE(mManager->CreateDataType("TESTCUSTOMTYPE", eZozInt) == created);
    EXPECT_TRUE(mManager->CreateDataType("bool", eZozInt) == ZozBoolDT);
    EXPECT_EQ(mManager->GetDataTypeCount(), count + 1);
    EXPECT_FALSE(mManager->CreateDataType(nullptr, eZozInt).Valid());
}

TEST_F(ZozManagerTest, NewManagerHasItsThreeLibrariesFirst)
{
    ASSERT_GE(mManager->GetDocumentCount(), 3);
    const char* names[] = {"Zoz Libraries", "Zoz System Libraries", "Zoz User   Libraries"};
    for (int i = 0; i < 3; ++i) {
        ZozObject* library = ZozObjectOf(mManager->GetDocument(i));
        EXPECT_STREQ(library->GetName(), names[i]);
        EXPECT_EQ(library->GetClassId(), mManager->FindClass("Tolvane"));
        EXPECT_TRUE(library->GetObjectFlags(ZozObject::eSystem));
    }
    ZozObject* root = ZozObjectOf(mManager->GetRootLibrary());
    EXPECT_EQ(root, ZozObjectOf(mManager->GetDocument(0)));
    EXPECT_EQ(ZozObjectOf(mManager->GetSystemLibraries()), ZozObjectOf(mManager->GetDocument(1)));
    EXPECT_EQ(ZozObjectOf(mManager->GetUserLibraries()), ZozObjectOf(mManager->GetDocument(2)));
    EXPECT_EQ(root->mRootProperty.GetSrcObjectCount(), 2);
    EXPECT_EQ(ZozObjectOf(ZozObjectOf(mManager->GetUserLibraries())->GetParentLibrary()), root);
    EXPECT_EQ(root->GetParentLibrary(), nullptr);
    EXPECT_EQ(ZozObjectOf(ZozObjectOf(mManager->GetSystemLibraries())->GetDocument()), root);
}

TEST_F(ZozManagerTest, DocumentsRegisterApartFromObjects)
{
    int documents = mManager->GetDocumentCount();
    int objects = mManager->GetObjectCount();
    ZozObject* scene = NewOfClass(*mManager, "ZozScene", "scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(mManager->GetDocumentCount(), documents + 1);
    // Only the objects the scene makes for itself join the objects: its members, and the seven producer cameras
    // on nodes of their own outside the scene graph.
    EXPECT_EQ(mManager->GetObjectCount(), objects + scene->mRootProperty.GetSrcObjectCount() + 14);
    EXPECT_EQ(ZozObjectOf(mManager->GetDocument(documents)), scene);
    scene->Destroy();
    EXPECT_EQ(mManager->GetDocumentCount(), documents);
}

TEST_F(ZozManagerTest, DefaultEvaluatorIsMadeOnceAndSystemOwned)
{
    ZozObject* evaluator = ZozObjectOf(mManager->GetDefaultAnimationEvaluator());
    ASSERT_NE(evaluator, nullptr);
    EXPECT_STREQ(evaluator->GetName(), "ZudAviDefaultEvaluator");
    EXPECT_EQ(evaluator->GetClassId(), mManager->FindClass("ZozAnimEvalClassic"));
    EXPECT_TRUE(evaluator->GetObjectFlags(ZozObject::eSystem));
    EXPECT_EQ(ZozObjectOf(mManager->GetDefaultAnimationEvaluator()), evaluator);

    // Destroyed by hand, it is forgotten and made anew.
    evaluator->Destroy();
    ZozObject* again = ZozObjectOf(mManager->GetDefaultAnimationEvaluator());
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->GetName(), "ZudAviDefaultEvaluator");
}

TEST_F(ZozManagerTest, ClearKeepsLibrariesEvaluatorAndReferences)
{
    ZozObject* evaluator = ZozObjectOf(mManager->GetDefaultAnimationEvaluator());
    ZozObject* reference = NewOfClass(*mManager, "ZozSceneReference", "reference");
    ASSERT_NE(reference, nullptr);
    EXPECT_TRUE(mManager->AddReference(ZozObjectAs<ZozSceneReference>(reference)));
    EXPECT_TRUE(reference->GetObjectFlags(ZozObject::eSystem));
    EXPECT_EQ(mManager->GetReferenceCount(), 1);
    ZozObject* scene = NewOfClass(*mManager, "ZozScene", "scene");
    ZozObject* node = NewOfClass(*mManager, "ZozNode", "node", scene);
    RecordingObject* loose = NewRecording("loose");
    (void)node;
    (void)loose;

    mManager->Clear();
    EXPECT_EQ(mManager->GetDocumentCount(), 3);
    EXPECT_EQ(mManager->GetObjectCount(), 2);
    EXPECT_EQ(mManager->GetObject(0), reference); // kept objects come back in reverse order
    EXPECT_EQ(mManager->GetObject(1), evaluator);
    EXPECT_EQ(ZozObjectOf(mManager->GetDefaultAnimationEvaluator()), evaluator);
    EXPECT_NE(mManager->GetRootLibrary(), nullptr);

    EXPECT_TRUE(mManager->ClearReference(ZozObjectAs<ZozSceneReference>(reference)));
    EXPECT_FALSE(reference->GetObjectFlags(ZozObject::eSystem));
    EXPECT_TRUE(mManager->RemoveReference(ZozObjectAs<ZozSceneReference>(reference)));
    EXPECT_FALSE(mManager->RemoveReference(ZozObjectAs<ZozSceneReference>(reference)));
    EXPECT_EQ(mManager->GetReferenceCount(), 0);
}

TEST_F(ZozManagerTest, AutoDestroyRules)
{
    ZozObject* node = NewOfClass(*mManager, "ZozNode", "node");
    ZozObject* otherNode = NewOfClass(*mManager, "ZozNode", "other");
    ZozObject* attribute = NewOfClass(*mManager, "ZozNull", "attribute");
    ZozObject* constraint = NewOfClass(*mManager, "ZozConstraintAim", "aim");
    ZozObject* skin = NewOfClass(*mManager, "ZozSkin", "skin");
    ZozObject* cluster = NewOfClass(*mManager, "ZozCluster", "cluster");
    ZozObject* mesh = NewOfClass(*mManager, "ZozMesh", "mesh");
    ZozObject* scene = NewOfClass(*mManager, "ZozScene", "scene");
    ZozObject* weightedMap = NewOfClass(*mManager, "ZozGeometryWeightedMap", "map");
    RecordingObject* plain = NewRecording("plain");
    for (ZozObject* object : {node, otherNode, attribute, constraint, skin, cluster, mesh, scene, weightedMap})
        ASSERT_NE(object, nullptr);

    struct Case
    {
        ZozObject* object;
        ZozObject* source;
        bool expected;
    };
    node->mRootProperty.ConnectSrcObject(attribute);
    const Case cases[] = {
        {scene, plain, true},   {node, attribute, true},   {node, constraint, true}, {node, skin, true},
        {mesh, skin, true},     {mesh, weightedMap, true}, {skin, cluster, true},    {node, plain, false},
        {mesh, cluster, false}, {plain, node, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mManager->CanAutoDestroySrcObject(c.object, c.source, false), c.expected)
            << c.object->GetName() << " <- " << c.source->GetName();

    // An attribute that two nodes share survives either of them.
    otherNode->mRootProperty.ConnectSrcObject(attribute);
    EXPECT_FALSE(mManager->CanAutoDestroySrcObject(node, attribute, false));
    int count = mManager->GetObjectCount();
    node->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), count - 1);
    EXPECT_EQ(attribute->mRootProperty.GetDstObjectCount(), 1);
    // Now used by one node only: it goes with it.
    otherNode->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), count - 3);
}

// A teardown reads what the rule asks of the object once for its whole walk: the two steps answer as the rule
// asked in one, for every pair of classes it treats apart, plug-ins included, shared attributes or not.
TEST_F(ZozManagerTest, AutoDestroyInTwoStepsAnswersAsTheRule)
{
    const char* classes[] = {"ZozNode",
                             "ZozNull",
                             "ZozSkeleton",
                             "ZozConstraintAim",
                             "ZozSkin",
                             "ZozCluster",
                             "ZozMesh",
                             "ZozNurbs",
                             "ZozScene",
                             "ZozDocument",
                             "ZozPose",
                             "ZozAnimCurveNode",
                             "ZozGeometryWeightedMap",
                             "ZozVertexCacheDeformer"};
    std::vector<ZozObject*> objects;
    ASSERT_NO_FATAL_FAILURE(MakeOneOfEach(classes, objects));
    auto is = [](const ZozObject* object, ZozManager::EKnownClass which) {
        return object->GetClassId().Is(ZozManager::GetKnownClassId(which));
    };
    // The rule as one question.
    auto rule = [&](ZozObject* object, ZozObject* source, bool recursive) {
        if (is(object, ZozManager::eSceneClass))
            return true;
        if (is(object, ZozManager::eNodeClass)) {
            if (is(source, ZozManager::eNodeAttributeClass))
                return source->mRootProperty.GetDstObjectCount(
                           ZozCriteria::ObjectType(ZozManager::GetKnownClassId(ZozManager::eNodeClass))) < 2;
            if (is(source, ZozManager::eConstraintClass) || is(source, ZozManager::eDeformerClass))
                return true;
        }
        if (is(object, ZozManager::eGeometryClass) &&
            (is(source, ZozManager::eDeformerClass) || is(source, ZozManager::eGeometryWeightedMapClass)))
            return true;
        if (is(object, ZozManager::eSkinClass) && is(source, ZozManager::eClusterClass))
            return true;
        return recursive;
    };
    ZozObject* attribute = objects[1];
    ZozObject* otherNode = NewOfClass(*mManager, "ZozNode", "other");
    ASSERT_NE(otherNode, nullptr);
    int taken = 0;
    for (bool shared : {false, true}) {
        if (shared) {
            objects[0]->mRootProperty.ConnectSrcObject(attribute);
            otherNode->mRootProperty.ConnectSrcObject(attribute);
        }
        for (bool recursive : {false, true})
            for (ZozObject* object : objects) {
                const uint32_t taker = mManager->AutoDestroyClassesOf(object);
                for (ZozObject* source : objects) {
                    const bool expected = rule(object, source, recursive);
                    taken += expected && !recursive ? 1 : 0;
                    EXPECT_EQ(mManager->CanAutoDestroySrcObjectOf(taker, source, recursive), expected)
                        << object->GetName() << " <- " << source->GetName() << (recursive ? " recursive" : "")
                        << (shared ? " shared" : "");
                    EXPECT_EQ(mManager->CanAutoDestroySrcObject(object, source, recursive), expected);
                }
            }
    }
    // Each kind of taking is met: scenes take all, and the node, geometry and skin rules each take some.
    EXPECT_GT(taken, 2 * int(objects.size()));
}

// A teardown looks for sources to take along only where the manager may take one: for every other object no
// source of any class could go, runtime classes and plug-ins included, recursive or not.
TEST_F(ZozManagerTest, TeardownSkipsItsSourceWalkOnlyWhereNoSourceCouldGo)
{
    const char* classes[] = {"ZozNode",
                             "ZozNull",
                             "ZozSkeleton",
                             "ZozConstraintAim",
                             "ZozSkin",
                             "ZozCluster",
                             "ZozMesh",
                             "ZozScene",
                             "ZozAnimCurveNode",
                             "ZozAnimCurve",
                             "ZozAnimLayer",
                             "ZozPose",
                             "ZozGeometryWeightedMap",
                             "ZozVertexCacheDeformer",
                             "ZozDocument",
                             "ZozCollection"};
    std::vector<ZozObject*> objects;
    ASSERT_NO_FATAL_FAILURE(MakeOneOfEach(classes, objects));

    int skipping = 0;
    for (bool recursive : {false, true})
        for (ZozObject* object : objects) {
            if (mManager->MayAutoDestroySrcObjects(object, recursive))
                continue;
            ++skipping;
            for (ZozObject* source : objects)
                EXPECT_FALSE(mManager->CanAutoDestroySrcObject(object, source, recursive))
                    << object->GetName() << " <- " << source->GetName() << (recursive ? " recursive" : "");
        }
    // The walk is skipped for most classes, and never when recursive.
    EXPECT_GE(skipping, 10);
    for (ZozObject* object : objects)
        EXPECT_TRUE(mManager->MayAutoDestroySrcObjects(object, true)) << object->GetName();
    EXPECT_FALSE(mManager->MayAutoDestroySrcObjects(nullptr, true));
}

// Whether a teardown may take sources along is answered by one walk up the object's class chain: it answers as
// asking each of the four classes that take sources along in turn, for classes of every depth and kind.
TEST_F(ZozManagerTest, MayAutoDestroyAnswersAsAskingEachTakingClass)
{
    const char* classes[] = {"ZozNode",
                             "ZozNull",
                             "ZozSkeleton",
                             "ZozMesh",
                             "ZozNurbs",
                             "ZozPatch",
                             "ZozSkin",
                             "ZozCluster",
                             "ZozScene",
                             "ZozDocument",
                             "ZozCollection",
                             "ZozAnimCurve",
                             "ZozPose",
                             "ZozConstraintAim",
                             "ZozVertexCacheDeformer",
                             "ZozGeometryWeightedMap"};
    std::vector<ZozObject*> objects;
    ASSERT_NO_FATAL_FAILURE(MakeOneOfEach(classes, objects));

    int taking = 0;
    for (ZozObject* object : objects) {
        bool expected = false;
        for (ZozManager::EKnownClass which :
             {ZozManager::eSceneClass, ZozManager::eNodeClass, ZozManager::eGeometryClass, ZozManager::eSkinClass})
            expected = expected || object->GetClassId().Is(ZozManager::GetKnownClassId(which));
        taking += expected ? 1 : 0;
        EXPECT_EQ(mManager->MayAutoDestroySrcObjects(object, false), expected) << object->GetName();
    }
    // Each of the four is reached, directly or through a parent class.
    EXPECT_GE(taking, 6);
}

// Random graphs of objects of the classes the teardown treats apart, torn down one random object at a time:
// exactly the objects the manager's rule takes along go, and every survivor keeps its connections among the
// others, in their order.
TEST_F(ZozManagerTest, RandomTeardownsLeaveTheSurvivorsConnectionsExact)
{
    const char* classes[] = {"ZozNode",
                             "ZozMesh",
                             "ZozSkin",
                             "ZozCluster",
                             "ZozAnimCurveNode",
                             "ZozAnimLayer",
                             "ZozConstraintAim",
                             "ZozVertexCacheDeformer",
                             nullptr,
                             "plug"};
    std::mt19937 random(84);
    for (int round = 0; round < 12; ++round) {
        std::vector<ZozObject*> objects;
        for (int i = 0; i < 24; ++i) {
            const char* name = classes[random() % (sizeof(classes) / sizeof(classes[0]))];
            ZozObject* object = nullptr;
            if (!name) {
                object = NewRecording("plain");
            } else if (std::string(name) == "plug") {
                ZozClassId plugClass =
                    mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingObject::Allocate);
                object = mManager->CreateNewObjectFromClassId(plugClass, "plug");
                mManager->Internal_OverrideZozClass(RecordingChild::ClassId, RecordingChild::Allocate);
            } else {
                object = NewOfClass(*mManager, name, name);
            }
            ASSERT_NE(object, nullptr);
            objects.push_back(object);
        }
        for (int c = 0; c < 60; ++c)
            objects[random() % objects.size()]->mRootProperty.ConnectSrcObject(objects[random() % objects.size()]);

        auto mine = [&objects](ZozObject* object) {
            return std::find(objects.begin(), objects.end(), object) != objects.end();
        };
        auto sources = [&mine](ZozObject* object) {
            std::vector<ZozObject*> list;
            for (int i = 0, count = object->mRootProperty.GetSrcObjectCount(); i < count; ++i)
                if (ZozObject* source = object->mRootProperty.GetSrcObject(i); mine(source))
                    list.push_back(source);
            return list;
        };
        auto destinations = [&mine](ZozObject* object) {
            std::vector<ZozObject*> list;
            for (int i = 0, count = object->mRootProperty.GetDstObjectCount(); i < count; ++i)
                if (ZozObject* destination = object->mRootProperty.GetDstObject(i); mine(destination))
                    list.push_back(destination);
            return list;
        };
        while (objects.size() > 4) {
            // The objects the rule takes along, found the way the teardown meets them: each object's sources in
            // order, a source that is already going left alone.
            ZozObject* victim = objects[random() % objects.size()];
            std::vector<ZozObject*> going{victim};
            for (size_t g = 0; g < going.size(); ++g)
                for (ZozObject* source : sources(going[g]))
                    if (std::find(going.begin(), going.end(), source) == going.end() &&
                        mManager->CanAutoDestroySrcObject(going[g], source, false))
                        going.push_back(source);
            auto gone = [&going](ZozObject* object) {
                return std::find(going.begin(), going.end(), object) != going.end();
            };
            std::vector<std::pair<std::vector<ZozObject*>, std::vector<ZozObject*>>> expected;
            std::vector<ZozObject*> survivors;
            for (ZozObject* object : objects) {
                if (gone(object))
                    continue;
                std::vector<ZozObject*> src = sources(object);
                std::vector<ZozObject*> dst = destinations(object);
                src.erase(std::remove_if(src.begin(), src.end(), gone), src.end());
                dst.erase(std::remove_if(dst.begin(), dst.end(), gone), dst.end());
                expected.emplace_back(src, dst);
                survivors.push_back(object);
            }
            const int count = mManager->GetObjectCount();
            victim->Destroy();
            ASSERT_EQ(mManager->GetObjectCount(), count - int(going.size())) << "round " << round;
            objects = survivors;
            for (size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(sources(objects[i]), expected[i].first) << objects[i]->GetName();
                EXPECT_EQ(destinations(objects[i]), expected[i].second) << objects[i]->GetName();
            }
        }
        for (ZozObject* object : objects)
            object->Destroy();
    }
}

TEST_F(ZozManagerTest, SceneDestroysEverythingBelowIt)
{
    ZozObject* scene = NewOfClass(*mManager, "ZozScene", "scene");
    RecordingObject* a = NewRecording("a", scene);
    RecordingObject* b = NewRecording("b", a);
    int count = mManager->GetObjectCount();
    // b joined the scene as a member when it was made inside a, so it is a source of the scene as well.
    EXPECT_TRUE(scene->mRootProperty.IsConnectedSrcObject(b));
    // a, b and the scene's own fixed objects, and its producer cameras with their nodes.
    int members = scene->mRootProperty.GetSrcObjectCount();
    scene->Destroy();
    EXPECT_EQ(mManager->GetObjectCount(), count - members - 14);
}

namespace zudavi_test {

// Records its destruction; may take another object along or make a new one as it goes.
class TeardownProbe : public ZozObject
{
    ZOZOBJECT_DECLARE(TeardownProbe, ZozObject)

public:
    static inline std::vector<std::string> sDestroyed;
    ZozObject* mTakeAlong = nullptr;
    const char* mSpawn = nullptr;

    void Destruct(bool recursive) override
    {
        sDestroyed.push_back(GetName());
        if (ZozObject* other = mTakeAlong) {
            mTakeAlong = nullptr;
            other->Destroy();
        }
        if (mSpawn)
            Create(GetZozManager(), mSpawn);
        ParentClass::Destruct(recursive);
    }

protected:
    TeardownProbe(ZozManager& manager, const char* name) : ZozObject(manager, name) {}
};

ZOZOBJECT_IMPLEMENT(TeardownProbe)

} // namespace zudavi_test

namespace {

using zudavi_test::TeardownProbe;

class ManagerTeardownTest : public ZozManagerTest
{
protected:
    void SetUp() override
    {
        ZozManagerTest::SetUp();
        if (!mManager->FindClass("TeardownProbe").IsValid())
            TeardownProbe::ClassId =
                mManager->Internal_RegisterZozClass("TeardownProbe", ZozObject::ClassId, TeardownProbe::Allocate);
        TeardownProbe::sDestroyed.clear();
    }
    TeardownProbe* Probe(const char* name) { return TeardownProbe::Create(mManager, name); }
};

} // namespace

// Oldest first; an object taken along by an earlier one is destroyed once, and one made during the teardown is
// destroyed too. The sanitizers catch a second destruction.
TEST_F(ManagerTeardownTest, ClearDestroysOldestFirstEachObjectOnce)
{
    int kept = mManager->GetObjectCount();
    TeardownProbe* a = Probe("a");
    Probe("b");
    TeardownProbe* c = Probe("c");
    TeardownProbe* d = Probe("d");
    a->mTakeAlong = c;
    d->mSpawn = "e";
    mManager->Clear();
    EXPECT_EQ(TeardownProbe::sDestroyed, (std::vector<std::string>{"a", "c", "b", "d", "e"}));
    EXPECT_EQ(mManager->GetObjectCount(), kept);
}

TEST_F(ManagerTeardownTest, ReleaseDestroysOldestFirstEachObjectOnce)
{
    Probe("a");
    Probe("b");
    Probe("c");
    TeardownProbe* d = Probe("d");
    d->mTakeAlong = Probe("late");
    mManager->Destroy();
    mManager = nullptr;
    EXPECT_EQ(TeardownProbe::sDestroyed, (std::vector<std::string>{"a", "b", "c", "d", "late"}));
}

// Objects destroyed while unregistration is deferred are still listed; Clear must not read or destroy them.
TEST_F(ManagerTeardownTest, ClearInsideADeferralSkipsTheDestroyedObjects)
{
    int kept = mManager->GetObjectCount();
    TeardownProbe* gone = Probe("gone");
    Probe("left");
    mManager->IncreaseDestroyingSceneFlag();
    gone->Destroy();
    mManager->Clear();
    mManager->DecreaseDestroyingSceneFlag();
    EXPECT_EQ(TeardownProbe::sDestroyed, (std::vector<std::string>{"gone", "left"}));
    EXPECT_EQ(mManager->GetObjectCount(), kept);
}

// An object listed with a second manager carries the number that manager gave it, which in the first one may be
// the number of a neighbour's slot: the first manager must still drop the object's own entry and no other.
TEST_F(ZozManagerTest, AnObjectListedWithTwoManagersLeavesEachOnlyItself)
{
    ZozManager* second = ZozManager::Create();
    std::vector<ZozObject*> firstModel, secondModel;
    std::vector<RecordingObject*> own;
    // Interleaved with fillers, so that the numbers the second manager gives land on slots around the shared ones.
    for (int i = 0; i < 12; ++i) {
        own.push_back(NewRecording(("a" + std::to_string(i)).c_str()));
        NewRecording(("f" + std::to_string(i)).c_str());
    }
    firstModel = Registered();
    for (int i = 0; i < second->GetObjectCount(); ++i)
        secondModel.push_back(second->GetObject(i));
    for (RecordingObject* object : own) {
        second->RegisterObject(object);
        secondModel.push_back(object);
    }
    // Walk the shared objects from both ends, so that each search starts beside slots of other objects.
    for (size_t step = 0; step < own.size(); ++step) {
        ZozObject* object = own[step % 2 ? own.size() - 1 - step / 2 : step / 2];
        mManager->UnregisterObject(object);
        firstModel.erase(std::find(firstModel.begin(), firstModel.end(), object));
        ASSERT_EQ(Registered(), firstModel) << "step " << step;
    }
    for (RecordingObject* object : own) {
        second->UnregisterObject(object);
        secondModel.erase(std::find(secondModel.begin(), secondModel.end(), object));
        mManager->RegisterObject(object); // back with the manager that frees it
    }
    std::vector<ZozObject*> secondLeft;
    for (int i = 0; i < second->GetObjectCount(); ++i)
        secondLeft.push_back(second->GetObject(i));
    EXPECT_EQ(secondLeft, secondModel);
    second->Destroy();
}
