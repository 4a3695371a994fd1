// The BVH writer: every file is read back by a strict reader of the plain format (tab-separated fields, braces
// on lines of their own, numbers with 3 decimals, each frame line holding what the hierarchy declares), and the
// rotations it reads are compared with the nodes' own.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host_api/bvhwriter.h"
#include "host_api/cloneanimator.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozamatrix.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/geometry/zozmesh.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

constexpr double kBvhPi = 3.14159265358979323846;

// One joint, kept in file order with parents before children. A frame line lists its values in the
// same order, so a joint's values are found by adding up the channel counts of the joints before
// it.
struct BvhReadJoint
{
    std::string mName;
    int mDepth = 0;
    // Names in declared order. ReaderRotation takes the last three as rotations, so positions,
    // where present, must come first.
    std::vector<std::string> mChannels;
    double mOffset[3] = {};
    bool mEndSite = false;
};

struct BvhFile
{
    std::vector<BvhReadJoint> mJoints;
    // Starts at -1 so that a count that was not read differs from a motion of 0 frames, which some
    // tests expect.
    int mFrames = -1;
    double mFrameTime = -1.0;
    std::vector<std::vector<double>> mLines;
};

// Splits at each tab and keeps empty fields, so two tabs and OFFSET give three fields. A line
// without tabs comes back as one field, hence the result has at least one element and callers may
// read f[0] and f.back() unchecked.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// A number as the writer must write it: an optional minus, digits, a point and exactly three decimals.
bool ReadNumber(const std::string& text, double& value)
{
    size_t point = text.find('.');
    // The distance 4 covers the point and three decimals: in 0.500 the point is at 1, and 5 - 1 =
    // 4. Negative zero is refused as text because as a number it would compare equal to zero.
    if (point == std::string::npos || point == 0 || text.size() - point != 4 || text == "-0.000")
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == point || (i == 0 && text[0] == '-'))
            continue;
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    // stod takes its decimal point from the current C locale, so a test that changes the locale
    // has to set it back before reading a file.
    value = std::stod(text);
    return true;
}

std::string Tabs(int count)
{
    return std::string(size_t(count), '\t');
}

