#include "zudavi/objects/zozlinkhops.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "zudavi/objects/zozclassid.h"
#include "zudavi/objects/zozconnectionpoint.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/objects/zozpropertyhandle.h"
#include "zudavi/objects/zozpropertypage.h"

using namespace zudavi;

namespace {

// An object whose page owner and class the test sets by hand.
struct HopObject : public ZozObject
{
    HopObject() : ZozObject("") {}
    ZozClassId GetClassId() const override { return mStaticClass; }

    ZozClassId mStaticClass;
    ZozPropertyHandle mRoot;
    ZozPropertyHandle mValue;
};

// What the far end of a point is and its owner's class, read the long way from the point alone.
void PlainEnd(const ZozConnectionPoint* point, ZozLinkEnd& end, ZozClassIdInfo*& info)
{
    ZozPropertyPage* page = nullptr;
    int id = -1;
    info = nullptr;
    if (!ZozPropertyConnect::FromConnectionPoint(point, &page, &id)) {
        end = ZozLinkEnd::eNoProperty;
        return;
    }
    end = id == 0 ? ZozLinkEnd::eObjectRoot : ZozLinkEnd::eProperty;
    if (id == 0 && page->GetDataPtr())
        info = static_cast<const ZozObject*>(page->GetDataPtr())->GetRuntimeClassId().GetClassIdInfo();
}

// A hub whose list of sources holds object roots, plain properties and roots without an owner, changed at random
// by connects, disconnects, owners and runtime classes set, classes registered and gone, and objects torn down;
// after each change every run of the list, read twice (the second time from what the first kept), answers as the
// long way does.
TEST(ZozLinkHops, KeptClassesFollowEveryChange)
{
    ZozClassId base("HopBase", ZozClassId(), nullptr);
    ZozClassId classes[] = {ZozClassId("HopA", base, nullptr), ZozClassId("HopB", base, nullptr),
                            ZozClassId("HopC", base, nullptr)};
    ZozPropertyHandle type = ZozPropertyHandle::Create("double", eZozDouble);
    ZozPropertyHandle hub = ZozPropertyHandle::Create();
    constexpr int kObjects = 48;
    std::vector<std::unique_ptr<HopObject>> objects;
    auto make = [&](HopObject& object, int k) {
        object.mStaticClass = classes[k % 3];
        object.mRoot = ZozPropertyHandle::Create();
        object.mValue = object.mRoot.Add("Value", type);
        if (k % 5 != 4)
            object.mRoot.SetPageDataPtr(static_cast<ZozObject*>(&object));
    };
    for (int k = 0; k < kObjects; ++k) {
        objects.push_back(std::make_unique<HopObject>());
        make(*objects.back(), k);
    }
    // The hub's point is made by its first connection and stays.
    ASSERT_TRUE(hub.ConnectSrc(objects[0]->mRoot, ZozConnection::eDefault));
    const ZozConnectionPoint* hubPoint = hub.GetPage()->GetOwnPoint(hub.GetId(), nullptr);
    ASSERT_NE(hubPoint, nullptr);
    const ZozConnectionArray& links = hubPoint->GetConnectionList().mSources;

    std::mt19937 random(84);
    int checkedRuns = 0;
    for (int step = 0; step < 1500; ++step) {
        HopObject& object = *objects[random() % kObjects];
        const ZozPropertyHandle& end = random() % 4 == 0 ? object.mValue : object.mRoot;
        switch (random() % 9) {
        case 0:
        case 1:
        case 2:
            hub.ConnectSrc(end, ZozConnection::eDefault);
            break;
        case 3:
            hub.DisconnectSrc(end);
            break;
        case 4:
            object.mRoot.SetPageDataPtr(random() % 2 ? nullptr : static_cast<ZozObject*>(&object));
            break;
        case 5:
            object.SetRuntimeClassId(random() % 4 == 0 ? ZozClassId() : classes[random() % 3]);
            break;
        case 6: {
            ZozClassId passing("HopPassing", classes[0], nullptr);
            passing.Destroy();
            break;
        }
        case 7:
            hub.ConnectSrc(object.mValue, ZozConnection::eDefault);
            break;
        default:
            object.mValue = ZozPropertyHandle();
            object.mRoot.Destroy();
            make(object, int(random() % 15));
            break;
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int first = 0, total = links.GetCount(); first < total; first += kZozLinkRun) {
                const int count = total - first < kZozLinkRun ? total - first : kZozLinkRun;
                ZozClassIdInfo* infos[kZozLinkRun];
                ZozLinkEnd ends[kZozLinkRun];
                ZozReadLinkClasses(links, first, count, infos, ends);
                for (int j = 0; j < count; ++j) {
                    ZozLinkEnd plainEnd;
                    ZozClassIdInfo* plainInfo;
                    PlainEnd(links[first + j].mPoint, plainEnd, plainInfo);
                    ASSERT_EQ(ends[j], plainEnd) << "step " << step << " entry " << first + j;
                    ASSERT_EQ(infos[j], plainInfo) << "step " << step << " entry " << first + j;
                }
                ++checkedRuns;
            }
        }
    }
    // The list was long enough to keep its answers most of the time.
    EXPECT_GT(links.GetCount(), kZozLinkRun);
    EXPECT_GT(checkedRuns, 1500);

