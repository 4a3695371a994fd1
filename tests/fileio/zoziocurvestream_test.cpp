// Keyed curves written into ZOZ files through the record stream and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "io_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;
using zudavi_test::ReadBack;
using zudavi_test::WriteFile;

namespace {

ZozTime Sec(double seconds)
{
    return ZozTime(int64_t(std::llround(seconds * double(ZozTime::sTicksPerSecond))));
}

constexpr int kCubicUser = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER;
constexpr int kCubicAuto = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;

struct Row
{
    double mSeconds;
    float mValue;
    int mFlags;
    float mData0 = 0.0f;
    float mData1 = 0.0f;
};

class ZozIOCurveStreamTest : public ::testing::TestWithParam<ZozIO::BinaryType>
{
protected:
    void SetUp() override { mManager = ZozManager::Create(); }
    void TearDown() override
    {
        for (KFCurve* curve : mCurves)
            curve->Destroy();
        mManager->Destroy();
    }
    KFCurve* Build(std::initializer_list<Row> rows)
    {
        KFCurve* curve = KFCurveCreate();
        mCurves.push_back(curve);
        for (const Row& row : rows) {
            KFCurveKey key(Sec(row.mSeconds), row.mValue, row.mFlags, row.mData0, row.mData1);
            curve->KeyAdd(key.mTime, key);
        }
        return curve;
    }
    ZozManager* mManager = nullptr;
    std::vector<KFCurve*> mCurves;
};

class ZozIOCurveStreamText : public ZozIOCurveStreamTest
{
};

} // namespace

TEST_P(ZozIOCurveStreamTest, CurvesRoundTripAtEveryVersion)
{
    ZozIO::BinaryType type = GetParam();
    for (int version : {4004, 4005, 4007, 4009}) {
        // Auto keys before the user ones: a user key's next-left value before an auto key is an auto value,
        // which the slopes of version 4004 do not carry.
        KFCurve* curve = Build({{0, 0, KFCURVE_INTERPOLATION_CONSTANT | KFCURVE_CONSTANT_NEXT},
                                {1, 2, KFCURVE_INTERPOLATION_LINEAR},
                                {2, 4, kCubicAuto},
                                {3, 1, kCubicAuto},
                                {4, 1, kCubicUser | KFCURVE_WEIGHTED_ALL, 1, 1},
                                {5, 0, kCubicUser | KFCURVE_GENERIC_BREAK, -1, 2}});
        curve->SetValue(0.5f);
        curve->SetPreExtrapolation(KFCurve::eExtrapolationMirrorRepetition);
        curve->SetPreExtrapolationCount(-1);
        std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
            io.FieldWriteBegin("Curve");
            io.FieldWriteBlockBegin();
            EXPECT_TRUE(curve->ZozStore(&io, false, true, version));
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
        });
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened);
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("Curve"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        if (version >= 4007) {
            EXPECT_TRUE(io.FieldReadBegin("KeyAttrRefCount"));
            int count = 0;
            io.FieldReadArrayUI(count);
            EXPECT_GE(count, 1);
            io.FieldReadResetPosition();
        }
        KFCurve* back = KFCurveCreate(&io, false, true);
        ASSERT_TRUE(back) << version;
        mCurves.push_back(back);
        io.FieldReadBlockEnd();
        EXPECT_FALSE(file.mStatus.Error()) << version << " " << file.mStatus.GetErrorString();
        ASSERT_EQ(back->KeyGetCount(), 6) << version;
        EXPECT_EQ(back->GetValue(), 0.5f);
        EXPECT_EQ(back->GetPreExtrapolation(), KFCurve::eExtrapolationMirrorRepetition);
        EXPECT_EQ(back->GetPreExtrapolationCount(), -1);
        for (double s = -1; s <= 6; s += 0.125)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << version << " at " << s;
    }
}

