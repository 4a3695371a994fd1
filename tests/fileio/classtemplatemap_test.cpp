// Merging a class template into new objects: what the template sets reaches every object made after it, and a
// template changed between two merges is merged as it is now, not as the first merge saw it.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

// A model of what a merge gives: every property the template overrides has the template's value on the object,
// and every flag bit the template's own page sets has the template's state, found by the template property's path.
// The template is edited at random between merges, so the merges run over plans of every length, short and long.
TEST_F(ClassTemplateMapTest, EveryMergeGivesTheTemplatesValuesAndFlagsByPath)
{
    std::mt19937 random(7);
    std::vector<std::string> doubles;
    for (ZozPropertyHandle handle = mTemplate->mRootProperty.GetPropertyHandle().GetFirstDescendent(); handle.Valid();
         handle = mTemplate->mRootProperty.GetPropertyHandle().GetNextDescendent(handle)) {
        ZozProperty property(handle);
        if (property.GetPropertyDataType().GetType() == eZozDouble)
            doubles.push_back(property.GetHierarchicalName().Buffer());
    }
    ASSERT_GE(doubles.size(), 4u);
    std::vector<std::string> made;
    const ZozPropertyFlags::EFlags kFlags[] = {ZozPropertyFlags::eHidden, ZozPropertyFlags::eAnimatable,
                                               ZozPropertyFlags::eNotSavable, ZozPropertyFlags::eLockedMember1};
    for (int round = 0; round < 60; ++round) {
        const double value = double(round) + 0.5;
        switch (random() % 4) {
        case 0:
            ASSERT_TRUE(Named(*mTemplate, doubles[random() % doubles.size()].c_str()).Set(value));
            break;
        case 1: {
            const std::string& name =
                !made.empty() && random() % 2 ? made[random() % made.size()] : doubles[random() % doubles.size()];
            ASSERT_TRUE(Named(*mTemplate, name.c_str()).ModifyFlag(kFlags[random() % 4], random() % 2 == 0));
            break;
        }
        default: {
            // A property only the template has, at the root or below one made before.
            ZozProperty parent = made.empty() || random() % 2 ? mTemplate->mRootProperty
                                                              : Named(*mTemplate, made[random() % made.size()].c_str());
            ZozProperty extra = ZozProperty::Create(parent, ZozDoubleDT, ("Extra" + std::to_string(round)).c_str());
            ASSERT_TRUE(extra.IsValid());
            ASSERT_TRUE(extra.Set(value));
            made.push_back(extra.GetHierarchicalName().Buffer());
            break;
        }
        }
        ZozObject* object = Merged();
        int checked = 0;
        const ZozPropertyHandle root = mTemplate->mRootProperty.GetPropertyHandle();
        for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
             handle = root.GetNextDescendent(handle)) {
            ZozProperty model(handle);
            const std::string name = model.GetHierarchicalName().Buffer();
            const unsigned modified = unsigned(model.GetModifiedFlags()) & unsigned(ZozPropertyFlags::eAllFlags);
            const bool overridden = model.GetValueInheritType() == ZozPropertyFlags::eOverridden;
            if (!overridden && modified == 0)
                continue;
            ++checked;
            ZozProperty property = Named(*object, name.c_str());
            ASSERT_TRUE(property.IsValid()) << name << " round " << round;
            if (overridden && model.GetPropertyDataType().GetType() == eZozDouble) {
                EXPECT_DOUBLE_EQ(DoubleOf(*object, name.c_str()), DoubleOf(*mTemplate, name.c_str()))
                    << name << " round " << round;
            }
            for (unsigned bit = 1; bit & unsigned(ZozPropertyFlags::eAllFlags); bit <<= 1) {
                if (modified & bit) {
                    EXPECT_EQ(property.GetFlag(ZozPropertyFlags::EFlags(bit)),
                              model.GetFlag(ZozPropertyFlags::EFlags(bit)))
                        << name << " bit " << bit << " round " << round;
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

} // namespace

TEST_F(ClassTemplateMapTest, TheKeptFlagsOfTheKeptPropertyStayAsTheObjectHasThem)
{
    // Two flags on each of two properties of the template; one flag of one property is kept.
    for (const char* name : {"Lcl Translation", "Lcl Rotation"}) {
        ASSERT_TRUE(Named(*mTemplate, name).ModifyFlag(ZozPropertyFlags::eHidden, true));
        ASSERT_TRUE(Named(*mTemplate, name).ModifyFlag(ZozPropertyFlags::eLockedMember0, true));
    }
    ASSERT_TRUE(Named(*mTemplate, "Lcl Translation").Set(ZozDouble3(1.0, 2.0, 3.0)));
    ZozObject* object = mManager->CreateNewObjectFromClassId(ZozNode::ClassId, "node");
    ZozProperty kept = Named(*object, "Lcl Translation");
    EXPECT_TRUE(mMap.MergeWithTemplate(object, kept.GetPropertyHandle(), ZozPropertyFlags::eHidden));
    EXPECT_FALSE(kept.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_FALSE(kept.ModifiedFlag(ZozPropertyFlags::eHidden));
    EXPECT_TRUE(kept.GetFlag(ZozPropertyFlags::eLockedMember0));
    EXPECT_DOUBLE_EQ(kept.Get<ZozDouble3>()[2], 3.0);
    ZozProperty other = Named(*object, "Lcl Rotation");
    EXPECT_TRUE(other.GetFlag(ZozPropertyFlags::eHidden));
    EXPECT_TRUE(other.GetFlag(ZozPropertyFlags::eLockedMember0));
}
