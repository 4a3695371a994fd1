// Keyed curves written into ZOZ files through the record stream and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "io_fixture.h"
#include "zudavi/animation/kfcurve.h"
#include "zudavi/animation/kfcurvestream.h"
#include "zudavi/fileio/zoziocurvestream.h"
#include "zudavi/objects/zozmanager.h"

using namespace zudavi;
using zudavi_test::ReadBack;
using zudavi_test::WriteFile;

namespace {

// Rounds to whole ticks, so that the same number of seconds gives the same time wherever it is
// used and key times can be compared exactly.
ZozTime Sec(double seconds)
{
    return ZozTime(int64_t(std::llround(seconds * double(ZozTime::sTicksPerSecond))));
}

constexpr int kCubicUser = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_USER;
constexpr int kCubicAuto = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_AUTO;

// The arguments of one key in short form. The two data values go to the key as they are, and a row
// that does not need them leaves them at zero.
struct Row
{
    double mSeconds;
    float mValue;
    int mFlags;
    float mData0 = 0.0f;
    float mData1 = 0.0f;
};

// Runs each test for a binary type and owns the curves it touches. Curves made by Build or read
// back from a file belong in mCurves, and TearDown destroys them before the manager. A curve left
// out of the list would not be destroyed.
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
    // Makes a curve from the rows and hands it to mCurves at once, so the caller must not destroy
    // the result. An empty list gives a curve without keys.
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

// A suite of its own for tests that run once, because a test suite cannot mix TEST_F with TEST_P.
// It has no parameter, so its tests must not call GetParam.
class ZozIOCurveStreamText : public ZozIOCurveStreamTest
{
};

} // namespace

// Stores a curve at four key versions and compares the curve read back with the source. The
// version is passed to the store call alone; the reader is given none and has to find it in the
// records.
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
        // A file is built afresh for each version, with the curve's records inside a block of
        // their own so that they are read as one level.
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
        // From 4007 on the keys are stored as arrays, and the presence of this record shows that
        // the array form was really written. Reading it uses it up, so the position is reset
        // before the curve is read.
        if (version >= 4007) {
            EXPECT_TRUE(io.FieldReadBegin("KeyAttrRefCount"));
            int count = 0;
            io.FieldReadArrayUI(count);
            EXPECT_GE(count, 1);
            io.FieldReadResetPosition();
        }
        KFCurve* back = KFCurveCreate(&io, false, true);
        ASSERT_TRUE(back) << version;
        // Registered before the checks that follow, so that the curve is still destroyed if one of
        // them ends the test.
        mCurves.push_back(back);
        io.FieldReadBlockEnd();
        EXPECT_FALSE(file.mStatus.Error()) << version << " " << file.mStatus.GetErrorString();
        ASSERT_EQ(back->KeyGetCount(), 6) << version;
        EXPECT_EQ(back->GetValue(), 0.5f);
        EXPECT_EQ(back->GetPreExtrapolation(), KFCurve::eExtrapolationMirrorRepetition);
        EXPECT_EQ(back->GetPreExtrapolationCount(), -1);
        // Samples from a second before the first key to a second after the last, 57 points in all,
        // which takes in the extrapolation as well as every segment. An eighth is exact in binary,
        // so the steps add up without drift. Values are compared instead of key data, since the
        // versions store the slopes differently.
        for (double s = -1; s <= 6; s += 0.125)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << version << " at " << s;
    }
}

