// Curve-node candidates: solving a total into one layer by layer type, round trips (solve, set, evaluate gives
// the total), the method transitions, keying and the state snapshot.

#include "tests/animation/kfcurvenode_fixture.h"

#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zozrotationorder.h"
#include "zudavi/base/zozvector4.h"

using namespace zudavi;
using namespace zudavi_test;

namespace {

// Solves a wanted total into one layer of a curve node and checks that evaluation gives the total
// back. CandidateSet stores the total with its time, a split or CandidateKey turns it into curve
// values of the chosen layer, and GeneralEvaluate reads the base and its layers together.
// Candidate state sits on the node, its layers and their curves, so the tests also follow it
// through clearing, keying and a restored snapshot.
constexpr int kKeyCubic = KFCURVE_INTERPOLATION_CUBIC;
constexpr int kKeyAuto = KFCURVE_TANGEANT_AUTO;

} // namespace

TEST_F(KFCurveNodeTest, SolvingATotalIntoOneLayer)
{
    // Additive solving subtracts what the other layers give: with base X 1 and layer 10, a total
    // of 15 leaves 15 - 1 = 14 for layer 1 and 15 - 10 = 5 for the base, id 0.
    KFCurveNode* translation = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 0, 0));
    SetLayer(translation, 1, {10, 0, 0});
    double total[4] = {15, 0, 0, 0};
    double solved[4] = {0, 0, 0, 0};
    translation->ComputeCandidateForLayer(solved, total, Sec(0), 1);
    EXPECT_EQ(solved[0], 14);
    translation->ComputeCandidateForLayer(solved, total, Sec(0), 0);
    EXPECT_EQ(solved[0], 5);

    // Scaling divides instead: 12 / 2 = 6 for layer 1 over a base of 2, and 12 / 3 = 4 for the
    // base under a layer of 3.
    KFCurveNode* scaling = Keep(Compound(KDataTypeLclScaling::DataType, "S", 2, 2, 2));
    SetLayer(scaling, 1, {3, 3, 3});
    double product[4] = {12, 12, 12, 0};
    scaling->ComputeCandidateForLayer(solved, product, Sec(0), 1);
    EXPECT_EQ(solved[0], 6);
    scaling->ComputeCandidateForLayer(solved, product, Sec(0), 0);
    EXPECT_EQ(solved[2], 4);
}

TEST_F(KFCurveNodeTest, CandidateSetRoundTripsByLayerType)
{
    struct Case
    {
        const char* mName;
        KDataType* mType;
        bool mQuaternion;
        double mBase[3];
        double mLayer[3];
        double mTotal[3];
    };
    const Case cases[] = {
        {"add", KDataTypeLclTranslation::DataType, false, {1, 2, 3}, {10, 20, 30}, {15, -4, 100}},
        {"multiply", KDataTypeLclScaling::DataType, false, {2, 2, 4}, {3, 1, 0.5}, {12, 3, 1}},
        {"euler", KDataTypeLclRotation::DataType, false, {0, 0, 90}, {90, 0, 0}, {30, 20, 10}},
        {"quaternion", KDataTypeLclRotation::DataType, true, {0, 0, 0}, {0, 0, 0}, {30, 20, 10}},
    };
    for (const Case& c : cases) {
        // Layer 2 is not made beforehand, so CandidateSet has to supply it and solve against base
        // and layer 1 combined: the additive X becomes 15 - (1 + 10) = 4, the scaling X 12 / (2 *
        // 3) = 2.
        for (int layerId : {1, 2}) {
            KFCurveNode* node = Keep(Compound(c.mType, "N", c.mBase[0], c.mBase[1], c.mBase[2]));
            if (c.mQuaternion) {
                node->SetLayerType(KFCL_QUAT);
                // The quaternion type has added a fourth channel, which must hold 1: four zeros
                // would not describe a rotation.
                double w = 1.0;
                node->Get(3)->SetValue(&w);
                SetLayer(node, 1, {0, 0, 0, 1});
            } else {
                SetLayer(node, 1, {c.mLayer[0], c.mLayer[1], c.mLayer[2]});
            }
            double total[3] = {c.mTotal[0], c.mTotal[1], c.mTotal[2]};
            EXPECT_EQ(node->CandidateSet(Sec(1), total, layerId), total + 3) << c.mName;
            EXPECT_TRUE(node->IsCandidate());
            double values[3];
            node->GeneralEvaluate(values, Sec(1));
            if (c.mType == KDataTypeLclRotation::DataType) {
                // Rotations compare as orientations.
                ZozAMatrix got, expected;
                // Different angle triples can give the same orientation, so the result need not
                // repeat 30, 20, 10; both are turned into matrices before comparing.
                ZozRotationOrder().V2M(got, ZozVector4(values[0], values[1], values[2]));
                ZozRotationOrder().V2M(expected, ZozVector4(total[0], total[1], total[2]));
                EXPECT_EQ(got.Compare(expected, 1e-5), 0) << c.mName << " layer " << layerId;
            } else {
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(values[i], total[i], 1e-5) << c.mName << " layer " << layerId << " @" << i;
            }
        }
    }
}