    hub.Destroy();
    for (auto& object : objects)
        object->mRoot.Destroy();
    type.Destroy();
    for (ZozClassId& id : classes)
        id.Destroy();
    base.Destroy();
}

// A run read from its middle, or after an early stop, answers as the long way does and keeps nothing wrong.
TEST(ZozLinkHops, PartialScansKeepOnlyWhatFollowsOn)
{
    ZozClassId classId("HopOnly", ZozClassId(), nullptr);
    ZozPropertyHandle hub = ZozPropertyHandle::Create();
    std::vector<std::unique_ptr<HopObject>> objects;
    for (int k = 0; k < 100; ++k) {
        objects.push_back(std::make_unique<HopObject>());
        HopObject& object = *objects.back();
        object.mStaticClass = classId;
        object.mRoot = ZozPropertyHandle::Create();
        object.mRoot.SetPageDataPtr(static_cast<ZozObject*>(&object));
        hub.ConnectSrc(object.mRoot, ZozConnection::eDefault);
    }
    const ZozConnectionPoint* hubPoint = hub.GetPage()->GetOwnPoint(hub.GetId(), nullptr);
    ASSERT_NE(hubPoint, nullptr);
    const ZozConnectionArray& links = hubPoint->GetConnectionList().mSources;
    ASSERT_EQ(links.GetCount(), 100);
    ZozClassIdInfo* infos[kZozLinkRun];
    ZozLinkEnd ends[kZozLinkRun];
    // Starts at 0, stops after one run; then reads a run that does not follow on, then the rest in order.
    const int firsts[] = {0, 64, 32, 64, 96, 0, 32, 64, 96};
    for (int first : firsts) {
        const int count = 100 - first < kZozLinkRun ? 100 - first : kZozLinkRun;
        ZozReadLinkClasses(links, first, count, infos, ends);
        for (int j = 0; j < count; ++j) {
            EXPECT_EQ(ends[j], ZozLinkEnd::eObjectRoot);
            EXPECT_EQ(infos[j], classId.GetClassIdInfo());
        }
    }
    // One owner leaves its page between two whole scans.
    objects[70]->mRoot.SetPageDataPtr(nullptr);
    ZozReadLinkClasses(links, 64, kZozLinkRun, infos, ends);
    EXPECT_EQ(infos[6], nullptr);
    EXPECT_EQ(ends[6], ZozLinkEnd::eObjectRoot);

    hub.Destroy();
    for (auto& object : objects)
        object->mRoot.Destroy();
    classId.Destroy();
}

} // namespace