// A damaged key must cost that key alone. The reader looks for the next value of the time type and
// goes on from there.
TEST_P(ZozIOCurveStreamTest, BinaryKeyListResynchronisesOnTheTimeType)
{
    ZozIO::BinaryType type = GetParam();
    // Three linear keys; the second lacks its interpolation letter.
    std::string bytes = WriteFile(type, zudavi_test::VersionFor(type), [&](ZozIO& io) {
        io.FieldWriteD("Default", 7.0);
        io.FieldWriteI("KeyVer", 4005);
        // The count still says 3 although one key is incomplete. Keys follow each other in a
        // single record as time, value and letter, so after 2.0 the reader meets a time where the
        // letter should be.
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
    // The call returns true although the status holds an error: the curve is usable, with the
    // damaged key missing. A caller that needs to know about the loss has to look at the status.
    ASSERT_TRUE(curve->ZozRetrieve(&file.IO(), false, false));
    EXPECT_EQ(file.mStatus.GetCode(), ZozStatus::eFailure);
    EXPECT_STREQ(file.mStatus.GetErrorString(), "Corrupted animation data.");
    // The keys at 0 and 2 seconds remain, and the last one moves up to index 1.
    ASSERT_EQ(curve->KeyGetCount(), 2);
    EXPECT_EQ(curve->KeyGetTime(1), Sec(2));
    EXPECT_EQ(curve->KeyGetValue(1), 3.0f);
    EXPECT_EQ(curve->GetValue(), 7.0f);
}

// The Default record decides whether there is a curve at all. Without it creation gives null, even
// though the level holds another record.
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
            // This call takes the version and the form explicitly, and the file header is then
            // begun and ended by hand before the first record is written.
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
            // The comment spells out the flags by name, here those of the auto keys.
            EXPECT_NE(text.find(";KeyAttrFlags: Cubic|TangeantAuto"), std::string::npos) << version;
        }
        // Compares two truths, so it checks both that 4009 writes the comment and that the other
        // three versions do not.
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
        // The keys end at 4 seconds here, so the samples again reach one second past both ends.
        for (double s = -1; s <= 5; s += 0.125)
            EXPECT_NEAR(back->Evaluate(Sec(s)), curve->Evaluate(Sec(s)), 1e-4f) << version << " at " << s;
    }
}

namespace {

// A curve's records in a "Curve" block of a binary (of the type) or text file; compressed arrays when asked.
std::string CurveBlockFile(ZozIO::BinaryType type, bool text, bool compress, const std::function<void(ZozIO&)>& body)
{
    // As in the other writers, the stream and the status are declared outside the scope that ends
    // the ZozIO, since the bytes are returned after it.
    zudavi_test::MemoryStream stream;
    ZozStatus status;
    {
        // Text files are written as the 64-bit type writes them.
        if (text)
            type = ZozIO::eBinary64;
        ZozIO io(type, status);
        io.Zoz7Support(true);
        if (compress) {
            io.CompressArrays(true);
            // A minimum of 0 lets even arrays of one or two elements be compressed; with a higher
            // limit the small curves of these tests could be stored as they are and prove nothing.
            io.CompressMinimumSize(0);
        }
        // The version follows the type, which is why the type is settled for text files before the
        // ZozIO is made.
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, zudavi_test::VersionFor(type), !text));
        EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
        EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
        io.FieldWriteBegin("Curve");
        io.FieldWriteBlockBegin();
        body(io);
        io.FieldWriteBlockEnd();
        io.FieldWriteEnd();
        EXPECT_TRUE(io.ProjectClose());
    }
    return stream.mBytes;
}

