/*
 * Tests ZozClassLiveCount, which tells how many objects of a class are alive, and the filtered
 * source queries that can use it to answer at once when there are none. A random walk compares the
 * counts and the filtered queries with plain recounts after each step. The other tests look at the
 * connection point behind a container's root property, to see when a filtered view is created and
 * whether it is kept in step. The last one covers the state in which the counts answer -1.
 */
#include "zudavi/objects/zozclasslivecount.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/objects/manager_fixture.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;
using zudavi_test::RecordingChild;
using zudavi_test::RecordingObject;

namespace {

// Classes of the walk below: a runtime class whose objects are made by another class's allocator.
class ClassLiveCount : public zudavi_test::ManagerTest
{
protected:
    // Looks the class up before registering it, so one that is already known under this name is
    // used again. The plug class derives from RecordingChild but uses RecordingObject's allocator,
    // so its runtime class differs from the class whose code makes the object.
    void SetUp() override
    {
        ManagerTest::SetUp();
        mPlug = mManager->FindClass("LiveCountPlug");
        if (!mPlug.IsValid())
            mPlug = mManager->Internal_RegisterZozClass("LiveCountPlug", RecordingChild::ClassId,
                                                        RecordingObject::Allocate);
        // ZozObject stays at index 0: the random walk creates objects from indexes 1 to 3 only.
        mClasses = {ZozObject::ClassId, RecordingObject::ClassId, RecordingChild::ClassId, mPlug};
    }

    // Sources of a root that are objects of the class, found without any filter.
    static int PlainSourceCount(const ZozProperty& root, const ZozClassId& classId)
    {
        // The reference answer for filtered queries: it visits the unfiltered list and tests each
        // object, so it does not depend on live counts or views.
        int count = 0;
        for (int i = 0; i < root.GetSrcObjectCount(); ++i)
            count += root.GetSrcObject(i)->IsRuntime(classId) ? 1 : 0;
        return count;
    }

    // Reaches the connection point that holds the root's connections, so that tests can count and
    // find its filtered views.
    static ZozConnectionPoint* PointOf(const ZozProperty& root)
    {
        const ZozPropertyHandle& handle = root.GetPropertyHandle();
        return handle.GetPage()->GetOwnPoint(handle.GetId(), nullptr);
    }

    ZozClassId mPlug;
    std::vector<ZozClassId> mClasses;
};

TEST_F(ClassLiveCount, FollowsRandomMakesClonesAndDestroysLikeAPlainCount)
{
    std::vector<int> baseline;
    // Objects made outside this test may be alive already, so counts are compared as differences
    // from here. A baseline of -1 would make those differences meaningless, hence the assertion.
    for (const ZozClassId& classId : mClasses) {
        baseline.push_back(ZozClassLiveCount(classId));
        ASSERT_GE(baseline.back(), 0) << classId.GetName();
    }
    RecordingObject* container = NewRecording("container");
    std::vector<ZozObject*> live = {container};
    // A fixed seed gives the same sequence on each run, so a failure reported at some step can be
    // reproduced.
    std::mt19937 random(84);
    for (int step = 0; step < 400; ++step) {
        // Of the five values, 0 and 1 create, 2 clones, and 3 and 4 destroy. With just the
        // container left, the walk creates whatever the value is, which also keeps the modulo by
        // live.size() - 1 from dividing by zero.
        const int action = int(random() % 5);
        if (action <= 1 || live.size() < 2) {
            const ZozClassId& classId = mClasses[1 + random() % 3];
            // About half of the objects are put in the container, so the number alive and the
            // number of its sources differ.
            ZozObject* object = mManager->CreateNewObjectFromClassId(classId, "o", random() % 2 ? container : nullptr);
            ASSERT_NE(object, nullptr);
            live.push_back(object);
        } else if (action == 2) {
            ZozObject* clone = live[1 + random() % (live.size() - 1)]->Clone(ZozObject::eReferenceClone);
            ASSERT_NE(clone, nullptr);
            live.push_back(clone);
        } else {
            // Picks from index 1 up, which spares the container at index 0; its sources are read
            // after each step. With two objects alive the result is 1 + 0, the last valid index.
            const size_t at = 1 + random() % (live.size() - 1);
            live[at]->Destroy();
            live.erase(live.begin() + long(at));
        }
        for (size_t c = 0; c < mClasses.size(); ++c) {
            int expected = 0;
            for (const ZozObject* object : live)
                expected += object->IsRuntime(mClasses[c]) ? 1 : 0;
            ASSERT_EQ(ZozClassLiveCount(mClasses[c]) - baseline[c], expected)
                << mClasses[c].GetName() << " at step " << step;
            const ZozCriteria criteria = ZozCriteria::ObjectType(mClasses[c]);
            // Runs after each change, so a view left stale by a create, clone or destroy shows at
            // the step that caused it.
            ASSERT_EQ(container->mRootProperty.GetSrcObjectCount(criteria),
                      PlainSourceCount(container->mRootProperty, mClasses[c]))
                << mClasses[c].GetName() << " at step " << step;
        }
    }
    for (ZozObject* object : live)
        object->Destroy();
    for (size_t c = 0; c < mClasses.size(); ++c)
        EXPECT_EQ(ZozClassLiveCount(mClasses[c]), baseline[c]) << mClasses[c].GetName();
}

TEST_F(ClassLiveCount, AClassWithoutObjectsAnswersEmptyWithoutAView)
{
    RecordingObject* container = NewRecording("container");
    // Makes the source list twice sShortList long, so the queries below do not run on a short
    // list.
    for (int i = 0; i < 2 * ZozConnectionPoint::sShortList; ++i)
        NewRecording("member", container);
    // A precondition: the rest of the test holds only while no plug is alive anywhere.
    ASSERT_EQ(ZozClassLiveCount(mPlug), 0);
    ZozConnectionPoint* point = PointOf(container->mRootProperty);
    const int views = point->GetSubConnectionCount();
    const ZozCriteria plugs = ZozCriteria::ObjectType(mPlug);
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), 0);
    EXPECT_EQ(container->mRootProperty.GetSrcObject(plugs, 0), nullptr);
    EXPECT_EQ(container->mRootProperty.FindSrcObject(plugs, "member"), nullptr);
    EXPECT_EQ(container->mRootProperty.GetDstObjectCount(ZozCriteria::ObjectTypeStrict(mPlug)), 0);
    // Five queries by count, index, name and strict type ran in between, and none of them may have
    // added a view.
    EXPECT_EQ(point->GetSubConnectionCount(), views);

    // Once one lives, the answer reads the list again, in its order.
    ZozObject* first = mManager->CreateNewObjectFromClassId(mPlug, "plug", container);
    // Placed between the two plugs, so the filtered indexes 0 and 1 have to skip a source that
    // does not match.
    NewRecording("member", container);
    ZozObject* second = mManager->CreateNewObjectFromClassId(mPlug, "plug2", container);
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), 2);
    EXPECT_EQ(container->mRootProperty.GetSrcObject(plugs, 0), first);
    EXPECT_EQ(container->mRootProperty.GetSrcObject(plugs, 1), second);
    EXPECT_EQ(container->mRootProperty.FindSrcObject(plugs, "plug2"), second);
    first->Destroy();
    second->Destroy();
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), 0);
}