// Reads the whole file or fails the test with the offending line.
BvhFile ReadBvh(const std::string& text)
{
    BvhFile file;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    size_t at = 0;
    // Past the last line this yields a marker that matches no expected line, so a file cut short
    // fails comparisons instead of being read out of range.
    auto next = [&]() -> std::string { return at < lines.size() ? lines[at++] : std::string("<end>"); };
    EXPECT_EQ(next(), "HIERARCHY");
    int depth = 0;
    bool inEndSite = false;
    // Indices into file.mJoints of the joints whose brace is still open, innermost last. They stay
    // valid when push_back moves the elements, which pointers would not.
    std::vector<int> open;
    while (at < lines.size() && lines[at] != "MOTION") {
        std::string line = next();
        size_t indent = line.find_first_not_of('\t');
        std::string body = line.substr(indent == std::string::npos ? line.size() : indent);
        std::vector<std::string> f = Fields(body);
        if (f[0] == "ROOT" || f[0] == "JOINT") {
            EXPECT_EQ(f.size(), 2u) << line;
            // Both sides must agree: the first joint has to be ROOT and later ones JOINT, which
            // rules out a second root.
            EXPECT_EQ(f[0] == "ROOT", file.mJoints.empty()) << line;
            BvhReadJoint joint;
            joint.mName = f[1];
            joint.mDepth = depth;
            EXPECT_EQ(int(indent), depth) << line;
            EXPECT_EQ(next(), Tabs(depth) + "{");
            // Fields under a joint line sit one tab deeper: depth + 1 empty fields come first.
            const size_t inner = size_t(depth) + 1;
            std::vector<std::string> offset = Fields(next());
            EXPECT_EQ(offset.size(), inner + 4);
            // EXPECT macros carry on after a failure, so the index is clamped to the last field to
            // keep a short line from being read out of range.
            EXPECT_EQ(offset[std::min(inner, offset.size() - 1)], "OFFSET");
            for (size_t c = 0; c < 3 && inner + 1 + c < offset.size(); ++c)
                EXPECT_TRUE(ReadNumber(offset[inner + 1 + c], joint.mOffset[c])) << offset[inner + 1 + c];
            std::vector<std::string> channels = Fields(next());
            EXPECT_GE(channels.size(), inner + 2);
            if (channels.size() < inner + 2)
                break;
            EXPECT_EQ(channels[inner], "CHANNELS");
            size_t count = size_t(std::atoi(channels[inner + 1].c_str()));
            // For the root, inner is 1: an empty field, CHANNELS, the count 6 and six names make 1
            // + 2 + 6 = 9 fields.
            EXPECT_EQ(channels.size(), inner + 2 + count);
            for (size_t c = inner + 2; c < channels.size(); ++c)
                joint.mChannels.push_back(channels[c]);
            file.mJoints.push_back(joint);
            open.push_back(int(file.mJoints.size()) - 1);
            ++depth;
        } else if (body == "End Site") {
            EXPECT_EQ(int(indent), depth) << line;
            // The End Site block is consumed whole here, closing brace included. Depth and the
            // stack stay as they are, so the next lone brace belongs to the joint around it.
            EXPECT_EQ(next(), Tabs(depth) + "{");
            EXPECT_EQ(next(), Tabs(depth + 1) + "OFFSET\t0.000\t0.000\t0.000");
            EXPECT_EQ(next(), Tabs(depth) + "}");
            EXPECT_FALSE(open.empty());
            if (!open.empty())
                file.mJoints[size_t(open.back())].mEndSite = true;
            inEndSite = true;
        } else if (body == "}") {
            // Lowered before the comparison because a closing brace sits at the indent of its
            // joint's line, not at that of the fields inside.
            --depth;
            EXPECT_EQ(int(indent), depth) << line;
            EXPECT_FALSE(open.empty());
            if (!open.empty())
                open.pop_back();
        } else {
            ADD_FAILURE() << "unexpected line: " << line;
            break;
        }
    }
    (void)inEndSite;
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(next(), "MOTION");
    std::vector<std::string> frames = Fields(next());
    EXPECT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], "Frames:");
    file.mFrames = std::atoi(frames.back().c_str());
    std::vector<std::string> frameTime = Fields(next());
    EXPECT_EQ(frameTime.size(), 2u);
    EXPECT_EQ(frameTime[0], "Frame Time:");
    EXPECT_TRUE(ReadNumber(frameTime[1], file.mFrameTime));
    // The width that a frame line must have, such as 6 + 3 + 3 = 12 when the root alone has
    // positions in a chain of three.
    size_t declared = 0;
    for (const BvhReadJoint& joint : file.mJoints)
        declared += joint.mChannels.size();
    while (at < lines.size()) {
        std::string line = next();
        std::vector<std::string> f = Fields(line);
        // Each value is followed by a tab, so the last field is empty.
        EXPECT_EQ(f.size(), declared + 1) << line;
        EXPECT_EQ(f.back(), "");
        std::vector<double> values;
        for (size_t i = 0; i + 1 < f.size(); ++i) {
            double value = 0.0;
            EXPECT_TRUE(ReadNumber(f[i], value)) << f[i];
            values.push_back(value);
        }
        file.mLines.push_back(values);
    }
    EXPECT_EQ(int(file.mLines.size()), file.mFrames);
    return file;
}