// Everything a read of the key records leaves behind: the arrays (null or not, their counts and bytes), then
// what each record name gives when begun again, and the status.
std::string KeyArraysTrace(const std::string& bytes, ZozIO::BinaryType type, bool wordsAsIntegers, bool longWay)
{
    // The file object stays alive until the trace is complete, because the arrays may point
    // straight into the records it holds. The two early results are plain words, equal for both
    // ways of reading, so a caller comparing traces has to check separately that real ones came
    // back.
    ReadBack file(bytes, type);
    if (!file.mOpened)
        return "unopened";
    ZozIO& io = file.IO();
    if (!io.FieldReadBegin("Curve") || !io.FieldReadBlockBegin())
        return "no block";
    ZozIOCurveStream stream(io);
    KFCurveKeyArrays arrays;
    // An unlikely starting count shows whether the read sets it even when there are no times.
    arrays.mTimeCount = -7;
    // Naming the base class in the call bypasses the override and runs the general version on the
    // same object, so both ways start from the same state.
    if (longWay)
        stream.KFCurveRecordStream::ReadKeyArrays(arrays, wordsAsIntegers);
    else
        stream.ReadKeyArrays(arrays, wordsAsIntegers);
    std::string trace;
    // Writes whether the pointer is set, the count and then the raw bytes of the items. Comparing
    // bytes makes floats match bit for bit, and the count is written even when the pointer is
    // null.
    auto add = [&](const char* name, const void* items, int count, size_t size) {
        trace += std::string(name) + (items ? " set " : " null ") + std::to_string(count) + ":";
        if (items && count > 0)
            trace.append(static_cast<const char*>(items), size_t(count) * size);
        trace += ";";
    };
    add("times", arrays.mTimes, arrays.mTimeCount, sizeof(int64_t));
    add("values", arrays.mValues, arrays.mValueCount, sizeof(float));
    // Values and doubles share one count, as a curve's values come in one form or the other.
    add("doubles", arrays.mDoubles, arrays.mValueCount, sizeof(double));
    add("flags", arrays.mFlags, arrays.mFlagCount, sizeof(uint32_t));
    add("words", arrays.mWords, arrays.mWordCount, sizeof(uint32_t));
    add("counts", arrays.mCounts, arrays.mCountCount, sizeof(uint32_t));
    // Begins each name once more to see what the read left behind: a record used up by one way and
    // not by the other gives a different line here. Other stands for a record the key read has no
    // business with.
    for (const char* name : {"KeyTime", "KeyValueFloat", "KeyValueDouble", "KeyAttrFlags", "KeyAttrDataFloat",
                             "KeyAttrRefCount", "Other"}) {
        const bool begun = io.FieldReadBegin(name);
        trace += std::string(name) + (begun ? " " + std::to_string(io.FieldReadGetCount()) : " -") + ";";
        if (begun)
            io.FieldReadEnd();
    }
    trace += std::to_string(int(file.mStatus.GetCode())) + file.mStatus.GetErrorString();
    return trace;
}

// Writes one array record under the name. An empty list still writes the record, with an array of
// no elements, which is a different case from a record that is missing.
void WriteInts(ZozIO& io, const char* name, std::initializer_list<int> items)
{
    std::vector<int> values(items);
    io.FieldWriteBegin(name);
    io.FieldWriteArrayI(int(values.size()), values.data());
    io.FieldWriteEnd();
}

void WriteFloats(ZozIO& io, const char* name, std::initializer_list<float> items)
{
    std::vector<float> values(items);
    io.FieldWriteBegin(name);
    io.FieldWriteArrayF(int(values.size()), values.data());
    io.FieldWriteEnd();
}

// Key times are 64-bit, so they go through the long long form of the array.
void WriteTimes(ZozIO& io, const char* name, std::initializer_list<long long> items)
{
    std::vector<long long> values(items);
    io.FieldWriteBegin(name);
    io.FieldWriteArrayLL(int(values.size()), values.data());
    io.FieldWriteEnd();
}

} // namespace

