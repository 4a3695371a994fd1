// Managers in two threads at once. Each thread works on classes of its own (objects of one class are not made in
// two threads at once; the managers' own libraries are made and destroyed under the shared lock), while the state
// every manager shares is built, kept and handed over between them: the registrations of the first manager, the
// data types, names, templates and settings catalogue kept by the last.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozcriteria.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"

using namespace zudavi;

namespace {

constexpr int kRounds = 25;
constexpr int kObjects = 40;

// Objects with properties of their own, connected as sources of a parent and of each other's properties;
// checked, then destroyed in an order of their own. Returns the failures it saw.
std::string ObjectRounds()
{
    std::string failures;
    for (int round = 0; round < kRounds; ++round) {
        ZozManager* manager = ZozManager::Create();
        if (manager->GetDataTypeFromName("double") != ZozDoubleDT)
            failures += "type ";
        ZozObject* parent = ZozObject::Create(manager, "parent");
        ZozProperty sum = ZozProperty::Create(parent, ZozDoubleDT, "Sum");
        ZozObject* children[kObjects];
        for (int i = 0; i < kObjects; ++i) {
            const std::string name = "child" + std::to_string(i);
            children[i] = ZozObject::Create(parent, name.c_str());
            ZozProperty value = ZozProperty::Create(children[i], ZozDoubleDT, "Value");
            value.Set(double(i));
            sum.ConnectSrcProperty(value);
        }
        if (parent->mRootProperty.GetSrcObjectCount() != kObjects || sum.GetSrcPropertyCount() != kObjects)
            failures += "count ";
        for (int i = 0; i < kObjects; ++i)
            if (parent->mRootProperty.FindSrcObject(("child" + std::to_string(i)).c_str()) != children[i] ||
                children[i]->mRootProperty.GetDstObject(0) != parent)
                failures += "find ";
        for (int i = 1; i < kObjects; i += 2)
            children[i]->Destroy();
        if (sum.GetSrcPropertyCount() != kObjects / 2)
            failures += "survivors ";
        parent->Destroy();
        manager->Destroy();
    }
    return failures;
}

// Settings objects, each a copy of the settings catalogue that the process keeps, connected to the first.
std::string SettingsRounds()
{
    std::string failures;
    for (int round = 0; round < kRounds; ++round) {
        ZozManager* manager = ZozManager::Create();
        ZozIOSettings* first = ZozIOSettings::Create(manager, "first");
        const int options = first->GetFlatPropertyCount();
        if (options < 100)
            failures += "catalogue ";
        for (int i = 0; i < 3; ++i) {
            ZozIOSettings* settings = ZozIOSettings::Create(manager, "settings");
            if (settings->GetFlatPropertyCount() != options || !first->mRootProperty.ConnectSrcObject(settings))
                failures += "settings ";
        }
        if (first->mRootProperty.GetSrcObjectCount(ZozCriteria::ObjectType(ZozIOSettings::ClassId)) != 3)
            failures += "members ";
        first->Destroy(true);
        manager->Destroy();
    }
    return failures;
}

TEST(ZozSharedState, ManagersInTwoThreadsMakeAndDestroyObjectsRepeatedly)
{
    std::string objectFailures;
    std::string settingsFailures;
    std::thread objects([&objectFailures] { objectFailures = ObjectRounds(); });
    std::thread settings([&settingsFailures] { settingsFailures = SettingsRounds(); });
    objects.join();
    settings.join();
    EXPECT_EQ(objectFailures, "");
    EXPECT_EQ(settingsFailures, "");
    // What the threads left behind serves the next manager here as a fresh start would.
    ZozManager* manager = ZozManager::Create();
    EXPECT_TRUE(manager->GetDataTypeFromName("KTime") == ZozTimeDT);
    EXPECT_TRUE(manager->FindClass("ZozIOSettings").IsValid());
    ZozObject* object = ZozObject::Create(manager, "after");
    EXPECT_STREQ(ZozProperty::Create(object, ZozDoubleDT, "Value").GetNameAsCStr(), "Value");
    object->Destroy();
    manager->Destroy();
}

} // namespace