// A reader's rotation of three angles in the declared order: the matrices multiplied in that order, on column
// vectors.
void ReaderRotation(const std::vector<std::string>& channels, const double* angles, double out[3][3])
{
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Counting from the end skips the position channels: the start is 3 for six channels and 0 for
    // three. The angles pointer is indexed from 0, so the caller must already point it at the
    // first rotation.
    size_t first = channels.size() - 3;
    for (size_t i = 0; i < 3; ++i) {
        const std::string& axis = channels[first + i];
        double a = angles[i] * kBvhPi / 180.0, c = std::cos(a), s = std::sin(a);
        double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        if (axis == "Xrotation") {
            // Written for column vectors: at 90 degrees c is 0 and s is 1, so (0, 1, 0) goes to
            // (0, 0, 1).
            r[1][1] = c, r[1][2] = -s, r[2][1] = s, r[2][2] = c;
        } else if (axis == "Yrotation") {
            r[0][0] = c, r[0][2] = s, r[2][0] = -s, r[2][2] = c;
        } else {
            EXPECT_EQ(axis, "Zrotation");
            r[0][0] = c, r[0][1] = -s, r[1][0] = s, r[1][1] = c;
        }
        // The new axis multiplies on the right, so channels Y, X, Z give Ry * Rx * Rz and the Z
        // turn acts first. The product needs its own array because m is still being read.
        double product[3][3] = {};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                for (int k = 0; k < 3; ++k)
                    product[row][col] += m[row][k] * r[k][col];
        std::copy(&product[0][0], &product[0][0] + 9, &m[0][0]);
    }
    std::copy(&m[0][0], &m[0][0] + 9, &out[0][0]);
}

// Fixture with one builder and a temporary folder. A test declares nodes, parents first, adds
// keys, then calls Export and reads the file back. The helpers deal with the interface's writable
// char pointers and its console output.
class BvhWriterTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        // gtest allows one stdout capture at a time, so this one has to be closed before Export
        // starts its own.
        testing::internal::CaptureStdout();
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(mBuilder);
        testing::internal::GetCapturedStdout();
        zudavi_test::TempFolderTest::TearDown();
    }

    // Returns the id that children pass as their parent, so parents have to be declared first.
    // Hips passes type 0, the nodes chained below it use the default 2, and Skeleton and the mesh
    // carriers pass -1.
    unsigned long long Declare(const char* name, int index, unsigned long long parent, int type = 2)
    {
        std::string text = name;
        return CloneAnimator_SetNode(mBuilder, parent, text.data(), nullptr, index, type);
    }
    // Linear keys of translation and rotation (a quaternion) at the times in milliseconds.
    void Key(unsigned long long id, double timeMs, const double* t, const double* q)
    {
        CloneAnimator_AddKeyBegin(mBuilder, id, 0, 0, 0);
        // A null t or q clears the matching flag, which is how the rotation test keys rotations
        // alone. The const_casts are needed because the interface declares these arrays without
        // const.
        CloneAnimator_AddKey(mBuilder, id, timeMs, const_cast<double*>(t), const_cast<double*>(q), nullptr, 3,
                             t != nullptr, q != nullptr, false, false);
        CloneAnimator_AddKeyEnd(mBuilder, id);
    }
    static void AxisQuaternion(double* q, double x, double y, double z, double degrees)
    {
        // Gives x, y, z, w from the half angle: 60 degrees about Y has half 30, so the result is
        // (0, 0.5, 0, 0.866). The axis may have any length but zero, since it is divided by its
        // length.
        double half = degrees * kBvhPi / 360.0, s = std::sin(half);
        double length = std::sqrt(x * x + y * y + z * z);
        q[0] = x / length * s, q[1] = y / length * s, q[2] = z / length * s, q[3] = std::cos(half);
    }
    // The chain Hips, Spine, Head under Skeleton, with a mesh under Spine; Spine is never keyed.
    void BuildChain()
    {
        unsigned long long skeleton = Declare("Skeleton", 0, 0, -1);
        mHips = Declare("Hips", 1, skeleton, 0);
        mSpine = Declare("Spine", 2, mHips);
        mHead = Declare("Head", 3, mSpine);
        unsigned long long body = Declare("Body", 4, mSpine, -1);
        ZozNode* bodyNode = mBuilder->FindNode(body);
        bodyNode->SetNodeAttribute(ZozMesh::Create(mBuilder->GetScene(), "BodyMesh"));
        // Head gets no property value and is placed by its keys. That is why the golden file shows
        // it with OFFSET 0.000 but with 25.000 in its frames.
        double spineT[3] = {0.0, 0.5, 0.0}, hipsT[3] = {0.0, 1.0, 0.0};
        CloneAnimator_SetNodeTransform(mBuilder, mSpine, spineT, nullptr, nullptr);
        CloneAnimator_SetNodeTransform(mBuilder, mHips, hipsT, nullptr, nullptr);
        // Halfway between the keys x is 0.15 and z is -0.3. The golden file has -15.000 and
        // -30.000 there: scaled by 100, with x mirrored.
        const double hips0[3] = {0.0, 1.0, 0.0}, hips1[3] = {0.3, 1.0, -0.6};
        const double head0[3] = {0.0, 0.25, 0.0}, head1[3] = {0.0, 0.25, 0.0};
        double q0[4] = {0, 0, 0, 1}, q1[4];
        // A turn about one axis keeps the angles predictable: 60 degrees about Y appears as
        // -60.000, in line with the mirrored x, while -30 about X keeps its sign.
        AxisQuaternion(q1, 0, 1, 0, 60.0);
        Key(mHips, 0.0, hips0, q0);
        Key(mHips, 1000.0, hips1, q1);
        double h1[4];
        AxisQuaternion(h1, 1, 0, 0, -30.0);
        Key(mHead, 0.0, head0, q0);
        Key(mHead, 1000.0, head1, h1);
    }
    int Export(const char* root, double frameTime, double start, double end, const std::string& path, int maxDepth,
               double scale, std::string* lines = nullptr)
    {
        // A null root has to reach the interface as null, not as an empty name, so the copy is
        // used just when a name was given.
        std::string rootText = root ? root : "";
        std::string pathText = path;
        testing::internal::CaptureStdout();
        int result = CloneAnimator_ExportBVH(mBuilder, root ? rootText.data() : nullptr, frameTime, start, end,
                                             pathText.data(), maxDepth, scale);
        std::string out = testing::internal::GetCapturedStdout();
        if (lines)
            *lines = out;
        return result;
    }

    CloneAnimator* mBuilder = nullptr;
    unsigned long long mHips = 0, mSpine = 0, mHead = 0;
};

