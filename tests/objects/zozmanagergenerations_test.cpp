// Several managers in one process, one after another and overlapping: each generation of registrations (from a
// first manager to the last one's destruction) must work like the first, and handles kept from an earlier
// generation must not reach freed memory.

#include <gtest/gtest.h>

#include "tests/objects/manager_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozbuiltinclasses.h"
#include "zudavi/objects/zozclassregistry.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"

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