// The stream's own read of the key records against the long way of the record stream interface, on curves of
// every shape a writer makes and on records a writer does not make: the same arrays and the same records read.
TEST_P(ZozIOCurveStreamTest, KeyArraysReadAsTheLongWayReadsThem)
{
    ZozIO::BinaryType type = GetParam();
    // Each case is a label and a function that writes its records. The functions are kept and run
    // once per file form, so the same content is tested in all of them.
    std::vector<std::pair<std::string, std::function<void(ZozIO&)>>> cases;
    // The curve is built right away but written later. The pointer kept in the function stays good
    // because the fixture holds the curve until TearDown, and the version is copied because the
    // loop variable is gone by then.
    auto stored = [&](const char* label, std::initializer_list<Row> rows, int version) {
        KFCurve* curve = Build(rows);
        cases.emplace_back(std::string(label) + " " + std::to_string(version),
                           [curve, version](ZozIO& io) { curve->ZozStore(&io, false, false, version); });
    };
    constexpr int kTcb = KFCURVE_INTERPOLATION_CUBIC | KFCURVE_TANGEANT_TCB;
    // Both of these versions store keys as arrays, which is the form ReadKeyArrays reads.
    for (int version : {4007, 4009}) {
        stored("no keys", {}, version);
        stored("one key", {{0, 1, kCubicAuto}}, version);
        // Two keys with equal attributes beside two with different ones: the first pair can share
        // one attribute entry, the second needs an entry for each.
        stored("two shared", {{0, 1, kCubicAuto}, {1, 2, kCubicAuto}}, version);
        stored("two apart", {{0, 1, KFCURVE_INTERPOLATION_LINEAR}, {1, 2, kCubicUser, 0.5f, -0.5f}}, version);
        stored("every interpolation",
               {{0, 0, KFCURVE_INTERPOLATION_CONSTANT},
                {1, 1, KFCURVE_INTERPOLATION_CONSTANT | KFCURVE_CONSTANT_NEXT},
                {2, 2, KFCURVE_INTERPOLATION_LINEAR},
                {3, 3, kCubicAuto},
                {4, 4, kCubicUser | KFCURVE_WEIGHTED_ALL, 1, 2},
                {5, 5, kTcb, 0.25f, 0.75f},
                {6, 6, kCubicUser | KFCURVE_GENERIC_BREAK, -1, 2}},
               version);
        // A curve of 300 keys whose kind repeats every 3 and whose data repeats every 5, so
        // neighbouring keys seldom match. Key 6, for example, lies at 3 seconds with the value 6,
        // user tangents and a first data value of 1.
        KFCurve* many = Build({});
        for (int k = 0; k < 300; ++k) {
            KFCurveKey key(Sec(k * 0.5), float(k % 7), k % 3 == 0 ? kCubicUser : kCubicAuto, float(k % 5), 0.0f);
            many->KeyAdd(key.mTime, key);
        }
        cases.emplace_back("many " + std::to_string(version),
                           [many, version](ZozIO& io) { many->ZozStore(&io, false, false, version); });
    }
    // Records no writer makes: missing, empty, short, of another type, twice, or scalars.
    cases.emplace_back("nothing", [](ZozIO& io) { io.FieldWriteI("Other", 1); });
    cases.emplace_back("empty times", [](ZozIO& io) {
        WriteTimes(io, "KeyTime", {});
        WriteFloats(io, "KeyValueFloat", {1});
    });
    // The array is there under the right name, but its elements are floats where 64-bit times are
    // wanted.
    cases.emplace_back("times as floats", [](ZozIO& io) {
        WriteFloats(io, "KeyTime", {1, 2});
        WriteFloats(io, "KeyValueFloat", {1, 2});
    });
    cases.emplace_back("scalar time", [](ZozIO& io) {
        io.FieldWriteI("KeyTime", 5);
        WriteFloats(io, "KeyValueFloat", {1});
    });
    // The lengths disagree on purpose: three times, two values, one flag, three data words and no
    // counts.
    cases.emplace_back("doubles, short flags, no counts", [](ZozIO& io) {
        WriteTimes(io, "KeyTime", {0, 100, 200});
        std::vector<double> doubles{1.5, 2.5};
        io.FieldWriteBegin("KeyValueDouble");
        io.FieldWriteArrayD(int(doubles.size()), doubles.data());
        io.FieldWriteEnd();
        WriteInts(io, "KeyAttrFlags", {8});
        WriteFloats(io, "KeyAttrDataFloat", {0, 0, 0});
    });
    // Eight words make four for each of the two flags. As integers they fit the read that asks for
    // integer words, and they are the wrong type for the other.
    cases.emplace_back("words as integers, values as integers", [](ZozIO& io) {
        WriteTimes(io, "KeyTime", {0, 100});
        WriteInts(io, "KeyValueFloat", {1, 2});
        WriteInts(io, "KeyAttrFlags", {8, 4});
        WriteInts(io, "KeyAttrDataFloat", {1, 2, 3, 4, 5, 6, 7, 8});
        WriteInts(io, "KeyAttrRefCount", {1, 1});
    });
    // The second pass writes different numbers, so the trace shows which of the two records was
    // taken as well as which one is left.
    cases.emplace_back("every record twice", [](ZozIO& io) {
        for (int pass = 0; pass < 2; ++pass) {
            WriteTimes(io, "KeyTime", {0, 100 + pass});
            WriteFloats(io, "KeyValueFloat", {1, float(pass)});
            WriteInts(io, "KeyAttrFlags", {8 + pass});
            WriteFloats(io, "KeyAttrDataFloat", {0, 0, 0, float(pass)});
            WriteInts(io, "KeyAttrRefCount", {2 - pass});
        }
    });
    cases.emplace_back("empty arrays after the times", [](ZozIO& io) {
        WriteTimes(io, "KeyTime", {0});
        WriteFloats(io, "KeyValueFloat", {});
        WriteInts(io, "KeyAttrFlags", {});
        WriteFloats(io, "KeyAttrDataFloat", {});
        WriteInts(io, "KeyAttrRefCount", {});
    });
    // Whatever the general way makes of names in other letter case, the direct one has to do the
    // same.
    cases.emplace_back("names in other case", [](ZozIO& io) {
        WriteTimes(io, "keytime", {0, 100});
        WriteFloats(io, "KEYVALUEFLOAT", {1, 2});
        WriteInts(io, "KeyAttrFlags", {8});
    });
    for (bool text : {false, true}) {
        for (bool compress : {false, true}) {
            // Leaves three forms to test: plain binary, compressed binary and text.
            if (text && compress)
                continue;
            for (const auto& [label, body] : cases) {
                std::string bytes = CurveBlockFile(type, text, compress, body);
                for (bool integers : {false, true}) {
                    std::string shortcut = KeyArraysTrace(bytes, text ? ZozIO::eBinary64 : type, integers, false);
                    std::string longWay = KeyArraysTrace(bytes, text ? ZozIO::eBinary64 : type, integers, true);
                    EXPECT_EQ(shortcut, longWay) << label << (text ? " text" : " binary")
                                                 << (compress ? " compressed" : "") << (integers ? " integers" : "");
                    // Finding the prefix at position 0 means that the arrays were really read.
                    // Without this, two traces that both said "unopened" would count as equal.
                    EXPECT_EQ(shortcut.rfind("times ", 0), 0u)
                        << label << (text ? " text" : " binary") << (compress ? " compressed" : "") << ": " << shortcut;
                }
            }
        }
    }
}