TEST_F(BvhWriterTest, GoldenChainFile)
{
    BuildChain();
    std::string path = At("chain.bvh");
    std::string lines;
    // The end is excluded: 1.5 / 0.5 gives 3 frames, at 0, 0.5 and 1.0 seconds. A scale of 0.0
    // turns the node value 1.0 into 100.000, while a scale of 1.0 leaves values as they are.
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 1.5, path, -1, 0.0, &lines), 1);
    EXPECT_EQ(lines, "childcount - 1\nrootNode : Hips\nAdding header!!\nfound nodes : 3\nsaved to " + path + "\n");
    // Hips turns about Y only and Head about X only, so the values are the curves' own; Spine, never keyed,
    // writes its property values; the mesh under Spine is left out.
    const char* golden = "HIERARCHY\n"
                         "ROOT\tHips\n"
                         "{\n"
                         "\tOFFSET\t0.000\t100.000\t0.000\n"
                         "\tCHANNELS\t6\tXposition\tYposition\tZposition\tYrotation\tXrotation\tZrotation\n"
                         "\tJOINT\tSpine\n"
                         "\t{\n"
                         "\t\tOFFSET\t0.000\t50.000\t0.000\n"
                         "\t\tCHANNELS\t6\tXposition\tYposition\tZposition\tYrotation\tXrotation\tZrotation\n"
                         "\t\tJOINT\tHead\n"
                         "\t\t{\n"
                         "\t\t\tOFFSET\t0.000\t0.000\t0.000\n"
                         "\t\t\tCHANNELS\t6\tXposition\tYposition\tZposition\tYrotation\tXrotation\tZrotation\n"
                         "\t\t\tEnd Site\n"
                         "\t\t\t{\n"
                         "\t\t\t\tOFFSET\t0.000\t0.000\t0.000\n"
                         "\t\t\t}\n"
                         "\t\t}\n"
                         "\t}\n"
                         "}\n"
                         "MOTION\n"
                         "Frames:\t3\n"
                         "Frame Time:\t0.500\n"
                         "0.000\t100.000\t0.000\t0.000\t0.000\t0.000\t0.000\t50.000\t0.000\t0.000\t0.000\t0.000\t"
                         "0.000\t25.000\t0.000\t0.000\t0.000\t0.000\t\n"
                         "-15.000\t100.000\t-30.000\t-30.000\t0.000\t0.000\t0.000\t50.000\t0.000\t0.000\t0.000\t0.000\t"
                         "0.000\t25.000\t0.000\t0.000\t-15.000\t0.000\t\n"
                         "-30.000\t100.000\t-60.000\t-60.000\t0.000\t0.000\t0.000\t50.000\t0.000\t0.000\t0.000\t0.000\t"
                         "0.000\t25.000\t0.000\t0.000\t-30.000\t0.000\t\n";
    std::string text = ReadFile(path);
    EXPECT_EQ(text, golden);
    BvhFile file = ReadBvh(text);
    ASSERT_EQ(file.mJoints.size(), 3u);
}

