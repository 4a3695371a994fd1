/*
 * Checks the single chain IK constraint: its defaults, its weighted list of pole vector objects,
 * and the slots for the first joint, end joint and effector. Pole vector objects are counted apart
 * from the general constraint sources.
 */
#include "zudavi/scenegraph/zozconstraintsinglechainik.h"

#include <gtest/gtest.h>

#include "node_fixture.h"
#include "zudavi/objects/zozdatatype.h"

using namespace zudavi;

namespace {

void ExpectDouble3(const ZozDouble3& v, double x, double y, double z)
{
    EXPECT_EQ(v[0], x);
    EXPECT_EQ(v[1], y);
    EXPECT_EQ(v[2], z);
}

class ZozConstraintSingleChainIKTest : public zudavi_test::NodeTest
{
};

} // namespace

TEST_F(ZozConstraintSingleChainIKTest, ChainAndPoleVectors)
{
    ZozConstraintSingleChainIK* ik = New<ZozConstraintSingleChainIK>("ik");
    EXPECT_EQ(ik->GetConstraintType(), ZozConstraint::eSingleChainIK);
    ExpectDouble3(ik->PoleVector.Get(), 0.0, 1.0, 0.0);
    EXPECT_EQ(ik->Twist.Get(), 0.0);
    EXPECT_EQ(ik->SolverType.Get(), 0);
    EXPECT_EQ(ik->EvaluateTSAnim.GetPropertyDataType(), ZozEnumDT);

    ZozNode* pole = NewNode("Pole");
    ZozNode* joint = NewNode("Joint");
    ik->AddPoleVectorObject(pole, 20.0);
    // A null object is not added, so the count stays 1 and index 1 is already past the end.
    ik->AddPoleVectorObject(nullptr, 20.0);
    EXPECT_EQ(ik->GetConstraintPoleVectorCount(), 1);
    EXPECT_EQ(ik->GetPoleVectorObject(0), pole);
    EXPECT_EQ(ik->GetPoleVectorObject(1), nullptr);
    EXPECT_EQ(ik->GetPoleVectorObjectWeight(pole), 20.0);
    // The base answers stay: no sources and no constrained object.
    EXPECT_EQ(ik->GetConstraintSourceCount(), 0);
    EXPECT_EQ(ik->GetConstrainedObject(), nullptr);

    // One node may fill several roles: joint is both first joint and effector, and pole is also
    // the end joint.
    EXPECT_TRUE(ik->SetFirstJointObject(joint));
    EXPECT_TRUE(ik->SetEndJointObject(pole));
    EXPECT_TRUE(ik->SetEffectorObject(joint));
    EXPECT_EQ(ik->GetFirstJointObject(), joint);
    EXPECT_EQ(ik->GetEndJointObject(), pole);
    EXPECT_EQ(ik->GetEffectorObject(), joint);
    // Passing null returns false but still empties the slot, so false does not mean that the old
    // effector was kept.
    EXPECT_FALSE(ik->SetEffectorObject(nullptr));
    EXPECT_EQ(ik->GetEffectorObject(), nullptr);
}