TEST_F(KFCurveNodeTest, CandidateMethodsAndStoredTotals)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 2, 3));
    Keys(node->Get(0), {{0, 1.0f}, {2, 1.0f}});
    SetLayer(node, 1, {10, 20, 30});
    EXPECT_EQ(node->GetCandidateSpecificMethod(), 1);
    EXPECT_EQ(node->GetCandidateTotalMethod(), 1);

    double values[4];
    // Evaluating stores the composed total together with its time, which moves the total method
    // from 1 to 2; Y is 2 + 20 = 22.
    node->CandidateEvaluate(values, Sec(1));
    EXPECT_EQ(node->GetCandidateTotalMethod(), 2);
    EXPECT_EQ(node->GetCandidateTotalTime(), Sec(1));
    EXPECT_EQ(node->GetCandidateTotalValue()[1], 22);

    double total[3] = {50, 60, 70};
    node->CandidateSet(Sec(1), total, 1);
    EXPECT_EQ(node->GetCandidateSpecificMethod(), 2);
    EXPECT_EQ(node->GetCandidateTotalMethod(), 2);
    // The stored total answers without reading the curves.
    double changed[3] = {-1, -1, -1};
    // Read from the curves, X would now be 1 + -1 = 0, so getting 50 back shows that the stored
    // total for this time is used.
    node->LayerGet(1)->SetValue(changed);
    EXPECT_EQ(node->CandidateEvaluate(values, Sec(1)), values + 3);
    EXPECT_EQ(values[0], 50);
    EXPECT_EQ(values[2], 70);
    EXPECT_EQ(node->CandidateGet(values), values + 3);
    EXPECT_EQ(values[1], 60);

    // Splitting into layer 1: the layer's curve candidates make the total.
    node->FromTotalCandidateToSpecificCandidate(1);
    ZozTime time;
    // The split leaves layer 1 the total minus the base, 50 - 1 = 49 and 60 - 2 = 58. The specific
    // method moves to 3 while the total stays stored.
    EXPECT_EQ(node->CandidateGetSpecificLayer(values, time, 1), values);
    EXPECT_EQ(node->GetCandidateSpecificMethod(), 3);
    EXPECT_EQ(node->GetCandidateTotalMethod(), 2);
    EXPECT_EQ(time, Sec(1));
    EXPECT_NEAR(values[0], 49, 1e-5);
    EXPECT_NEAR(values[1], 58, 1e-5);
    // A layer that does not exist gives null, and the old 49 in the buffer is overwritten with 0.
    EXPECT_EQ(node->CandidateGetSpecificLayer(values, time, 5), nullptr);
    EXPECT_EQ(values[0], 0);

    node->CandidateClear(0, true);
    EXPECT_FALSE(node->IsCandidate());
    EXPECT_EQ(node->GetCandidateSpecificMethod(), 1);
    // Clearing the base has to reach the layer and its curves too; infinite time is the state of a
    // node that holds no total.
    EXPECT_EQ(node->LayerGet(1)->GetCandidateTotalTime(), ZozTime(ZozTime::sInfinite));
    EXPECT_FALSE(node->LayerGet(1)->Get(0)->FCurveGet()->IsCandidate());
    // Curves are read again: the split left the unkeyed layer curves at their solved static values.
    node->CandidateEvaluate(values, Sec(1));
    EXPECT_NEAR(values[0], 50, 1e-5);
    EXPECT_NEAR(values[2], 70, 1e-5);
}

