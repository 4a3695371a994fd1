/*
 * Checks the constraint kinds through their properties: which ones each kind declares and in what
 * order, their defaults, and how sources, weights and the constrained object are stored in them.
 * Sources and the constrained object are connections on reference properties, while the weight of
 * a source is a separate property created on the constraint and named after the source. That
 * separation explains why a weight can outlive the source it belongs to.
 */
#include "zudavi/scenegraph/zozconstraint.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/scenegraph/zozconstraintaim.h"
#include "zudavi/scenegraph/zozconstraintcustom.h"
#include "zudavi/scenegraph/zozconstraintposition.h"
#include "zudavi/scenegraph/zozconstraintrotation.h"
#include "zudavi/scenegraph/zozconstraintscale.h"

#include <vector>

using namespace zudavi;

namespace {

void ExpectDouble3(const ZozDouble3& v, double x, double y, double z)
{
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
}

class ZozConstraintTest : public zudavi_test::NodeTest
{
};

// The names of the direct properties in page order.
std::vector<std::string> PropertyNames(const ZozObject& object)
{
    std::vector<std::string> names;
    for (ZozPropertyHandle child = object.mRootProperty.GetPropertyHandle().GetChild(); child.Valid();
         child = child.GetSibling())
        names.push_back(child.GetName());
    return names;
}

// Finds a property by its name at run time, which the tests need for weights such as "Cube.Weight"
// that are not members of the class.
ZozProperty Own(const ZozObject& object, const char* name)
{
    return ZozProperty(object.mRootProperty.GetPropertyHandle().Find(name, true));
}

} // namespace

TEST_F(ZozConstraintTest, KindsReportTypesAndPropertyOrder)
{
    struct Case
    {
        ZozConstraint* constraint;
        ZozConstraint::EType type;
        const char* subtype;
        std::vector<std::string> tail;
    };
    const std::vector<std::string> simple = {"Constrained Object", "Source", "AffectX", "AffectY", "AffectZ"};
    // Copies the shared list before adding the last name, so "Translation" does not leak into the
    // lists for rotation and scale.
    auto with = [&](const char* last) {
        std::vector<std::string> names = simple;
        names.push_back(last);
        return names;
    };
    const Case cases[] = {
        {New<ZozConstraint>("base"), ZozConstraint::eUnknown, "Constraint", {}},
        {New<ZozConstraintPosition>("p"), ZozConstraint::ePosition, "Position From Positions", with("Translation")},
        {New<ZozConstraintRotation>("r"), ZozConstraint::eRotation, "Rotation From Rotations", with("Rotation")},
        {New<ZozConstraintScale>("s"), ZozConstraint::eScale, "Scale From Scales", with("Scaling")},
        {New<ZozConstraintAim>("a"),
         ZozConstraint::eAim,
         "Aim",
         {"Constrained Object", "Aim At Object", "World Up Object", "WorldUpType", "RotationOffset", "WorldUpVector",
          "UpVector", "AimVector", "AffectX", "AffectY", "AffectZ"}},
        {New<ZozConstraintCustom>("c"), ZozConstraint::eCustom, "Custom", {}},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.constraint, nullptr) << c.subtype;
        EXPECT_EQ(c.constraint->GetConstraintType(), c.type) << c.subtype;
        EXPECT_STREQ(c.constraint->GetTypeName(), c.subtype);
        // Each kind starts with the three base properties; its own tail follows, and an empty tail
        // means that the kind adds nothing.
        std::vector<std::string> expected = {"Active", "Lock", "Weight"};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(PropertyNames(*c.constraint), expected) << c.subtype;
        EXPECT_TRUE(c.constraint->Active.Get());
        EXPECT_FALSE(c.constraint->Lock.Get());
        EXPECT_EQ(c.constraint->Weight.Get(), 100.0);
        // The overall weight has its own data type, while the weights created for single sources
        // are plain doubles.
        EXPECT_EQ(c.constraint->Weight.GetPropertyDataType(), ZozWeightDT);
        EXPECT_TRUE(c.constraint->Weight.GetFlag(ZozPropertyFlags::eAnimatable));
        EXPECT_FALSE(c.constraint->Active.GetFlag(ZozPropertyFlags::eAnimatable));
        EXPECT_EQ(c.constraint->GetConstraintSourceCount(), 0);
        EXPECT_EQ(c.constraint->GetConstrainedObject(), nullptr);
    }
}

