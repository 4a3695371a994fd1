// Several managers in one process, one after another and overlapping: each generation of registrations (from a
// first manager to the last one's destruction) must work like the first, and handles kept from an earlier
// generation must not reach freed memory.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/objects/manager_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozbuiltinclasses.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpropertypage.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;
using zudavi_test::RecordingChild;
using zudavi_test::RecordingObject;

namespace {

class ManagerGenerationTest : public ::testing::Test
{
protected:
    ZozManager* NewManager()
    {
        ZozManager* manager = ZozManager::Create();
        zudavi_test::RegisterTestClasses(*manager);
        return manager;
    }

    // What every manager must do alike: objects with class templates and built-in data types, connections found
    // by class, data types found by name.
    void Exercise(ZozManager& manager, const ZozCriteria& heldCriteria)
    {
        SCOPED_TRACE(::testing::Message() << "manager " << &manager);
        ASSERT_TRUE(ZozObject::ClassId.IsValid());
        ASSERT_TRUE(ZozDoubleDT.Valid());
        EXPECT_STREQ(ZozDoubleDT.GetName(), "Number");
        EXPECT_TRUE(manager.GetDataTypeFromName("number") == ZozDoubleDT);

        RecordingObject* parent = RecordingObject::Create(&manager, "parent");
        ASSERT_NE(parent, nullptr);
        RecordingChild* child = RecordingChild::Create(parent, "child");
        RecordingObject* other = RecordingObject::Create(parent, "other");
        EXPECT_EQ(parent->Weight.Get(), 1.0);
        child->Weight.Set(2.0);
        EXPECT_EQ(child->Weight.Get(), 2.0);
        EXPECT_EQ(parent->mRootProperty.GetSrcObjectCount(), 2);
        EXPECT_EQ(parent->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(RecordingChild::ClassId)), 1);
        // Criteria and class ids kept in statics since the first generation.
        EXPECT_EQ(parent->mRootProperty.GetSrcObjectCount(heldCriteria), 1);
        EXPECT_EQ(parent->mRootProperty.GetSrcObject(heldCriteria, 0), child);
        EXPECT_EQ(manager.FindClass("RecordingChild"), RecordingChild::ClassId);
        other->Target.Set(child);
        EXPECT_EQ(other->Target.Get(), child);
        other->Destroy();
        parent->Destroy(true);
    }
};

void ExpectReleased()
{
    EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr);
    // The built-in handles do not keep pointing at the freed records.
    EXPECT_FALSE(ZozDoubleDT.Valid());
    EXPECT_FALSE(ZozStringDT.Valid());
    EXPECT_FALSE(ZozClassRegistry::FindClass("ZozObject").IsValid());
    EXPECT_FALSE(ZozManager::GetKnownClassId(ZozManager::eDocumentClass).IsValid());
}

} // namespace

TEST_F(ManagerGenerationTest, FirstSecondAndThirdManagerOneAfterAnother)
{
    static ZozCriteria sHeld;
    int dataTypes = 0;
    int classes = 0;
    for (int generation = 0; generation < 3; ++generation) {
        SCOPED_TRACE(::testing::Message() << "generation " << generation);
        ZozManager* manager = NewManager();
        EXPECT_EQ(ZozManager::GetDefaultManager(), manager);
        if (generation == 0) {
            sHeld = ZozCriteria::ObjectTypeStrict(RecordingChild::ClassId);
            dataTypes = manager->GetDataTypeCount();
            classes = manager->GetZozClassCount();
        }
        EXPECT_EQ(manager->GetDataTypeCount(), dataTypes);
        EXPECT_EQ(manager->GetZozClassCount(), classes);
        Exercise(*manager, sHeld);
        manager->Destroy();
        ExpectReleased();
        EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr);
    }
    sHeld = ZozCriteria();
}

// Every manager's file-class index, copied from the last one or built anew, finds each built-in class as an index
// filled class by class does; a class given another word within a generation is found under that word by the
// managers made after, and under its own again in the next generation.
TEST_F(ManagerGenerationTest, EveryManagerIndexesTheBuiltInFileClassesAlike)
{
    auto expectPlainIndex = [](const ZozManager& manager, const char* step) {
        SCOPED_TRACE(step);
        ZozClassRegistry plain;
        for (int i = 0; i < ZozGetBuiltInClassCount(); ++i)
            if (*ZozGetBuiltInClass(i).GetZozFileTypeName())
                plain.IndexFileClass(ZozGetBuiltInClass(i));
        ASSERT_GT(plain.GetFileClassCount(), 50);
        for (int i = 0; i < ZozGetBuiltInClassCount(); ++i) {
            const ZozClassId id = ZozGetBuiltInClass(i);
            const char* type = id.GetZozFileTypeName();
            const char* subType = id.GetZozFileSubTypeName();
            EXPECT_TRUE(manager.FindZozFileClass(type, subType) == plain.FindZozFileClass(type, subType))
                << id.GetName();
        }
        EXPECT_FALSE(manager.FindZozFileClass("ModelX", "").IsValid());
    };
    ZozManager* first = ZozManager::Create();
    expectPlainIndex(*first, "first manager");
    ZozManager* second = ZozManager::Create();
    expectPlainIndex(*second, "second manager");
    first->Destroy();
    second->Destroy();
    ExpectReleased();

    ZozManager* next = ZozManager::Create();
    expectPlainIndex(*next, "next generation");
    ZozClassId node = ZozNode::ClassId;
    ASSERT_TRUE(node.SetZozFileTypeName("ModelX"));
    ZozManager* renamed = ZozManager::Create();
    EXPECT_TRUE(renamed->FindZozFileClass("ModelX", "") == node);
    EXPECT_FALSE(renamed->FindZozFileClass("Model", "") == node);
    renamed->Destroy();
    next->Destroy();
    ExpectReleased();

    ZozManager* after = ZozManager::Create();
    EXPECT_STREQ(ZozNode::ClassId.GetZozFileTypeName(), "Model");
    EXPECT_TRUE(after->FindZozFileClass("Model", "") == ZozNode::ClassId);
    expectPlainIndex(*after, "generation after the rename");
    after->Destroy();
}

