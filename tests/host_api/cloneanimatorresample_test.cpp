// The builder's curve-filter pass with resampling: rotation keys put on every frame, between unroll and
// reduction, translation untouched.

#include "host_api/cloneanimator.h"
#include "host_api/tolvane.h"

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/time_state.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/scenegraph/zoznode.h"

namespace {

using namespace zudavi;

// Runs a three-key rotation through the builder's curve filters and checks that the rotation comes
// out keyed on whole frames while the translation keeps its three keys. The fixture makes a new
// builder for each test and hides what creating and destroying it prints. A test adds a node and
// its keys, applies the filters, then reads the curves of the builder's layer through Curve.
class CloneAnimatorResampleTest : public zudavi_test::TimeStateTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TimeStateTest::SetUp();
        testing::internal::CaptureStdout();
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(mBuilder);
        testing::internal::GetCapturedStdout();
        zudavi_test::TimeStateTest::TearDown();
    }
    ZozAnimCurve* Curve(ZozProperty& property, int channel) const
    {
        return property.GetCurve(mBuilder->GetLayer(), property.GetName().Buffer(),
                                 CloneAnimator::CHANNEL_NAMES[channel], false);
    }
    CloneAnimator* mBuilder = nullptr;
};

TEST_F(CloneAnimatorResampleTest, RotationKeysOnEveryFrame)
{
    std::string name = "Hips";
    const unsigned long long hips = CloneAnimator_SetNode(mBuilder, 0, name.data(), nullptr, 0, 2);
    // Keys at 0, 100, 200 ms: turns about Z.
    for (int k = 0; k < 3; ++k) {
        // Half the turn in radians, as a quaternion needs: k = 2 gives 60 degrees, half = 0.5236,
        // so q is (0, 0, 0.5, 0.866). That is the 60 the last key must evaluate to.
        const double half = k * 30.0 * 3.14159265358979323846 / 360.0;
        double q[4] = {0.0, 0.0, std::sin(half), std::cos(half)};
        double t[3] = {double(k), 0.0, 0.0};
        CloneAnimator_AddKey(mBuilder, hips, k * 100.0, t, q, nullptr, 3, true, true, false, false);
    }
    ZozNode* node = mBuilder->FindNode(hips);
    ASSERT_NE(node, nullptr);
    mBuilder->ApplyCurveFilters(node, false, false, false, true, 0);
    ZozAnimCurve* z = Curve(node->LclRotation, 2);
    ZozTime frame;
    frame.SetTime(0, 0, 0, 1, 0, ZozTime::eDefaultMode);
    // 200 ms at one frame (the default mode): six whole frames and a last key exactly at the end.
    const int64_t end = z->KeyGetTime(z->KeyGetCount() - 1).Get();
    // With a frame of 1/30 s the end divides evenly, giving 6 + 1 + 0 = 7 keys; a remainder would
    // add one for the end key.
    const int expected = int(end / frame.Get()) + 1 + (end % frame.Get() != 0 ? 1 : 0);
    ASSERT_EQ(z->KeyGetCount(), expected);
    for (int k = 1; k + 1 < z->KeyGetCount(); ++k)
        EXPECT_EQ(z->KeyGetTime(k).Get() % frame.Get(), 0) << k;
    EXPECT_NEAR(z->Evaluate(z->KeyGetTime(z->KeyGetCount() - 1)), 60.0f, 1e-3f);
    EXPECT_EQ(Curve(node->LclTranslation, 0)->KeyGetCount(), 3);
}

} // namespace