TEST_F(ZozConstraintTest, DefaultsOfTheKinds)
{
    ZozConstraintScale* scale = New<ZozConstraintScale>("s");
    ExpectDouble3(scale->Scaling.Get(), 0.0, 0.0, 0.0);
    EXPECT_TRUE(scale->Scaling.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_TRUE(scale->AffectY.Get());
    EXPECT_EQ(Own(*scale, "Source").GetPropertyDataType(), ZozReferenceObjectDT);

    ZozConstraintAim* aim = New<ZozConstraintAim>("a");
    EXPECT_EQ(aim->WorldUpType.Get(), 4);
    EXPECT_EQ(aim->WorldUpType.GetPropertyDataType(), ZozEnumDT);
    // The enum has no item texts, so the default above can only be compared as a number.
    EXPECT_EQ(aim->WorldUpType.GetEnumCount(), 0);
    ExpectDouble3(aim->AimVector.Get(), 1.0, 0.0, 0.0);
    ExpectDouble3(aim->UpVector.Get(), 0.0, 1.0, 0.0);
    ExpectDouble3(aim->WorldUpVector.Get(), 0.0, 1.0, 0.0);
    EXPECT_TRUE(aim->RotationOffset.GetFlag(ZozPropertyFlags::eAnimatable));
}

TEST_F(ZozConstraintTest, SourcesAndWeights)
{
    ZozConstraintPosition* position = New<ZozConstraintPosition>("p");
    ZozNode* cube = NewNode("Cube");
    ZozNode* ball = NewNode("Ball");
    position->AddConstraintSource(cube, 50.0);
    // A null source is ignored and takes no place, so the ball added next gets index 1 and the
    // count is 2.
    position->AddConstraintSource(nullptr, 10.0);
    position->AddConstraintSource(ball);
    ASSERT_EQ(position->GetConstraintSourceCount(), 2);
    EXPECT_EQ(position->GetConstraintSource(0), cube);
    EXPECT_EQ(position->GetConstraintSource(1), ball);
    // An index at the count or below zero gives nullptr.
    EXPECT_EQ(position->GetConstraintSource(2), nullptr);
    EXPECT_EQ(position->GetConstraintSource(-1), nullptr);
    EXPECT_STREQ(GetWeightPropertyName(cube).Buffer(), "Cube.Weight");
    ZozProperty weight = Own(*position, "Cube.Weight");
    ASSERT_TRUE(weight.IsValid());
    EXPECT_EQ(weight.GetPropertyDataType(), ZozDoubleDT);
    EXPECT_TRUE(weight.GetFlag(ZozPropertyFlags::eAnimatable));
    EXPECT_FALSE(weight.GetFlag(ZozPropertyFlags::eStatic));
    EXPECT_EQ(position->GetSourceWeight(cube), 50.0);
    EXPECT_EQ(position->GetSourceWeight(ball), 100.0);
    // A node without a weight property, and null as well, reads as 100, the same weight a source
    // gets when it is added without one.
    EXPECT_EQ(position->GetSourceWeight(NewNode("Stranger")), 100.0);
    EXPECT_EQ(position->GetSourceWeight(nullptr), 100.0);

    // Re-adding reuses the property; removing keeps it, and a stranger counts as removed.
    CreateWeightPropertyForSourceObject(position, cube, 25.0);
    // The existing "Cube.Weight" goes from 50 to 25; a second property of that name would show up
    // in the final count.
    EXPECT_EQ(position->GetSourceWeight(cube), 25.0);
    // True means that the object is not a source afterwards, so it is also returned for a node
    // that never was one; only null gives false.
    EXPECT_TRUE(position->RemoveConstraintSource(cube));
    EXPECT_TRUE(position->RemoveConstraintSource(NewNode("never")));
    EXPECT_FALSE(position->RemoveConstraintSource(nullptr));
    EXPECT_EQ(position->GetConstraintSourceCount(), 1);
    EXPECT_EQ(position->GetSourceWeight(cube), 25.0);
    // The weight survives its source's destruction too.
    ball->Destroy();
    EXPECT_EQ(position->GetConstraintSourceCount(), 0);
    EXPECT_TRUE(Own(*position, "Ball.Weight").IsValid());

    CreateWeightPropertyForSourceObject(nullptr, cube, 1.0);
    CreateWeightPropertyForSourceObject(position, nullptr, 1.0);
    // Three base properties, five shared ones, "Translation" and the weights of Cube and Ball make
    // 11. Neither reading a stranger's weight nor the two calls with null may add another.
    EXPECT_EQ(PropertyNames(*position).size(), 11u);
}

TEST_F(ZozConstraintTest, ConstrainedObjectIsASingleReference)
{
    ZozConstraintAim* aim = New<ZozConstraintAim>("a");
    ZozNode* first = NewNode("first");
    ZozNode* second = NewNode("second");
    EXPECT_TRUE(aim->SetConstrainedObject(first));
    // Setting a second object replaces the first instead of adding to it, so the count below stays
    // at 1.
    EXPECT_TRUE(aim->SetConstrainedObject(second));
    EXPECT_EQ(aim->GetConstrainedObject(), second);
    EXPECT_EQ(aim->ConstrainedObject.GetSrcObjectCount(), 1);
    EXPECT_EQ(aim->ConstrainedObject.GetValueInheritType(), ZozPropertyFlags::eOverridden);
    // Null returns false yet still has an effect: it disconnects the current object.
    EXPECT_FALSE(aim->SetConstrainedObject(nullptr));
    EXPECT_EQ(aim->GetConstrainedObject(), nullptr);

    EXPECT_TRUE(aim->SetWorldUpObject(first));
    EXPECT_EQ(aim->GetWorldUpObject(), first);
    // The aim constraint keeps its sources apart from the world up object, so only the node added
    // here is counted.
    aim->AddConstraintSource(second, 30.0);
    EXPECT_EQ(aim->GetConstraintSourceCount(), 1);
    EXPECT_EQ(aim->GetConstraintSource(0), second);
    EXPECT_EQ(aim->GetSourceWeight(second), 30.0);
}
