// Merging a class template into new objects: what the template sets reaches every object made after it, and a
// template changed between two merges is merged as it is now, not as the first merge saw it.

#include <gtest/gtest.h>

#include "zudavi/fileio/classtemplatemap.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozobject.h"
#include "zudavi/scenegraph/zoznode.h"

using namespace zudavi;

namespace {

ZozProperty Named(ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, "|", true));
}

double DoubleOf(ZozObject& object, const char* name)
{
    double value = -1.0;
    EXPECT_TRUE(Named(object, name).Get(&value, eZozDouble)) << name;
    return value;
}

bool BoolOf(ZozObject& object, const char* name)
{
    bool value = false;
    EXPECT_TRUE(Named(object, name).Get(&value, eZozBool)) << name;
    return value;
}

class ClassTemplateMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mTemplate = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "ZozNode_TemplateObject");
        mManager->UnregisterObject(mTemplate);
        mMap.AddClassId(ZozNode::ClassId, mTemplate);
    }
    void TearDown() override
    {
        mMap.Clear();
        mManager->Destroy();
    }
    ZozObject* Merged()
    {
        ZozObject* object = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node");
        EXPECT_TRUE(mMap.MergeWithTemplate(object));
        return object;
    }

    ZozManager* mManager = nullptr;
    ZozObject* mTemplate = nullptr;
    ClassTemplateMap mMap;
};

TEST_F(ClassTemplateMapTest, EachMergeSeesTheTemplateAsItIsNow)
{
    ASSERT_TRUE(Named(*mTemplate, "Visibility").Set(0.25));
    ZozObject* first = Merged();
    ZozObject* second = Merged();
    EXPECT_DOUBLE_EQ(DoubleOf(*first, "Visibility"), 0.25);
    EXPECT_DOUBLE_EQ(DoubleOf(*second, "Visibility"), 0.25);
    EXPECT_TRUE(BoolOf(*second, "Show"));

    // A value written on the template, a flag set there, a property only the template has, and a value the
    // template no longer overrides.
    ASSERT_TRUE(Named(*mTemplate, "Show").Set(false));
    ASSERT_TRUE(Named(*mTemplate, "Visibility").SetValueInheritType(ZozPropertyFlags::eInherited));
    ZozProperty hidden = Named(*mTemplate, "Lcl Translation");
    ASSERT_TRUE(hidden.ModifyFlag(ZozPropertyFlags::eHidden, true));
    ZozProperty extra = ZozProperty::Create(mTemplate, ZozDoubleDT, "Extra");
    ASSERT_TRUE(extra.IsValid());
    ASSERT_TRUE(extra.Set(7.5));

    ZozObject* third = Merged();
    EXPECT_FALSE(BoolOf(*third, "Show"));
    EXPECT_DOUBLE_EQ(DoubleOf(*third, "Visibility"), 1.0);
    EXPECT_TRUE(Named(*third, "Lcl Translation").GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_DOUBLE_EQ(DoubleOf(*third, "Extra"), 7.5);
    // The objects merged before keep what they took.
    EXPECT_TRUE(BoolOf(*second, "Show"));
    EXPECT_DOUBLE_EQ(DoubleOf(*second, "Visibility"), 0.25);
    EXPECT_FALSE(Named(*second, "Lcl Translation").GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_FALSE(Named(*second, "Extra").IsValid());

    // The template's own value does not replace one the object set itself.
    ZozObject* fourth = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "set");
    const bool shown = true;
    ASSERT_TRUE(Named(*fourth, "Show").Set(&shown, eZozBool, false));
    EXPECT_TRUE(mMap.MergeWithTemplate(fourth));
    EXPECT_TRUE(BoolOf(*fourth, "Show"));
    EXPECT_DOUBLE_EQ(DoubleOf(*fourth, "Extra"), 7.5);
}

TEST_F(ClassTemplateMapTest, AnotherClassIsNotMerged)
{
    ASSERT_TRUE(Named(*mTemplate, "Visibility").Set(0.5));
    ZozObject* object = ZozObject::Create(mManager, "plain");
    EXPECT_FALSE(mMap.MergeWithTemplate(object));
    EXPECT_FALSE(mMap.MergeWithTemplate(nullptr));
    EXPECT_DOUBLE_EQ(DoubleOf(*Merged(), "Visibility"), 0.5);
}

} // namespace