TEST_F(BvhWriterTest, RotationsReadBackAsTheNodesOwn)
{
    unsigned long long skeleton = Declare("Skeleton", 0, 0, -1);
    unsigned long long hips = Declare("Hips", 1, skeleton, 0);
    unsigned long long arm = Declare("Arm", 2, hips);
    unsigned long long hand = Declare("Hand", 3, arm);
    // Hand turns in order YZX; Hips and Arm in the default XYZ.
    CloneAnimator_SetNodeDOF(mBuilder, hand, 2, nullptr);
    double q0[4] = {0, 0, 0, 1}, twoAxes[4], threeAxes[4], hipsTurn[4];
    // About X and about Z at once: a rotation whose XYZ angles both are far from zero.
    AxisQuaternion(twoAxes, 1.0, 0.0, 1.0, 80.0);
    AxisQuaternion(threeAxes, 1.0, -2.0, 0.5, 120.0);
    AxisQuaternion(hipsTurn, 0.0, 1.0, 0.3, -50.0);
    Key(hips, 0.0, nullptr, q0);
    Key(hips, 1000.0, nullptr, hipsTurn);
    Key(arm, 0.0, nullptr, q0);
    Key(arm, 1000.0, nullptr, twoAxes);
    Key(hand, 0.0, nullptr, q0);
    Key(hand, 1000.0, nullptr, threeAxes);

    std::string path = At("turns.bvh");
    // Eight frames, from 0 to 0.875 seconds. 0.125 is exact in binary, so the times rebuilt below
    // as 0.125 * frame carry no rounding error.
    ASSERT_EQ(Export("Skeleton", 0.125, 0.0, 1.0, path, -1, 1.0), 1);
    BvhFile file = ReadBvh(ReadFile(path));
    ASSERT_EQ(file.mJoints.size(), 3u);
    ASSERT_EQ(file.mLines.size(), 8u);
    // Has to follow the file's joint order, since j indexes both this array and file.mJoints.
    ZozNode* nodes[3] = {mBuilder->FindNode(hips), mBuilder->FindNode(arm), mBuilder->FindNode(hand)};
    int checked = 0;
    for (size_t frame = 0; frame < file.mLines.size(); ++frame) {
        ZozTime time;
        time.SetSecondDouble(0.125 * double(frame));
        size_t value = 0;
        for (size_t j = 0; j < 3; ++j) {
            const BvhReadJoint& joint = file.mJoints[j];
            // Advanced before use, so value - 3 is the joint's first angle: after the first
            // joint's six channels value is 6, and its angles are at 3, 4 and 5.
            value += joint.mChannels.size();
            double reader[3][3];
            ReaderRotation(joint.mChannels, &file.mLines[frame][value - 3], reader);
            ZozAMatrix local = nodes[j]->EvaluateLocalTransform(time);
            // The engine's matrices act on row vectors: the reader's matrix is their transpose.
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c) {
                    // Three decimals leave at most 0.0005 degrees of error per angle, about
                    // 0.00001 radians, well below the tolerance.
                    EXPECT_NEAR(reader[r][c], local.Get(c, r), 1e-3)
                        << joint.mName << " frame " << frame << " entry " << r << ", " << c;
                    ++checked;
                }
            }
        }
    }
    // Equals 216, so loops that ran short could not pass unnoticed.
    EXPECT_EQ(checked, 8 * 3 * 9);
}

