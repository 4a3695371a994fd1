// Objects, entries and records in slab blocks against single heap blocks: made either way and destroyed either
// way, in any order, and through failed allocations, they leave no slab behind.

#include <gtest/gtest.h>
#include <new>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "tests/support/slab_switch.h"
#include "zudavi/base/zozslabpool.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;
using zudavi_test::SlabSwitch;

// The first object of a class makes the class template, which stays: made first, its blocks are not counted.
class SlabObjectsTest : public zudavi_test::ManagerTest
{
protected:
    void SetUp() override
    {
        zudavi_test::ManagerTest::SetUp();
        for (ZozClassId classId = mManager->GetNextZozClass(ZozClassId()); classId.IsValid();
             classId = mManager->GetNextZozClass(classId))
            if (ZozObject* object = mManager->CreateNewObjectFromClassId(classId, "template"))
                object->Destroy();
    }
};

// Objects of every class, made with the slabs on and off in turn and destroyed with the switch the other way.
TEST_F(SlabObjectsTest, ObjectsMadeEitherWayGoEitherWay)
{
    const int before = ZozSlabPoolSlabCount();
    std::vector<ZozObject*> made;
    for (ZozClassId classId = mManager->GetNextZozClass(ZozClassId()); classId.IsValid();
         classId = mManager->GetNextZozClass(classId)) {
        for (bool slabs : {true, false}) {
            SlabSwitch use(slabs);
            if (ZozObject* object = mManager->CreateNewObjectFromClassId(classId, "made"))
                made.push_back(object);
        }
    }
    EXPECT_GT(made.size(), 100u);
    {
        SlabSwitch use(false);
        for (size_t i = 0; i < made.size(); i += 2)
            made[i]->Destroy();
    }
    {
        SlabSwitch use(true);
        for (size_t i = 1; i < made.size(); i += 2)
            made[i]->Destroy();
    }
    EXPECT_EQ(ZozSlabPoolSlabCount(), before);
}

// A failed allocation at any step of making objects with slabs leaves no half-made object and no slab behind.
TEST_F(SlabObjectsTest, FailedAllocationsLeaveNoSlab)
{
    SlabSwitch use(true);
    const int before = ZozSlabPoolSlabCount();
    const int objects = mManager->GetObjectCount();
    for (int n = 1;; ++n) {
        std::vector<ZozObject*> made;
        bool fired = false;
        {
            zudavi_test::ScopedFailingAllocator failing(n);
            try {
                for (int i = 0; i < 40; ++i)
                    if (ZozObject* object = NewRecording("r"))
                        made.push_back(object);
            } catch (const std::bad_alloc&) {
            }
            fired = failing.Fired();
            failing.Disarm();
        }
        EXPECT_EQ(mManager->GetObjectCount(), objects + int(made.size())) << "failing allocation " << n;
        for (ZozObject* object : made)
            object->Destroy();
        EXPECT_EQ(ZozSlabPoolSlabCount(), before) << "failing allocation " << n;
        EXPECT_EQ(mManager->GetObjectCount(), objects) << "failing allocation " << n;
        if (!fired)
            break;
    }
}
