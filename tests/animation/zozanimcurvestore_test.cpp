// Curves stored in ZOZ records and read back in both key formats, the extrapolation travelling with them.

#include "tests/animation/kfcurve_fixture.h"
#include "tests/fileio/io_fixture.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

class AnimCurveStoreTest : public ::testing::TestWithParam<ZozIO::BinaryType>
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    ZozAnimCurveKFCurve* NewCurve() { return static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "c")); }

    std::string Stored(ZozAnimCurve& curve, bool legacy)
    {
        ZozIO::BinaryType type = GetParam();
        return zudavi_test::WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.FieldWriteBegin("Curve");
            io.FieldWriteBlockBegin();
            EXPECT_TRUE(curve.Store(&io, legacy));
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
    }

    ZozManager* mManager = nullptr;
};

TEST_P(AnimCurveStoreTest, RoundTripsInBothVersions)
{
    for (bool legacy : {true, false}) {
        ZozAnimCurveKFCurve* curve = NewCurve();
        // Reserved keys filled in order, as readers do.
        curve->ResizeKeyBuffer(3);
        curve->KeySet(0, Sec(0), 1.0f, ZozAnimCurveDef::eInterpolationLinear);
        curve->KeySet(1, Sec(1), 3.0f, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser, 2.0f, -1.0f,
                      ZozAnimCurveDef::eWeightedAll, 0.25f, 0.5f);
        curve->KeySetTCB(2, Sec(2), 0.0f, 0.5f, 0.0f, -0.5f);
        curve->SetPreExtrapolation(ZozAnimCurveBase::eMirrorRepetition);
        curve->SetPreExtrapolationCount(3);
        curve->SetPostExtrapolation(ZozAnimCurveBase::eRelativeRepetition);
        curve->GetKFCurve()->SetValue(0.5f);
        std::string bytes = Stored(*curve, legacy);

        zudavi_test::ReadBack file(bytes, GetParam());
        ASSERT_TRUE(file.mOpened);
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("Curve"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        EXPECT_EQ(io.FieldReadI("KeyVer"), legacy ? 4007 : 4009);
        io.FieldReadResetPosition();
        ZozAnimCurveKFCurve* back = NewCurve();
        EXPECT_TRUE(back->Retrieve(&io)) << legacy;
        io.FieldReadBlockEnd();
        EXPECT_FALSE(file.mStatus.Error()) << file.mStatus.GetErrorString();
        ASSERT_EQ(back->KeyGetCount(), 3) << legacy;
        EXPECT_EQ(back->GetPreExtrapolation(), ZozAnimCurveBase::eMirrorRepetition);
        EXPECT_EQ(back->GetPreExtrapolationCount(), 3ul);
        // Relative repetition is written as constant before 4009.
        EXPECT_EQ(back->GetPostExtrapolation(),
                  legacy ? ZozAnimCurveBase::eConstant : ZozAnimCurveBase::eRelativeRepetition);
        EXPECT_EQ(back->GetKFCurve()->GetValue(), 0.5f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(back->KeyGetTime(i), curve->KeyGetTime(i));
            EXPECT_EQ(back->KeyGetInterpolation(i), curve->KeyGetInterpolation(i));
            EXPECT_EQ(back->KeyGetTangentMode(i, true), curve->KeyGetTangentMode(i, true));
        }
        for (double s = -2; s <= 5; s += 0.25)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << legacy << " at " << s;
    }
}

TEST_P(AnimCurveStoreTest, WithoutEngineNothingIsStored)
{
    ZozAnimCurveKFCurve* curve = NewCurve();
    curve->SetKFCurve(nullptr);
    ZozIO::BinaryType type = GetParam();
    zudavi_test::WriteFile(type, zudavi_test::VersionFor(type),
                           [&](ZozIO& io) { EXPECT_FALSE(curve->Store(&io, false)); });
}

INSTANTIATE_TEST_SUITE_P(Both, AnimCurveStoreTest, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));

} // namespace