TEST_F(BvhWriterTest, ThirtyFramesOfEighteenValues)
{
    BuildChain();
    std::string path = At("thirty.bvh");
    // 1 / 30 has no exact binary form, yet one second must give 30 frames, not 29 or 31. The
    // printed step is rounded and would not give 30 exactly: 1 / 0.033 is about 30.3.
    ASSERT_EQ(Export("Skeleton", 1.0 / 30.0, 0.0, 1.0, path, -1, 0.0), 1);
    std::string text = ReadFile(path);
    EXPECT_NE(text.find("\nFrames:\t30\nFrame Time:\t0.033\n"), std::string::npos);
    BvhFile file = ReadBvh(text);
    ASSERT_EQ(file.mLines.size(), 30u);
    for (const auto& line : file.mLines)
        EXPECT_EQ(line.size(), 18u);
    EXPECT_EQ(file.mJoints[2].mName, "Head");
    EXPECT_TRUE(file.mJoints[2].mEndSite);
}

TEST_F(BvhWriterTest, MaxDepthZeroGivesPositionsToTheRootOnly)
{
    BuildChain();
    std::string path = At("depth0.bvh");
    // Depth 0 leaves the position channels to Hips; Spine and Head keep three rotations, so a
    // frame line has 6 + 3 + 3 = 12 values.
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, path, 0, 1.0), 1);
    BvhFile file = ReadBvh(ReadFile(path));
    ASSERT_EQ(file.mJoints.size(), 3u);
    EXPECT_EQ(file.mJoints[0].mChannels.size(), 6u);
    const std::vector<std::string> rotations = {"Yrotation", "Xrotation", "Zrotation"};
    EXPECT_EQ(file.mJoints[1].mChannels, rotations);
    EXPECT_EQ(file.mJoints[2].mChannels, rotations);
    ASSERT_EQ(file.mLines.size(), 2u);
    EXPECT_EQ(file.mLines[0].size(), 12u);
    // Every negative depth means every depth.
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, path, -7, 1.0), 1);
    BvhFile all = ReadBvh(ReadFile(path));
    ASSERT_EQ(all.mJoints.size(), 3u);
    EXPECT_EQ(all.mJoints[2].mChannels.size(), 6u);
}

TEST_F(BvhWriterTest, FrameTimeZeroWritesTheHierarchyAlone)
{
    BuildChain();
    std::string path = At("still.bvh");
    // A step of 0 cannot divide the span, but the export still succeeds and reports 0 frames.
    ASSERT_EQ(Export("Skeleton", 0.0, 0.0, 1.0, path, -1, 0.0), 1);
    std::string text = ReadFile(path);
    EXPECT_EQ(text.substr(text.find("MOTION")), "MOTION\nFrames:\t0\nFrame Time:\t0.000\n");
    EXPECT_EQ(ReadBvh(text).mLines.size(), 0u);
    // A span that ends before it starts, or one that is not finite, holds no frame either.
    ASSERT_EQ(Export("Skeleton", 0.1, 1.0, 0.0, path, -1, 0.0), 1);
    EXPECT_EQ(ReadBvh(ReadFile(path)).mFrames, 0);
    ASSERT_EQ(Export("Skeleton", 0.1, 0.0, INFINITY, path, -1, 0.0), 1);
    EXPECT_EQ(ReadBvh(ReadFile(path)).mFrames, 0);
}

TEST_F(BvhWriterTest, NoRootJointTouchesNoFile)
{
    BuildChain();
    std::string path = At("none.bvh");
    // Known content shows afterwards whether a refused export changed the file.
    WriteFile(path, "kept");
    std::string lines;
    EXPECT_EQ(Export("Nobody", 0.5, 0.0, 1.0, path, -1, 0.0, &lines), -1);
    EXPECT_EQ(lines, "childcount - 1\nrootNode : Empty\n");
    // Head has no child: as root joint it has nothing to write.
    EXPECT_EQ(Export("Spine", 0.5, 0.0, 1.0, path, -1, 0.0, &lines), -1);
    EXPECT_EQ(lines, "childcount - 1\nrootNode : Head\n");
    EXPECT_EQ(ReadFile(path), "kept");
    EXPECT_EQ(CloneAnimator_ExportBVH(nullptr, nullptr, 0.5, 0.0, 1.0, path.data(), -1, 0.0), -1);
}