TEST_P(ZozIOCurveStreamTest, BinaryKeyListResynchronisesOnTheTimeType)
{
    ZozIO::BinaryType type = GetParam();
    // Three linear keys; the second lacks its interpolation letter.
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        io.FieldWriteD("Default", 7.0);
        io.FieldWriteI("KeyVer", 4005);
        io.FieldWriteI("KeyCount", 3);
        io.FieldWriteBegin("Key");
        io.FieldWriteT(Sec(0));
        io.FieldWriteD(1.0);
        io.FieldWriteCH('L');
        io.FieldWriteT(Sec(1));
        io.FieldWriteD(2.0);
        io.FieldWriteT(Sec(2));
        io.FieldWriteD(3.0);
        io.FieldWriteCH('L');
        io.FieldWriteEnd();
    });
    ReadBack file(bytes, type);
    ASSERT_TRUE(file.mOpened);
    KFCurve* curve = KFCurveCreate();
    mCurves.push_back(curve);
    ASSERT_TRUE(curve->ZozRetrieve(&file.IO(), false, false));
    EXPECT_EQ(file.mStatus.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(file.mStatus.GetErrorString(), "Corrupted animation data.");
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));
    EXPECT_EQ(curve->KeyGetValue(1), 3.0f);
    EXPECT_EQ(curve->GetValue(), 7.0f);
}

TEST_P(ZozIOCurveStreamTest, NoDefaultRecordNoCurve)
{
    ZozIO::BinaryType type = GetParam();
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) { io.FieldWriteI("X", 1); });
    ReadBack file(bytes, type);
    ASSERT_TRUE(file.mOpened);
    EXPECT_EQ(KFCurveCreate(&file.IO(), false, false), nullptr);
}

// Text files carry the same records, with the flag and data comments on lines of their own before them.
TEST_F(ZozIOCurveStreamText, CurvesRoundTripThroughTextFiles)
{
    for (int version : {4004, 4005, 4007, 4009}) {
        KFCurve* curve = Build({{0, 0, kCubicAuto},
                                {1, 2, kCubicAuto},
                                {2, 2, KFCURVE_INTERPOLATION_LINEAR},
                                {3, 1, kCubicUser | KFCURVE_WEIGHTED_ALL, 1, 1},
                                {4, 0, kCubicUser | KFCURVE_GENERIC_BREAK, -1, 2}});
        curve->SetValue(0.25f);
        zudavi_test::MemoryStream stream;
        ZozStatus status;
        {
            ZozIO io(ZozIO::eBinary64, status);
            io.Zoz7Support(true);
            ASSERT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, 7700, false));
            ASSERT_TRUE(io.ProjectWrite_BeginFileHeader());
            ASSERT_TRUE(io.ProjectWrite_EndFileHeader());
            io.FieldWriteBegin("Curve");
            io.FieldWriteBlockBegin();
            EXPECT_TRUE(curve->ZozStore(&io, false, true, version));
            io.FieldWriteBlockEnd();
            io.FieldWriteEnd();
            ASSERT_TRUE(io.ProjectClose());
        }
        const std::string& text = stream.mBytes;
        // The data comment goes with the integer form of the data words, which 4007 does not use.
        if (version >= 4007) {
            EXPECT_NE(text.find(";KeyAttrFlags: Cubic|TangeantAuto"), std::string::npos) << version;
        }
        EXPECT_EQ(text.find(";KeyAttrDataFloat: ") != std::string::npos, version == 4009) << version;
        ReadBack file(text, ZozIO::eBinary64);
        ASSERT_TRUE(file.mOpened) << version;
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("Curve"));
        ASSERT_TRUE(io.FieldReadBlockBegin());
        KFCurve* back = KFCurveCreate(&io, false, true);
        ASSERT_TRUE(back) << version;
        mCurves.push_back(back);
        io.FieldReadBlockEnd();
        EXPECT_FALSE(file.mStatus.Error()) << version << " " << file.mStatus.GetErrorString();
        ASSERT_EQ(back->KeyGetCount(), 5) << version;
        EXPECT_EQ(back->GetValue(), 0.25f);
        for (double s = -1; s <= 5; s += 0.125)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << version << " at " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, ZozIOCurveStreamTest, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));