TEST_F(ManagerGenerationTest, OverlappingManagersShareOneRegistration)
{
    ZozManager* first = NewManager();
    ZozCriteria held = ZozCriteria::ObjectTypeStrict(RecordingChild::ClassId);
    ZozManager* second = NewManager();
    int classes = first->GetZozClassCount();
    EXPECT_EQ(second->GetZozClassCount(), classes);
    first->Destroy();
    // The second still finds every class and works as the first did.
    EXPECT_EQ(second->GetZozClassCount(), classes);
    EXPECT_TRUE(second->FindClass("ZozObject").IsValid());
    EXPECT_EQ(second->FindZozFileClass("Object", ""), ZozObject::ClassId);
    Exercise(*second, held);

    ZozManager* third = NewManager();
    EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr); // made while another lived
    EXPECT_EQ(third->FindZozFileClass("Object", ""), ZozObject::ClassId);
    second->Destroy();
    Exercise(*third, held);
    third->Destroy();
    ExpectReleased();

    ZozManager* fourth = NewManager();
    EXPECT_EQ(ZozManager::GetDefaultManager(), fourth);
    EXPECT_EQ(fourth->GetZozClassCount(), classes);
    Exercise(*fourth, held);
    fourth->Destroy();
}

// A first manager whose start-up runs out of memory at any step (the process-wide set-up, the class and the
// data-type registrations) releases what it had made, so the next manager of the process starts a clean generation.
TEST_F(ManagerGenerationTest, FailedConstructionReleasesWhatItMade)
{
    int failures = 0;
    for (int n = 1;; ++n) {
        zudavi_test::ScopedFailingAllocator failing(n);
        ZozManager* manager = nullptr;
        try {
            manager = ZozManager::Create();
        } catch (const std::bad_alloc&) {
            ++failures;
            failing.Disarm();
            EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr) << "failing allocation " << n;
            EXPECT_FALSE(ZozClassRegistry::FindClass("ZozObject").IsValid()) << "failing allocation " << n;
            EXPECT_FALSE(ZozDoubleDT.Valid()) << "failing allocation " << n;
            continue;
        }
        // Past the last allocation of the start-up: nothing failed.
        failing.Disarm();
        manager->Destroy();
        break;
    }
    EXPECT_GT(failures, 100);

    ZozManager* manager = NewManager();
    ZozCriteria criteria = ZozCriteria::ObjectTypeStrict(RecordingChild::ClassId);
    Exercise(*manager, criteria);
    manager->Destroy();
}

namespace {

// The template page of RecordingObject while an object of the class lives, or null.
ZozPropertyPage* TemplatePage(RecordingObject& object)
{
    return object.GetClassRootProperty().GetPropertyHandle().GetPage();
}

ZozProperty TemplateMember(RecordingObject& object, const char* name)
{
    return ZozProperty(object.GetClassRootProperty().GetPropertyHandle().Find(name, true));
}

// A change of the class template made while one manager lives, and whether its objects see it.
struct TemplateChange
{
    const char* mWhat;
    void (*mChange)(RecordingObject& object);
};

const TemplateChange kTemplateChanges[] = {
    {"a template value", [](RecordingObject& o) { ZozPropertyT<double>(TemplateMember(o, "Weight")).Set(7.0); }},
    {"a template flag",
     [](RecordingObject& o) { TemplateMember(o, "Weight").ModifyFlag(ZozPropertyFlags::eHidden, true); }},
    {"a label through an object", [](RecordingObject& o) { o.Weight.SetLabel("Heft"); }},
    {"a limit through an object", [](RecordingObject& o) { o.Weight.SetMinLimit(-3.0); }},
    {"a user tag through an object", [](RecordingObject& o) { o.Weight.SetUserTag(5); }},
    {"a property added to the template",
     [](RecordingObject& o) { ZozProperty::Create(o.GetClassRootProperty(), ZozDoubleDT, "Extra"); }},
};

} // namespace

