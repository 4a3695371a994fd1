// The interpolation test over a curve-node tree.

#include "tests/animation/kfcurvenode_fixture.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Keys go into the three channels of one rotation node step by step, and the shared-interpolation
// query is asked again as they arrive.
class KFCurveNodePlotTest : public zudavi_test::KFCurveNodeTest
{
};

TEST_F(KFCurveNodePlotTest, AllSameInterpolationNeedsOneKeyAndAgreement)
{
    KFCurveNode* node = Keep(Compound(KDataTypeLclRotation::DataType, "R", 0, 0, 0));
    EXPECT_FALSE(KFCURVE_IsAllSameInterpolation(node, KFCURVE_INTERPOLATION_CONSTANT, false)) << "no key";
    KFCurveKey stepped(Sec(1), 2.0f, KFCURVE_INTERPOLATION_CONSTANT);
    node->Get(0)->FCurveGet()->KeyAdd(stepped.mTime, stepped);
    node->Get(2)->FCurveGet()->KeyAdd(Sec(3), stepped);
    // X and Z agree while Y still has no keys, so an empty channel does not break the agreement.
    EXPECT_TRUE(KFCURVE_IsAllSameInterpolation(node, KFCURVE_INTERPOLATION_CONSTANT, false));
    EXPECT_TRUE(KFCURVE_IsAllSameInterpolation(node, KFCURVE_INTERPOLATION_ALL, false));
    // Built without an interpolation argument, this key is not constant.
    KFCurveKey cubic(Sec(2), 1.0f);
    node->Get(1)->FCurveGet()->KeyAdd(cubic.mTime, cubic);
    EXPECT_FALSE(KFCURVE_IsAllSameInterpolation(node, KFCURVE_INTERPOLATION_CONSTANT, false));
}

} // namespace
