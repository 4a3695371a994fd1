// Curves stored in ZOZ records and read back in both key formats, the extrapolation travelling with them.

#include "tests/animation/kfcurve_fixture.h"
#include "tests/fileio/io_fixture.h"
#include "zudavi/animation/zozanimcurvekfcurve.h"

using namespace zudavi;
using zudavi_test::Sec;

namespace {

// Writes a curve through ZozIO into bytes, reads them into a new curve and compares keys, default
// value and extrapolation. The test parameter picks the 32-bit or 64-bit binary records, while the
// legacy flag picks the key version inside them. Store and Retrieve work within a block that the
// caller has opened, so both sides must open the same "Curve" field and block first. Curves are
// created in a manager that lives for one test.
class AnimCurveStoreTest : public ::testing::TestWithParam<ZozIO::BinaryType>
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override { mManager->Destroy(); }

    // The cast is unchecked and relies on ZozAnimCurve::Create making a ZozAnimCurveKFCurve, which
    // gives access to the engine.
    ZozAnimCurveKFCurve* NewCurve() { return static_cast<ZozAnimCurveKFCurve*>(ZozAnimCurve::Create(mManager, "c")); }

    std::string Stored(ZozAnimCurve& curve, bool legacy)
    {
        ZozIO::BinaryType type = GetParam();
        return zudavi_test::WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            // The field and its block have to be open before Store and are closed in reverse
            // order, giving the nesting that the readers below walk through.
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
        // One key of each kind: linear, cubic with user tangents and weights, and TCB, so each has
        // to survive both formats.
        curve->KeySet(0, Sec(0), 1.0f, ZozAnimCurveDef::eInterpolationLinear);
        curve->KeySet(1, Sec(1), 3.0f, ZozAnimCurveDef::eInterpolationCubic, ZozAnimCurveDef::eTangentUser, 2.0f, -1.0f,
                      ZozAnimCurveDef::eWeightedAll, 0.25f, 0.5f);
        curve->KeySetTCB(2, Sec(2), 0.0f, 0.5f, 0.0f, -0.5f);
        curve->SetPreExtrapolation(ZozAnimCurveBase::eMirrorRepetition);
        curve->SetPreExtrapolationCount(3);
        curve->SetPostExtrapolation(ZozAnimCurveBase::eRelativeRepetition);
        // The default value belongs to the engine, so it is set there and read back from there.
        curve->GetKFCurve()->SetValue(0.5f);
        std::string bytes = Stored(*curve, legacy);

        zudavi_test::ReadBack file(bytes, GetParam());
        ASSERT_TRUE(file.mOpened);
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("Curve"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        // Reading the version moves on in the block. The reset that follows returns to its start,
        // so Retrieve sees the fields from the beginning.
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
        // Steps of 0.25 are exact in binary, so the loop takes 29 samples and ends on 5, covering
        // times before, between and after the keys at 0, 1 and 2 s.
        for (double s = -2; s <= 5; s += 0.25)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << legacy << " at " << s;
    }
}

// A listener on the engine hears the read's extrapolation writes one by one; without one the read takes a short
// way to the same fields and update id, from a fresh curve or one whose fields differ beforehand.
TEST_P(AnimCurveStoreTest, RetrieveLeavesTheSameWhetherOrNotAnyoneListens)
{
    ZozAnimCurveKFCurve* curve = NewCurve();
    curve->ResizeKeyBuffer(2);
    curve->KeySet(0, Sec(0), 1.0f, ZozAnimCurveDef::eInterpolationLinear);
    curve->KeySet(1, Sec(1), 2.0f, ZozAnimCurveDef::eInterpolationLinear);
    curve->SetPreExtrapolation(ZozAnimCurveBase::eRepetition);
    curve->SetPreExtrapolationCount(2);
    curve->SetPostExtrapolation(ZozAnimCurveBase::eKeepSlope);
    curve->SetPostExtrapolationCount(5);
    // Stored once, so both curves of each round read identical bytes and any difference comes from
    // the listener.
    const std::string bytes = Stored(*curve, false);

    struct Heard
    {
        int mEvents = 0;
        int mLastPreType = 0;
    };
    // Captures nothing, so it converts to a plain function pointer; its state arrives through the
    // object pointer given at registration.
    auto listen = [](KFCurve* engine, KFCurveEvent*, void* object) {
        auto* heard = static_cast<Heard*>(object);
        ++heard->mEvents;
        heard->mLastPreType = engine->GetPreExtrapolation();
    };
    for (bool fresh : {true, false}) {
        // The first curve is read with no listener and the second with one.
        ZozAnimCurveKFCurve* read[2] = {NewCurve(), NewCurve()};
        Heard heard;
        for (ZozAnimCurveKFCurve* back : read) {
            if (!fresh) {
                // Both values differ from the stored ones, mirror against plain repetition and 9
                // against 5, so the read has to overwrite them.
                back->SetPreExtrapolation(ZozAnimCurveBase::eMirrorRepetition);
                back->SetPostExtrapolationCount(9);
            }
        }
        // The engines are fetched once: fetching pushes the fields again.
        KFCurve* engines[2] = {read[0]->GetKFCurve(), read[1]->GetKFCurve()};
        // Registered only after the preset writes and the engine fetches, so the events counted
        // come from the read.
        engines[1]->CallbackRegister(listen, &heard);
        for (ZozAnimCurveKFCurve* back : read) {
            zudavi_test::ReadBack file(bytes, GetParam());
            ASSERT_TRUE(file.mOpened);
            ZozIO& io = file.IO();
            ASSERT_TRUE(io.FieldReadBegin("Curve"));
            ASSERT_TRUE(io.FieldReadBlockBegin());
            EXPECT_TRUE(back->Retrieve(&io));
            io.FieldReadBlockEnd();
        }
        EXPECT_GT(heard.mEvents, 0);
        EXPECT_EQ(heard.mLastPreType, int(ZozAnimCurveBase::eRepetition));
        KFCurve* quiet = engines[0];
        KFCurve* heardEngine = engines[1];
        // The ids are compared with each other, not with a fixed number: the short way must
        // advance the update id as far as the separate writes do.
        EXPECT_EQ(quiet->GetUpdateId(), heardEngine->GetUpdateId()) << fresh;
        EXPECT_EQ(quiet->GetEvent().mEventCount, heardEngine->GetEvent().mEventCount) << fresh;
        EXPECT_EQ(quiet->GetPreExtrapolation(), int(ZozAnimCurveBase::eRepetition));
        EXPECT_EQ(quiet->GetPreExtrapolationCount(), 2);
        EXPECT_EQ(quiet->GetPostExtrapolation(), int(ZozAnimCurveBase::eKeepSlope));
        EXPECT_EQ(quiet->GetPostExtrapolationCount(), 5);
        for (ZozAnimCurveKFCurve* back : read) {
            EXPECT_EQ(back->GetPreExtrapolation(), ZozAnimCurveBase::eRepetition) << fresh;
            EXPECT_EQ(back->GetPreExtrapolationCount(), 2ul) << fresh;
            EXPECT_EQ(back->GetPostExtrapolation(), ZozAnimCurveBase::eKeepSlope) << fresh;
            EXPECT_EQ(back->GetPostExtrapolationCount(), 5ul) << fresh;
        }
        // The engine lives on after this round but heard does not, so leaving the callback
        // registered would keep a dangling pointer.
        engines[1]->CallbackUnregister(listen, &heard);
    }
}

TEST_P(AnimCurveStoreTest, WithoutEngineNothingIsStored)
{
    ZozAnimCurveKFCurve* curve = NewCurve();
    // Takes the engine away from the curve; Store then has no keys to write and must report false.
    curve->SetKFCurve(nullptr);
    ZozIO::BinaryType type = GetParam();
    zudavi_test::WriteFile(type, zudavi_test::VersionFor(type),
                           [&](ZozIO& io) { EXPECT_FALSE(curve->Store(&io, false)); });
}

// Runs each test above once for each record width.
INSTANTIATE_TEST_SUITE_P(Both, AnimCurveStoreTest, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));

} // namespace