// Managers made one after the other: the second sees the class template the first one's objects left, the very
// same page; a template that one manager changed is not what the next one sees, whose objects have the class's
// declared defaults again.
TEST_F(ManagerGenerationTest, ManagersOneAfterAnotherShareTemplatesButNotChangesToThem)
{
    ZozManager* first = NewManager();
    RecordingObject* object = RecordingObject::Create(first, "a");
    ZozPropertyPage* page = TemplatePage(*object);
    ASSERT_NE(page, nullptr);
    const int flatCount = object->GetFlatPropertyCount();
    object->Destroy();
    first->Destroy();
    ExpectReleased();

    ZozManager* second = NewManager();
    object = RecordingObject::Create(second, "b");
    EXPECT_EQ(TemplatePage(*object), page);
    EXPECT_EQ(object->Weight.Get(), 1.0);
    EXPECT_EQ(object->Caption.Get(), ZozString("none"));
    EXPECT_EQ(object->GetFlatPropertyCount(), flatCount);
    object->Destroy();
    second->Destroy();

    for (const TemplateChange& change : kTemplateChanges) {
        SCOPED_TRACE(change.mWhat);
        ZozManager* changing = NewManager();
        RecordingObject* changed = RecordingObject::Create(changing, "c");
        change.mChange(*changed);
        changed->Destroy();
        changing->Destroy();

        ZozManager* next = NewManager();
        RecordingObject* fresh = RecordingObject::Create(next, "d");
        EXPECT_EQ(fresh->Weight.Get(), 1.0);
        EXPECT_FALSE(fresh->Weight.GetFlag(ZozPropertyFlags::eHidden));
        EXPECT_EQ(fresh->Weight.GetLabel(), ZozString(""));
        EXPECT_FALSE(fresh->Weight.HasMinLimit());
        EXPECT_EQ(fresh->Weight.GetUserTag(), 0);
        EXPECT_EQ(fresh->GetFlatPropertyCount(), flatCount);
        // Made afresh, and kept in its turn.
        ZozPropertyPage* rebuilt = TemplatePage(*fresh);
        fresh->Destroy();
        next->Destroy();
        ZozManager* after = NewManager();
        RecordingObject* again = RecordingObject::Create(after, "e");
        EXPECT_EQ(TemplatePage(*again), rebuilt);
        again->Destroy();
        after->Destroy();
    }
}

// A property an object adds after its template draws the id it would draw from a template made afresh: the
// family's ids start again where the template left them.
TEST_F(ManagerGenerationTest, AKeptTemplateGivesTheIdsOfANewOne)
{
    int ids[2] = {};
    for (int& id : ids) {
        ZozManager* manager = NewManager();
        RecordingObject* object = RecordingObject::Create(manager, "a");
        id = ZozProperty::Create(object, ZozDoubleDT, "Own").GetPropertyHandle().GetId();
        object->Destroy();
        manager->Destroy();
    }
    EXPECT_EQ(ids[1], ids[0]);
}

// A first manager that takes back what the last one kept runs out of memory at any step: it releases what it had
// made, and the next manager of the process starts a generation that works like the first.
TEST_F(ManagerGenerationTest, FailedConstructionFromWhatWasKeptReleasesWhatItMade)
{
    int failures = 0;
    for (int n = 1;; ++n) {
        // Something kept to take back: an object's template, the data types and the names.
        ZozManager* keeping = NewManager();
        RecordingObject::Create(keeping, "kept")->Destroy();
        keeping->Destroy();

        zudavi_test::ScopedFailingAllocator failing(n);
        ZozManager* manager = nullptr;
        try {
            manager = ZozManager::Create();
        } catch (const std::bad_alloc&) {
            ++failures;
            failing.Disarm();
            EXPECT_EQ(ZozManager::GetDefaultManager(), nullptr) << "failing allocation " << n;
            EXPECT_FALSE(ZozClassRegistry::FindClass("ZozObject").IsValid()) << "failing allocation " << n;
            EXPECT_FALSE(ZozDoubleDT.Valid()) << "failing allocation " << n;
            ZozManager* next = NewManager();
            ZozCriteria criteria = ZozCriteria::ObjectTypeStrict(RecordingChild::ClassId);
            Exercise(*next, criteria);
            next->Destroy();
            continue;
        }
        failing.Disarm();
        manager->Destroy();
        break;
    }
    EXPECT_GT(failures, 3);
}

namespace {

// What a host may keep in a static: a manager, destroyed at exit.
struct ManagerHeldToExit
{
    ZozManager* mManager = nullptr;
    ~ManagerHeldToExit()
    {
        if (mManager)
            mManager->Destroy();
    }
};

} // namespace

// The engine's statics that the first manager makes are made after the host's holder, so they go before it at
// exit; the manager, destroyed then, must still find its objects' class records, the class set and the binding
// functions it takes out. In a process of its own, where this manager is the first.
TEST(ManagerAtExitTest, AManagerHeldByAStaticGoesCleanlyAtExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static ManagerHeldToExit held;
            held.mManager = ZozManager::Create();
            ZozScene* scene = ZozScene::Create(held.mManager, "Held");
            ZozNode* node = ZozNode::Create(scene, "Node");
            scene->GetRootNode()->AddChild(node);
            node->AddChild(ZozNode::Create(scene, "Child"));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