// Arrays stored as is are read where the record holds them, compressed ones the long way: each array header
// damaged in turn (its count, encoding and byte length) reads as the long way reads it, a whole curve's too.
TEST_P(ZozIOCurveStreamTest, DamagedStoredArraysReadAsTheLongWayReadsThem)
{
    ZozIO::BinaryType type = GetParam();
    // Elements no other bytes of the file repeat, so that each array's header is found just before them.
    const std::vector<long long> times{0x0123456789A0LL, 0x0123456789B0LL, 0x0123456789C0LL};
    const std::vector<float> values{1234.5f, 2345.5f, 3456.5f};
    const std::vector<int> flags{0x51A00008, 0x51A00004};
    const std::vector<float> words{11.25f, 12.25f, 13.25f, 14.25f, 15.25f, 16.25f, 17.25f, 18.25f};
    const std::vector<int> counts{0x1FA00001, 0x1FA00002};
    // Written without compression, so the elements lie in the file as they do in memory and can be
    // found by searching for their bytes.
    std::string bytes = CurveBlockFile(type, false, false, [&](ZozIO& io) {
        io.FieldWriteBegin("KeyTime");
        io.FieldWriteArrayLL(int(times.size()), times.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("KeyValueFloat");
        io.FieldWriteArrayF(int(values.size()), values.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("KeyAttrFlags");
        io.FieldWriteArrayI(int(flags.size()), flags.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("KeyAttrDataFloat");
        io.FieldWriteArrayF(int(words.size()), words.data());
        io.FieldWriteEnd();
        io.FieldWriteBegin("KeyAttrRefCount");
        io.FieldWriteArrayI(int(counts.size()), counts.data());
        io.FieldWriteEnd();
    });
    // Points at the first element of each array; its bytes are what the search below looks for.
    const struct
    {
        const char* mLabel;
        const void* mFirst;
        size_t mSize;
    } arrays[] = {{"times", times.data(), sizeof(long long)},
                  {"values", values.data(), sizeof(float)},
                  {"flags", flags.data(), sizeof(int)},
                  {"words", words.data(), sizeof(float)},
                  {"counts", counts.data(), sizeof(int)}};
    // A header word (0 the count, 1 the encoding, 2 the byte length) set to a value, or moved by it.
    const struct
    {
        const char* mLabel;
        int mWord;
        bool mRelative;
        int32_t mValue;
    } damages[] = {{"count 0", 0, false, 0},
                   {"count -1", 0, false, -1},
                   {"count one less", 0, true, -1},
                   {"count one more", 0, true, 1},
                   {"count largest", 0, false, 0x7FFFFFFF},
                   {"encoding 1", 1, false, 1},
                   {"encoding 2", 1, false, 2},
                   {"length less", 2, true, -1},
                   {"length more", 2, true, 1},
                   {"length past the end", 2, false, 0x7FFFFFF0},
                   {"length 0", 2, false, 0}};
    for (const auto& array : arrays) {
        const std::string first(static_cast<const char*>(array.mFirst), array.mSize);
        const size_t at = bytes.find(first);
        ASSERT_NE(at, std::string::npos) << array.mLabel;
        // The header is three words of four bytes directly before the elements, so there must be
        // at least 12 bytes in front of them to step back over.
        ASSERT_GE(at, 12u) << array.mLabel;
        for (const auto& damage : damages) {
            std::string damaged = bytes;
            // Steps back to the header and forward to the chosen word: the count is 12 bytes
            // before the elements, the encoding 8 and the byte length 4.
            char* word = &damaged[at - 12 + 4 * size_t(damage.mWord)];
            int32_t changed;
            // Copied out and back with memcpy because the word may lie at any address within the
            // string, aligned for an int or not.
            std::memcpy(&changed, word, sizeof(changed));
            changed = damage.mRelative ? changed + damage.mValue : damage.mValue;
            std::memcpy(word, &changed, sizeof(changed));
            for (bool integers : {false, true}) {
                std::string shortcut = KeyArraysTrace(damaged, type, integers, false);
                std::string longWay = KeyArraysTrace(damaged, type, integers, true);
                EXPECT_EQ(shortcut, longWay) << array.mLabel << " " << damage.mLabel << (integers ? " integers" : "");
            }
            // The keys a curve builds from the arrays as they lie in the record, and from the long way's copies.
            std::string curves[2];
            for (int way = 0; way < 2; ++way) {
                std::string& trace = curves[way];
                // Each way opens the file anew, since reading uses up the records the other would
                // need.
                ReadBack file(damaged, type);
                ASSERT_TRUE(file.mOpened);
                ZozIO& io = file.IO();
                // A byte length the record does not hold leaves the level unread.
                if (!io.FieldReadBegin("Curve") || !io.FieldReadBlockBegin()) {
                    // Still compared below: if one way could enter the block and the other could
                    // not, the two traces would differ.
                    trace = "no block";
                    continue;
                }
                ZozIOCurveStream stream(io);
                KFCurveKeyArrays read;
                if (way == 0)
                    stream.ReadKeyArrays(read, false);
                else
                    stream.KFCurveRecordStream::ReadKeyArrays(read, false);
                KFCurve* curve = KFCurveCreate();
                mCurves.push_back(curve);
                // The curve may accept or refuse damaged arrays; what counts is that both ways
                // lead to the same answer. The arrays are used while the file is still open, as
                // the first way may hand over pointers into its records.
                const bool sound = curve->KeyArraysSet(read.mTimes, read.mTimeCount, false, read.mValues, read.mDoubles,
                                                       read.mValueCount, read.mFlags, read.mFlagCount, read.mWords,
                                                       read.mWordCount, read.mCounts, read.mCountCount);
                trace = sound ? "sound;" : "unsound;";
                // Keys are listed even after a refusal, so anything the call left in the curve is
                // compared too.
                for (int k = 0; k < curve->KeyGetCount(); ++k) {
                    KFCurveKey key = curve->KeyGet(k);
                    trace += std::to_string(key.mTime.Get()) + " " + std::to_string(key.mValue) + " " +
                             std::to_string(key.mFlags) + " " + std::to_string(key.mData[0]) + " " +
                             std::to_string(key.mData[3]) + ";";
                }
            }
            EXPECT_EQ(curves[0], curves[1]) << array.mLabel << " " << damage.mLabel;
        }
    }
}

// The stream's named reads against the record stream's own, on records of every kind a curve's level may hold:
// the same values, and the same records left read for the reads after them.
TEST_P(ZozIOCurveStreamTest, NamedReadsReadAsTheRecordStreamReadsThem)
{
    ZozIO::BinaryType type = GetParam();
    // KeyVer is written twice with different numbers, and the last name is in lower case, to test
    // repeated records and the matching of letter case.
    std::string bytes = CurveBlockFile(type, false, false, [](ZozIO& io) {
        io.FieldWriteI("KeyVer", 4009);
        io.FieldWriteI("KeyVer", 4008);
        io.FieldWriteD("Default", 2.5);
        io.FieldWriteLL("Wide", 0x123456789LL);
        io.FieldWriteCH("Letter", 'K');
        io.FieldWriteS("Text", "word");
        io.FieldWriteBegin("Empty");
        io.FieldWriteEnd();
        WriteInts(io, "Ints", {3, 4});
        io.FieldWriteI("keycount", 9);
    });
    // KeyVer is asked for once more than it was written, and the key count in three spellings. A
    // missing name and an empty one are included as well.
    const char* names[] = {"KeyVer", "KeyVer", "KeyVer",   "Default",  "Wide",     "Letter",  "Text",
                           "Empty",  "Ints",   "keycount", "KEYCOUNT", "KeyCount", "Missing", "Pre-Extrapolation",
                           ""};
    std::string traces[2];
    for (int way = 0; way < 2; ++way) {
        ReadBack file(bytes, type);
        ASSERT_TRUE(file.mOpened);
        ZozIO& io = file.IO();
        ASSERT_TRUE(io.FieldReadBegin("Curve") && io.FieldReadBlockBegin());
        ZozIOCurveStream curveStream(io);
        std::string& trace = traces[way];
        for (const char* name : names) {
            // The default of -7 matches no value in the file, so a default in the trace can be
            // told from something read. Each name is read and then begun, so the second call shows
            // whether the first used its record up.
            trace += std::string(name) + " " +
                     std::to_string(way == 0 ? curveStream.ReadI(name, -7) : io.FieldReadI(name, -7)) + ";";
            const bool begun = way == 0 ? curveStream.ReadBegin(name) : io.FieldReadBegin(name);
            trace += begun ? std::to_string(io.FieldReadGetRemain()) + ";" : "-;";
            if (begun)
                io.FieldReadEnd();
        }
        // A null name must give the default. The general read is not called with null here; its
        // side just adds the -7 that is expected.
        trace += std::to_string(way == 0 ? curveStream.ReadI(nullptr, -7) : -7);
        trace += (way == 0 ? curveStream.ReadBegin(nullptr) : io.FieldReadBegin(nullptr)) ? "begun" : "-";
        trace += std::to_string(int(file.mStatus.GetCode()));
    }
    // Equal traces mean equal values, equal remaining counts and equal status after the same calls
    // in the same order.
    EXPECT_EQ(traces[0], traces[1]);
    // Guards against both ways failing alike: the first KeyVer must really have been read as 4009.
    EXPECT_NE(traces[0].find("KeyVer 4009;"), std::string::npos) << traces[0];
}

// Runs the parameterised tests once for each binary type. The text suite is not part of this and
// runs a single time.
INSTANTIATE_TEST_SUITE_P(Both, ZozIOCurveStreamTest, ::testing::Values(ZozIO::eBinary32, ZozIO::eBinary64));