TEST_F(KFCurveNodeTest, CandidateKeyMakesTheTotalAndNeutralKeysZero)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 0, 0, 0));
    for (int i = 0; i < 3; ++i)
        Keys(node->Get(i), {{0, 1.0f}, {4, 1.0f}});
    double total[3] = {5, 6, 7};
    // The base is 1 on each channel, so layer 1 is solved to 4, 5, 6, and keying those at 2
    // seconds makes the total 5, 6, 7.
    node->CandidateSet(Sec(2), total, 1);
    EXPECT_TRUE(node->CandidateKey(nullptr, 1, nullptr, false, kKeyCubic, kKeyAuto, 0, true, Sec(2), 0.0));
    ASSERT_NE(node->LayerGet(1), nullptr);
    EXPECT_EQ(node->LayerGet(1)->Get(1)->FCurveGet()->KeyGetCount(), 1);
    double values[3];
    node->GeneralEvaluate(values, Sec(2));
    EXPECT_NEAR(values[0], 5, 1e-5);
    EXPECT_NEAR(values[2], 7, 1e-5);
    EXPECT_FALSE(node->IsCandidate());

    // Neutral keys on a masked layer: only the selected channels.
    const bool mask[3] = {true, false, true};
    // No candidate is pending any more, so the key values come from the neutral value of the layer
    // type, 0 for an additive layer. Layer 2 is created by the call.
    node->CandidateKey(nullptr, 2, mask, true, kKeyCubic, kKeyAuto, 0, true, Sec(3), 0.0);
    KFCurveNode* layer = node->LayerGet(2);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Get(0)->FCurveGet()->KeyGetCount(), 1);
    EXPECT_EQ(layer->Get(0)->FCurveGet()->KeyGetValue(0), 0.0f);
    EXPECT_EQ(layer->Get(1)->FCurveGet()->KeyGetCount(), 0);
    EXPECT_EQ(layer->Get(2)->FCurveGet()->KeyGetTime(0), Sec(3));
}

TEST_F(KFCurveNodeTest, CandidateStateRestorePrunesNewLayers)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclTranslation::DataType, "T", 1, 2, 3));
    SetLayer(node, 2, {1, 1, 1});
    KFCurveNodeCandidateState state;
    // The snapshot mirrors the node, with a state for the layer and one for each channel. Taken
    // before CandidateSet, it knows layer 2 but not layer 1.
    node->GetCandidateState(state);
    ASSERT_NE(state.mLayerState, nullptr);
    EXPECT_EQ(state.mLayerState->mLayerID, 2);
    EXPECT_NE(state.mSubStates[2], nullptr);

    double total[3] = {9, 9, 9};
    node->CandidateSet(Sec(1), total, 1);
    ASSERT_NE(node->LayerGet(1), nullptr);
    EXPECT_TRUE(node->IsCandidate());
    // Restoring drops layer 1, which CandidateSet made after the snapshot, and keeps layer 2, so X
    // evaluates to 1 + 1 = 2.
    node->SetCandidateState(state, true);
    EXPECT_EQ(node->LayerGet(1), nullptr);
    ASSERT_NE(node->LayerGet(2), nullptr);
    EXPECT_FALSE(node->IsCandidate());
    double values[3];
    node->GeneralEvaluate(values, Sec(1));
    EXPECT_EQ(values[0], 2);

    // A second snapshot into the same state replaces the first.
    node->GetCandidateState(state);
    EXPECT_EQ(state.mLayerState->mLayerID, 2);
    EXPECT_EQ(state.mLayerState->mLayerState, nullptr);
}
