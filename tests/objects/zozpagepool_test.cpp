// Object pages from the page pool against pages of their own heap block.

#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "tests/support/alloc_hooks.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozpagepool.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;

namespace {

class PoolSwitch
{
public:
    explicit PoolSwitch(bool enabled) : mWas(ZozPagePoolEnabled()) { ZozPagePoolSetEnabled(enabled); }
    ~PoolSwitch() { ZozPagePoolSetEnabled(mWas); }
    PoolSwitch(const PoolSwitch&) = delete;
    PoolSwitch& operator=(const PoolSwitch&) = delete;

private:
    bool mWas;
};

ZozObject* MakeObject(ZozManager& manager, const ZozClassId& classId, bool pooled)
{
    PoolSwitch use(pooled);
    return manager.CreateNewObjectFromClassId(classId, "made");
}

// Every property of the object in walk order, with what a reader of it sees.
struct Seen
{
    std::string mName;
    int mType;
    int mFlags;
    bool mHasMin;
    bool mHasMax;
    double mMin;
    double mMax;
    ZozProperty mProperty;
};

std::vector<Seen> Describe(ZozObject& object)
{
    std::vector<Seen> seen;
    const ZozPropertyHandle& root = object.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle at = root.GetFirstDescendent(); at.Valid(); at = root.GetNextDescendent(at)) {
        ZozProperty property(at);
        seen.push_back({property.GetName().Buffer(), int(property.GetPropertyDataType().GetType()),
                        int(property.GetFlags()), property.HasMinLimit(), property.HasMaxLimit(),
                        property.GetMinLimit(), property.GetMaxLimit(), property});
    }
    return seen;
}

} // namespace

class PagePoolTest : public zudavi_test::ManagerTest
{
};

// Objects of every class come out the same from both kinds of page: the same properties in the same order, with
// the same types, flags, limits and values.
TEST_F(PagePoolTest, ObjectsOfEveryClassMatchThePlainPages)
{
    int compared = 0;
    for (ZozClassId classId = mManager->GetNextZozClass(ZozClassId()); classId.IsValid();
         classId = mManager->GetNextZozClass(classId)) {
        ZozObject* plain = MakeObject(*mManager, classId, false);
        ZozObject* pooled = MakeObject(*mManager, classId, true);
        // Values that never compare equal (references) compare so between two plain objects too.
        ZozObject* plainToo = MakeObject(*mManager, classId, false);
        ASSERT_EQ(plain == nullptr, pooled == nullptr) << classId.GetName();
        ASSERT_EQ(plain == nullptr, plainToo == nullptr) << classId.GetName();
        if (!plain)
            continue;
        const ZozPropertyPage* plainPage = plain->mRootProperty.GetPropertyHandle().GetPage();
        const ZozPropertyPage* pooledPage = pooled->mRootProperty.GetPropertyHandle().GetPage();
        ASSERT_NE(plainPage, nullptr) << classId.GetName();
        EXPECT_FALSE(plainPage->IsInPagePool()) << classId.GetName();
        // A page stands alone only for a class without a template; every other object's page is pooled.
        EXPECT_EQ(pooledPage->IsInPagePool(), pooledPage->GetInstanceOf() != nullptr) << classId.GetName();
        const std::vector<Seen> a = Describe(*plain);
        const std::vector<Seen> b = Describe(*pooled);
        const std::vector<Seen> c = Describe(*plainToo);
        ASSERT_EQ(a.size(), b.size()) << classId.GetName();
        ASSERT_EQ(a.size(), c.size()) << classId.GetName();
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].mName, b[i].mName) << classId.GetName() << " #" << i;
            EXPECT_EQ(a[i].mType, b[i].mType) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mFlags, b[i].mFlags) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mHasMin, b[i].mHasMin) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mHasMax, b[i].mHasMax) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mMin, b[i].mMin) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mMax, b[i].mMax) << classId.GetName() << " " << a[i].mName;
            EXPECT_EQ(a[i].mProperty.CompareValue(b[i].mProperty), a[i].mProperty.CompareValue(c[i].mProperty))
                << classId.GetName() << " " << a[i].mName;
        }
        ++compared;
        plainToo->Destroy();
        pooled->Destroy();
        plain->Destroy();
    }
    EXPECT_GT(compared, 50);
}

// Pages go back in any order, across blocks: a freed slot is taken again before a new block, and each block
// goes back to the heap with its last page.
TEST_F(PagePoolTest, BlocksGoWithTheirLastPage)
{
    PoolSwitch use(true);
    const int before = ZozPagePoolBlockCount();
    std::vector<ZozObject*> made;
    for (int i = 0; i < 100; ++i)
        made.push_back(NewRecording("r"));
    const int during = ZozPagePoolBlockCount();
    EXPECT_GE(during, before + 3);
    EXPECT_LE(during, before + 4);
    // Every other one from the front, then the rest from the back.
    for (size_t i = 0; i < made.size(); i += 2) {
        made[i]->Destroy();
        made[i] = nullptr;
    }
    EXPECT_EQ(ZozPagePoolBlockCount(), during);
    for (int i = 0; i < 50; ++i)
        made.push_back(NewRecording("again"));
    EXPECT_EQ(ZozPagePoolBlockCount(), during);
    for (size_t i = made.size(); i-- > 0;)
        if (made[i])
            made[i]->Destroy();
    EXPECT_EQ(ZozPagePoolBlockCount(), before);
}

// A failed allocation at any step of making pages leaves no half-made object and no block behind.
TEST_F(PagePoolTest, FailedAllocationsLeaveNothingBehind)
{
    PoolSwitch use(true);
    const int before = ZozPagePoolBlockCount();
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
        EXPECT_EQ(ZozPagePoolBlockCount(), before) << "failing allocation " << n;
        EXPECT_EQ(mManager->GetObjectCount(), objects) << "failing allocation " << n;
        if (!fired)
            break;
    }
}