TEST_F(BvhWriterTest, JointWithOnlyGeometryBelowEndsInAnEndSite)
{
    unsigned long long skeleton = Declare("Skeleton", 0, 0, -1);
    unsigned long long hips = Declare("Hips", 1, skeleton, 0);
    unsigned long long body = Declare("Body", 2, hips, -1);
    mBuilder->FindNode(body)->SetNodeAttribute(ZozMesh::Create(mBuilder->GetScene(), "BodyMesh"));
    std::string path = At("alone.bvh");
    // A span of one step gives a single frame, at 0. Hips is the one joint written, with six
    // channels.
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 0.5, path, -1, 1.0), 1);
    BvhFile file = ReadBvh(ReadFile(path));
    ASSERT_EQ(file.mJoints.size(), 1u);
    EXPECT_TRUE(file.mJoints[0].mEndSite);
    ASSERT_EQ(file.mLines.size(), 1u);
    EXPECT_EQ(file.mLines[0].size(), 6u);
}

TEST_F(BvhWriterTest, UnwritablePathGivesMinusOne)
{
    BuildChain();
    std::string lines;
    EXPECT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, At("missing/folder/x.bvh"), -1, 0.0, &lines), -1);
    EXPECT_EQ(lines.find("saved to"), std::string::npos);
    // What is not a file is never replaced: a folder, or a device that would take the bytes.
    std::string folder = At("folder.bvh");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, folder, -1, 0.0), -1);
    struct stat info;
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, "/dev/null", -1, 0.0), -1);
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    // A file that cannot take all the bytes fails, and the part written is removed.
    std::string limited = At("limited.bvh");
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Crossing the file size limit raises SIGXFSZ, whose default action ends the process. Ignoring
    // it lets the write fail with an error that the writer can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Lowers the soft limit and leaves the hard one, so the process may raise it again without
    // privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = Export("Skeleton", 0.5, 0.0, 1.0, limited, -1, 0.0);
    // Restored before the checks because the limit holds for the whole process, including files
    // that the test run itself writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_NE(stat(limited.c_str(), &info), 0);
    EXPECT_EQ(CloneAnimator_ExportBVH(mBuilder, nullptr, 0.5, 0.0, 1.0, nullptr, -1, 0.0), -1);
}

// The old file goes only for a whole new one: a write cut by a full disk or a size limit leaves it byte for byte
// and leaves nothing beside it; a good write keeps its mode, and a link at the path is replaced, not followed.
TEST_F(BvhWriterTest, OldFileStaysUntilTheNewOneIsWhole)
{
    BuildChain();
    std::string path = At("motion.bvh");
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, path, -1, 0.0), 1);
    const std::string old = ReadFile(path);
    ASSERT_GT(old.size(), 64u);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // An end of 2.0 gives four frames where the old file has two, so a replaced file would differ
    // from the old text.
    int result = Export("Skeleton", 0.5, 0.0, 2.0, path, -1, 0.0);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile(path), old);
    // Counts entries other than . and .. in the folder. A temporary file left by the failed write
    // would make it 2, and a folder that cannot be opened leaves it 0; both fail the check.
    int entries = 0;
    if (DIR* folder = opendir(mRoot.c_str())) {
        while (const dirent* entry = readdir(folder))
            entries += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
        closedir(folder);
    }
    EXPECT_EQ(entries, 1);

    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 2.0, path, -1, 0.0), 1);
    EXPECT_NE(ReadFile(path), old);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    std::string destination = At("destination.txt");
    WriteFile(destination, "untouched");
    std::string link = At("link.bvh");
    ASSERT_EQ(symlink(destination.c_str(), link.c_str()), 0);
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 1.0, link, -1, 0.0), 1);
    // lstat looks at the link itself; stat would follow it and report a regular file even with the
    // link still in place.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(ReadFile(destination), "untouched");
    EXPECT_EQ(ReadFile(link), old);
}