TEST_F(ClassLiveCount, AViewMadeBeforeKeepsAnswering)
{
    RecordingObject* container = NewRecording("container");
    std::vector<ZozObject*> children;
    // Alternates members and plugs, so the view has to pick every second source out of a long
    // list.
    for (int i = 0; i < 2 * ZozConnectionPoint::sShortList; ++i) {
        NewRecording("member", container);
        children.push_back(mManager->CreateNewObjectFromClassId(mPlug, "plug", container));
    }
    const ZozCriteria plugs = ZozCriteria::ObjectType(mPlug);
    // The view is searched with the filter of this combined criteria, ZozObject and plug, although
    // the query below passes plugs alone. The ASSERT_NE after it confirms that the query's view is
    // found this way.
    const ZozCriteria objectPlugs = ZozCriteria::ObjectType(ZozObject::ClassId) && plugs;
    ZozConnectionPointFilter* filter = objectPlugs.GetQuery()->GetFilter();
    ZozConnectionPoint* point = PointOf(container->mRootProperty);
    ASSERT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), int(children.size()));
    ZozConnectionPoint* view = point->SubConnectFind(filter);
    ASSERT_NE(view, nullptr);

    // Every plug goes, so the class has none, and new ones come: the view kept in step answers throughout.
    for (ZozObject* child : children)
        child->Destroy();
    ASSERT_EQ(ZozClassLiveCount(mPlug), 0);
    // The same pointer means the view was neither dropped nor rebuilt when its last plug went; it
    // is merely empty.
    EXPECT_EQ(point->SubConnectFind(filter), view);
    EXPECT_EQ(view->GetSrcCount(), 0);
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), 0);
    ZozObject* back = mManager->CreateNewObjectFromClassId(mPlug, "back", container);
    EXPECT_EQ(point->SubConnectFind(filter), view);
    // The new plug reached the existing view by itself: this is read before another filtered query
    // runs.
    EXPECT_EQ(view->GetSrcCount(), 1);
    EXPECT_EQ(container->mRootProperty.GetSrcObject(plugs, 0), back);
    EXPECT_EQ(container->mRootProperty.GetSrcObjectCount(plugs), PlainSourceCount(container->mRootProperty, mPlug));
}

// While some page names such an owner, the answer is -1, meaning unknown, rather than a number
// that could be too low.
TEST_F(ClassLiveCount, IsNotTrustedWhileAPageNamesAForeignOwner)
{
    ASSERT_GE(ZozClassLiveCount(RecordingObject::ClassId), 0);
    // A page can name an owner that no construction counted; its class would be unknown to the counts.
    int marker = 0;
    // Only the address of marker matters; it stands for an owner that was never counted. The state
    // is left in two ways below, by setting the pointer back to null and by destroying the page
    // while it is still set.
    ZozPropertyHandle page = ZozPropertyHandle::Create();
    page.SetPageDataPtr(&marker);
    EXPECT_EQ(ZozClassLiveCount(RecordingObject::ClassId), -1);
    page.SetPageDataPtr(nullptr);
    EXPECT_GE(ZozClassLiveCount(RecordingObject::ClassId), 0);
    page.SetPageDataPtr(&marker);
    EXPECT_EQ(ZozClassLiveCount(RecordingObject::ClassId), -1);
    page.Destroy();
    EXPECT_GE(ZozClassLiveCount(RecordingObject::ClassId), 0);
    // An invalid class has no objects, so it answers 0 and not -1.
    EXPECT_EQ(ZozClassLiveCount(ZozClassId()), 0);
}

} // namespace