TEST_F(BvhWriterTest, NamesAndValuesStayReadable)
{
    unsigned long long skeleton = Declare("Skeleton", 0, 0, -1);
    unsigned long long hips = Declare("Left Hip", 1, skeleton, 0);
    // A tab would add a field and a newline would split the line, so each becomes an underscore.
    unsigned long long knee = Declare("knee\tbend\n", 2, hips);
    unsigned long long empty = Declare("", 3, knee);
    // At three decimals -0.0001 and -0.0004 would print as -0.000, which ReadNumber refuses, so
    // the sign has to go.
    double tiny[3] = {-0.0001, 1e-300, -0.0004};
    CloneAnimator_SetNodeTransform(mBuilder, empty, tiny, nullptr, nullptr);
    // A value that is not finite has no fixed form: written as zero.
    mBuilder->FindNode(knee)->LclTranslation.Set(ZozDouble3(NAN, INFINITY, 2.0));
    std::string path = At("names.bvh");
    ASSERT_EQ(Export("Skeleton", 0.5, 0.0, 0.5, path, -1, 1.0), 1);
    std::string text = ReadFile(path);
    BvhFile file = ReadBvh(text);
    ASSERT_EQ(file.mJoints.size(), 3u);
    EXPECT_EQ(file.mJoints[0].mName, "Left_Hip");
    EXPECT_EQ(file.mJoints[1].mName, "knee_bend_");
    EXPECT_EQ(file.mJoints[2].mName, "_");
    EXPECT_NE(text.find("\t\tOFFSET\t0.000\t0.000\t2.000\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\tOFFSET\t0.000\t0.000\t0.000\n"), std::string::npos);
    EXPECT_EQ(text.find("-0.000"), std::string::npos);
}

TEST_F(BvhWriterTest, DecimalPointWhateverTheLocale)
{
    BuildChain();
    // Both locales write a decimal comma. setlocale returns null and changes nothing when a locale
    // is not installed, so a second one is tried.
    const char* comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    if (!comma)
        comma = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    std::string path = At("locale.bvh");
    int result = Export("Skeleton", 0.5, 0.0, 1.0, path, -1, 0.0);
    // The locale is process-wide and stod needs a point here, so it is reset before the file is
    // read, and before ASSERT_EQ, which can leave the test early.
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_EQ(result, 1);
    // Where no such locale is installed this holds trivially.
    (void)comma;
    EXPECT_EQ(ReadBvh(ReadFile(path)).mLines.size(), 2u);
}

TEST_F(BvhWriterTest, BuilderExportWritesTenFramesFromTheRoot)
{
    BuildChain();
    std::string path = At("builder.bvh");
    testing::internal::CaptureStdout();
    bool written = mBuilder->ExportBVH(path.c_str(), false, false, false, 0, false);
    std::string lines = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(written);
    EXPECT_EQ(lines.find("childcount"), std::string::npos);
    BvhFile file = ReadBvh(ReadFile(path));
    EXPECT_EQ(file.mFrames, 10);
    EXPECT_EQ(file.mFrameTime, 0.033);
    // The scene's root node is the root joint; unscaled, Hips at (0, 1, 0) sits at offset 1.
    ASSERT_EQ(file.mJoints.size(), 5u);
    EXPECT_EQ(file.mJoints[1].mName, "Skeleton");
    EXPECT_EQ(file.mJoints[4].mName, "Head");
    EXPECT_EQ(file.mJoints[2].mOffset[1], 1.0);
    // The scene root, Skeleton, Hips, Spine and Head have 6 channels each, which gives 30 values.
    EXPECT_EQ(file.mLines[0].size(), 30u);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(mBuilder->ExportBVH(At("missing/x.bvh").c_str(), false, false, false, 0, false));
    testing::internal::GetCapturedStdout();
}

} // namespace
