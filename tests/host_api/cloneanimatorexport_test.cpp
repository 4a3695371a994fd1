// The builder's export: the conversion to a right-handed scene, the writer choice, and what a reader finds in
// the files afterwards.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "host_api/cloneanimator.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zoztime.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zozaxissystem.h"
#include "zudavi/scenegraph/zozglobalsettings.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace {

using namespace zudavi;

// Used for the key half-angles in BuildSkeleton and for the quarter turn given to SetNodeDOF.
constexpr double kExportPi = 3.14159265358979323846;

// One curve's keys as ticks and values.
struct ExportCurveKeys
{
    // Parallel to mValues: entry k of both belongs to key k. Times stay integer ticks, so
    // comparing them needs no tolerance.
    std::vector<int64_t> mTimes;
    std::vector<float> mValues;
    bool operator==(const ExportCurveKeys&) const = default;
};

// What a node carries into a file: its transform properties, source pre-rotation and the nine curves.
struct ExportNodeState
{
    std::string mName;
    // Three groups of three: translation at 0 to 2, rotation at 3 to 5, scaling at 6 to 8. mCurves
    // uses the same numbering, so curve 5 is the rotation's third channel.
    double mTransform[9] = {};
    double mPreRotation[3] = {};
    ExportCurveKeys mCurves[9];
    // The defaulted comparison is exact, doubles and floats included. Two states are equal only if
    // a round trip or a second export changed no value at all.
    bool operator==(const ExportNodeState&) const = default;
};

// A null layer, a missing curve and a curve without keys all give the same empty result. The
// comparisons depend on that, because a file leaves out the curves that have no keys.
ExportCurveKeys ExportKeysOf(ZozAnimLayer* layer, ZozProperty& property, int channel)
{
    ExportCurveKeys keys;
    ZozAnimCurve* curve =
        layer ? property.GetCurve(layer, property.GetName().Buffer(), CloneAnimator::CHANNEL_NAMES[channel], false)
              : nullptr;
    int count = curve ? curve->KeyGetCount() : 0;
    for (int k = 0; k < count; ++k) {
        keys.mTimes.push_back(curve->KeyGetTime(k).Get());
        keys.mValues.push_back(curve->KeyGetValue(k));
    }
    return keys;
}

// Every node below the root, depth-first, with the curves of the scene's first stack's first layer.
std::vector<ExportNodeState> ExportSceneState(ZozScene* scene)
{
    ZozAnimStack* stack = scene->mRootProperty.GetSrcObject<ZozAnimStack>(0);
    // Without a stack or layer the walk still gathers names and transforms; just the curves stay
    // empty.
    ZozAnimLayer* layer = stack ? stack->GetMember<ZozAnimLayer>(0) : nullptr;
    std::vector<ExportNodeState> states;
    std::vector<ZozNode*> pending = {scene->GetRootNode()};
    while (!pending.empty()) {
        ZozNode* node = pending.back();
        pending.pop_back();
        // The list is used as a stack, so children go on in reverse. With children A, B, C the
        // pushes are C, B, A, and A comes off first with its whole subtree before B. This fixed
        // order lets two states be compared entry by entry.
        for (int i = node->GetChildCount(false) - 1; i >= 0; --i)
            pending.push_back(node->GetChild(i));
        // The root is left out only after its children were pushed; skipping it earlier would end
        // the walk at once.
        if (node == scene->GetRootNode())
            continue;
        ExportNodeState state;
        state.mName = node->GetName();
        ZozProperty* properties[3] = {&node->LclTranslation, &node->LclRotation, &node->LclScaling};
        for (int p = 0; p < 3; ++p) {
            // The array holds base pointers because ExportKeysOf takes any property. Reading the
            // value needs the typed property, and these three are all double triples.
            ZozDouble3 value = static_cast<ZozPropertyT<ZozDouble3>*>(properties[p])->Get();
            for (int c = 0; c < 3; ++c) {
                state.mTransform[p * 3 + c] = value[c];
                state.mCurves[p * 3 + c] = ExportKeysOf(layer, *properties[p], c);
            }
        }
        ZozDouble3 pre = node->PreRotation.Get();
        for (int c = 0; c < 3; ++c)
            state.mPreRotation[c] = pre[c];
        states.push_back(state);
    }
    return states;
}

// Gives a test a temporary folder and a fresh builder, and puts the global time mode back
// afterwards. Google Test allows one stdout capture at a time, so Export and Reread, which capture
// for themselves, must not be called while a test has a capture open.
class CloneAnimatorExportTest : public zudavi_test::TempFolderTest
{
protected:
    void SetUp() override
    {
        zudavi_test::TempFolderTest::SetUp();
        // Read before the builder is made, so that whatever the builder does to the global mode
        // can be undone in TearDown.
        mSavedMode = ZozTime::GetGlobalTimeMode();
        testing::internal::CaptureStdout();
        mBuilder = CloneAnimator_New(30.0, 1.0, 1.0, "Take 001");
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override
    {
        testing::internal::CaptureStdout();
        CloneAnimator_Destroy(mBuilder);
        testing::internal::GetCapturedStdout();
        // Restored after the builder is gone, so nothing done while destroying it can leave
        // another mode behind for later tests.
        ZozTime::SetGlobalTimeMode(mSavedMode);
        zudavi_test::TempFolderTest::TearDown();
    }

    // A chain of bones under the root, each turning about its own axis over the frames, the first one moving.
    void BuildSkeleton(int bones, int frames, bool reduce = false)
    {
        unsigned long long parent = 0;
        std::vector<unsigned long long> ids;
        for (int b = 0; b < bones; ++b) {
            std::string name = "Bone" + std::to_string(b);
            char prefix[] = "rig";
            // Parent 0 puts the first bone under the root; the returned id becomes the parent of
            // the next one, which makes the chain. The prefix ends up in the node name, as in
            // "rig:Bone0".
            parent = CloneAnimator_SetNode(mBuilder, parent, name.data(), prefix, b, b == 0 ? 0 : 2);
            double t[3] = {0.0, b == 0 ? 0.0 : 10.0, 0.0};
            double q[4] = {0.0, 0.0, 0.0, 1.0};
            double s[3] = {1.0, 1.0, 1.0};
            CloneAnimator_SetNodeTransform(mBuilder, parent, t, q, s);
            ids.push_back(parent);
        }
        for (int b = 0; b < bones; ++b) {
            // Only the first bone announces translation keys. The others pass 0, matching the b ==
            // 0 flag given to AddKey below, and so end with empty translation curves.
            CloneAnimator_AddKeyBegin(mBuilder, ids[size_t(b)], b == 0 ? frames : 0, frames, 0);
            for (int f = 0; f < frames; ++f) {
                // Half the turn, as a quaternion needs it. The full angle is (b + 1) * f * 0.5
                // degrees: bone 1 at frame 4 turns 4 degrees, so half is 8 * pi / 720, or 2
                // degrees.
                double half = (b + 1) * f * kExportPi / 720.0;
                // The constant third component keeps the length at 0.5 or more, so the division
                // below cannot meet a zero.
                double axis[3] = {std::sin(b * 0.7), std::cos(b * 0.3), 0.5};
                double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
                double q[4] = {axis[0] / length * std::sin(half), axis[1] / length * std::sin(half),
                               axis[2] / length * std::sin(half), std::cos(half)};
                double t[3] = {f * 0.5, 90.0 + std::sin(f * 0.1), -f * 0.25};
                // Key times are in milliseconds at 30 frames a second, so frame 3 falls on 100 ms.
                // No scale array is passed.
                CloneAnimator_AddKey(mBuilder, ids[size_t(b)], f * 1000.0 / 30.0, t, q, nullptr, 2, b == 0, true, false,
                                     reduce);
            }
            CloneAnimator_AddKeyEnd(mBuilder, ids[size_t(b)]);
        }
    }

    // Runs the export with its output captured and handed back through printed when asked for. The
    // path and version are copied because the call takes writable strings; a null version is
    // passed on as null, not as an empty string.
    bool Export(int writer, const std::string& path, const char* version, std::string* printed = nullptr)
    {
        std::string text = path;
        std::string versionText = version ? version : "";
        testing::internal::CaptureStdout();
        bool written = CloneAnimator_Export(mBuilder, writer, text.data(), version ? versionText.data() : nullptr,
                                            false, false, false, 0, false);
        std::string lines = testing::internal::GetCapturedStdout();
        if (printed)
            *printed = lines;
        return written;
    }

    // The file as the importer reads it into a scene of its own.
    static std::vector<ExportNodeState> Reread(const std::string& path)
    {
        ZozManager* manager = nullptr;
        ZozScene* scene = nullptr;
        testing::internal::CaptureStdout();
        InitializeSdkObjects(manager, scene);
        // The writer leaves a curve without keys out (the builder's key bracket makes all nine) but keeps its
        // connection, which the strict reader takes for a broken file.
        manager->GetIOSettings()->SetBoolProp("Import|AdvOptGrp|FileFormat|Zoz|RelaxedZozCheck", true);
        // The reader setting above has to be in place before this call, since the load is what
        // consults it.
        bool loaded = LoadScene(manager, scene, path.c_str());
        std::string printed = testing::internal::GetCapturedStdout();

        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A failed load gives an empty list, which the callers' size checks then
        // catch.
        EXPECT_TRUE(loaded) << printed;
        std::vector<ExportNodeState> states = loaded ? ExportSceneState(scene) : std::vector<ExportNodeState>();
        // The states are plain copies of names, numbers and keys, so they outlive the manager and
        // scene released here.
        DestroySdkObjects(manager, false);
        return states;
    }

    CloneAnimator* mBuilder = nullptr;
    ZozTime::EMode mSavedMode = ZozTime::eRate30;
};

// First lets the export choose the writer, then names one, and checks both the printed lines and
// the first bytes of the files.
TEST_F(CloneAnimatorExportTest, WriterChoiceAndRightHandedScene)
{
    BuildSkeleton(3, 5);
    std::string printed;
    ASSERT_TRUE(Export(-1, At("auto.zoz"), nullptr, &printed)) << printed;
    EXPECT_NE(printed.find("[Common.SaveScene] Auto changed fileFormat from -1 to 1\n"), std::string::npos);
    EXPECT_EQ(printed.find("SetFileExportVersion"), std::string::npos);
    std::string ascii = ReadFile(At("auto.zoz"));
    // Finding the text at position 0 when searching back from 0 makes this a test of how the file
    // begins.
    EXPECT_EQ(ascii.rfind("; ZOZ 7.", 0), 0u) << ascii.substr(0, 80);
    EXPECT_NE(ascii.find("Bone1"), std::string::npos);
    // Read from the builder's own scene, not from the file: the export converts that scene in
    // place, and it stays converted.
    EXPECT_EQ(
        mBuilder->GetScene()->GetGlobalSettings()->GetAxisSystem(),
        ZozAxisSystem(ZozAxisSystem::EUpVector(2), ZozAxisSystem::EFrontVector(2), ZozAxisSystem::ECoordSystem(0)));

    ASSERT_TRUE(Export(0, At("binary.zoz"), "ZOZ202000", &printed)) << printed;
    EXPECT_EQ(printed.find("Auto changed"), std::string::npos);
    EXPECT_NE(printed.find("[Common.SaveScene] SetFileExportVersion (pFileVersion=ZOZ202000)\n"), std::string::npos);
    EXPECT_NE(printed.find("[Common.SaveScene] Initialized exporter with (pFilename=" + At("binary.zoz") +
                           ", pFileFormat=0)\n"),
              std::string::npos);
    std::string binary = ReadFile(At("binary.zoz"));
    // Has to stop the test on failure, because the version is read from bytes 23 to 26 below.
    ASSERT_GT(binary.size(), 27u);
    EXPECT_EQ(binary.compare(0, 20, "Vizezir ZOZ Binary  "), 0);
    uint32_t version = 0;
    // Copied rather than read through a pointer, since offset 23 is not aligned for a 32-bit
    // integer.
    std::memcpy(&version, binary.data() + 23, 4);
    EXPECT_EQ(version, 7700u);

    // A path the exporter cannot open fails; a null path is an empty one.
    EXPECT_FALSE(Export(0, At("missing/folder/out.zoz"), nullptr, &printed)) << printed;
    testing::internal::CaptureStdout();
    // Called directly because Export takes a std::string and so cannot pass a null path.
    EXPECT_FALSE(CloneAnimator_Export(mBuilder, 0, nullptr, nullptr, false, false, false, 0, false));
    testing::internal::GetCapturedStdout();
}

TEST_F(CloneAnimatorExportTest, SecondExportConvertsNothing)
{
    BuildSkeleton(4, 6);
    // A quarter turn about X as x, y, z, w: the half-angle is 45 degrees. It is the source of the
    // 90 degrees looked for in the file at the end.
    std::vector<double> aboutX = {std::sin(kExportPi / 4.0), 0.0, 0.0, std::cos(kExportPi / 4.0)};
    CloneAnimator_SetNodeDOF(mBuilder, mBuilder->FindNode("rig:Bone0")->GetUniqueID(), 0, aboutX.data());
    CloneAnimator_ConvertPivotAnimation(mBuilder, 0.0, false);
    // Taken after the pivot conversion, so a difference from the next state comes from the export
    // alone.
    std::vector<ExportNodeState> before = ExportSceneState(mBuilder->GetScene());
    ASSERT_TRUE(Export(0, At("first.zoz"), nullptr));
    std::vector<ExportNodeState> afterFirst = ExportSceneState(mBuilder->GetScene());
    ASSERT_TRUE(Export(0, At("second.zoz"), nullptr));
    std::vector<ExportNodeState> afterSecond = ExportSceneState(mBuilder->GetScene());
    EXPECT_FALSE(before == afterFirst); // the left-handed scene was converted
    EXPECT_TRUE(afterFirst == afterSecond);
    std::vector<ExportNodeState> first = Reread(At("first.zoz"));
    std::vector<ExportNodeState> second = Reread(At("second.zoz"));
    // Also guards the next comparison: two failed loads would both give empty lists, and those
    // compare equal.
    ASSERT_EQ(first.size(), 4u);
    EXPECT_TRUE(first == second);
    EXPECT_TRUE(first == afterSecond);
    // The pre-rotation reached the file, turned with the scene into the right-handed system.
    EXPECT_NEAR(std::fabs(first[0].mPreRotation[0]), 90.0, 1e-9);
    // Curve 3 is the rotation's first channel (1 * 3 + 0), with one key for each of the 6 frames.
    EXPECT_EQ(first[0].mCurves[3].mTimes.size(), 6u);
}

// A 100-bone, 1000-frame skeleton read back has the builder's key times exactly, and its values exactly or,
// for text files, to the seven significant digits that text keeps of a float.
void ExpectSameKeys(const std::vector<ExportNodeState>& read, const std::vector<ExportNodeState>& built,
                    const char* file, bool sevenDigits = false)
{
    // ASSERT leaves only this helper, not the calling test. It is needed here because read is
    // indexed by built's size below.
    ASSERT_EQ(read.size(), built.size()) << file;
    for (size_t n = 0; n < built.size(); ++n) {
        EXPECT_EQ(read[n].mName, built[n].mName) << file;
        for (int c = 0; c < 9; ++c) {
            const ExportCurveKeys& want = built[n].mCurves[c];
            const ExportCurveKeys& got = read[n].mCurves[c];
            ASSERT_EQ(got.mTimes.size(), want.mTimes.size()) << file << " " << built[n].mName << " curve " << c;
            for (size_t k = 0; k < want.mTimes.size(); ++k) {
                // Stops at the first wrong key; with around 300,000 rotation keys to compare,
                // going on could flood the log.
                ASSERT_EQ(got.mTimes[k], want.mTimes[k])
                    << file << " " << built[n].mName << " curve " << c << " key " << k;
                if (sevenDigits) {
                    // The tolerance scales with the value: a key at 90 may be off by 0.00009,
                    // while a key at 0 must match exactly.
                    ASSERT_NEAR(got.mValues[k], want.mValues[k], std::fabs(want.mValues[k]) * 1e-6f)
                        << file << " " << built[n].mName << " curve " << c << " key " << k;
                } else {
                    ASSERT_EQ(got.mValues[k], want.mValues[k])
                        << file << " " << built[n].mName << " curve " << c << " key " << k;
                }
            }
        }
    }
}

TEST_F(CloneAnimatorExportTest, SkeletonRoundTripsThroughBinaryFiles)
{
    BuildSkeleton(100, 1000);
    ASSERT_TRUE(Export(0, At("skeleton.zoz"), "ZOZ202000"));
    // Taken after the export on purpose. The file holds the converted scene, and the builder's
    // scene is in that same form only once the export has run.
    std::vector<ExportNodeState> built = ExportSceneState(mBuilder->GetScene());
    ASSERT_EQ(built.size(), 100u);
    // These counts make sure the comparison below has keys to compare: the first bone moves, the
    // last one only turns and so has no translation keys.
    EXPECT_EQ(built[0].mCurves[0].mTimes.size(), 1000u);
    EXPECT_EQ(built[99].mCurves[5].mTimes.size(), 1000u);
    EXPECT_EQ(built[99].mCurves[0].mTimes.size(), 0u);
    ExpectSameKeys(Reread(At("skeleton.zoz")), built, "binary");
}

TEST_F(CloneAnimatorExportTest, SkeletonRoundTripsThroughAsciiFiles)
{
    BuildSkeleton(100, 1000);
    ASSERT_TRUE(Export(1, At("skeleton_ascii.zoz"), "ZOZ202000"));
    // Text keeps fewer digits of a value than a float can need, hence the tolerance; the key times
    // must still match tick for tick.
    ExpectSameKeys(Reread(At("skeleton_ascii.zoz")), ExportSceneState(mBuilder->GetScene()), "ascii", true);
}

// A texture set on a material that a node already holds joins the builder's scene as one set before: both go
// into the file, through each of the four texture setters, with the ZOZ 7 and the ZOZ 6 writers.
TEST_F(CloneAnimatorExportTest, TexturesSetAfterTheirMaterialJoinedStillLeaveWithIt)
{
    using Setter = void (*)(ExposeSurfaceMaterial*, ExposeZozFileTexture*, bool, bool);
    struct Channel
    {
        Setter mSet;
        int mChannel; // as ExposeSurfMat_GetPropertyAt counts them
    };
    // Pairs each setter with the property index at which the reloaded material is asked for the
    // texture.
    const Channel kChannels[] = {{ExposeSurfMat_SetBaseTexture, 0},
                                 {ExposeSurfMat_SetNormalTexture, 10},
                                 {ExposeSurfMat_SetEmissiveTexture, 2},
                                 {ExposeSurfMat_SetSpecularTexture, 6}};
    testing::internal::CaptureStdout();
    ExposeScene* scene = CloneAnimator_GetExposeScenePtr(mBuilder, false);
    char prefix[] = "";
    int hostIndex = 0;
    for (const char* name : {"Box", "Crate"}) {
        std::string text = name;
        // Box receives its material before the textures are set, the late case; Crate receives it
        // afterwards and serves as the comparison.
        const bool late = text == "Box";
        ExposeNode* node =
            ExposeScene_FindNodeWithId(scene, CloneAnimator_SetNode(mBuilder, 0, text.data(), prefix, hostIndex++, -1));
        std::string materialName = text + "Shiny";
        ExposeSurfaceMaterialPhong* phong = ExposeSurfaceMaterialPhong_New(scene, materialName.data());
        // The phong handle is passed as the general material handle that the setters and
        // ExposeNode_AddMaterial take.
        auto* material = reinterpret_cast<ExposeSurfaceMaterial*>(phong);
        if (late)
            ExposeNode_AddMaterial(node, material);
        for (const Channel& c : kChannels) {
            // Node and channel make the name unique, as in "BoxTexture10". No name is contained in
            // another, so a text search cannot confuse two channels.
            std::string textureName = text + "Texture" + std::to_string(c.mChannel);
            ExposeZozFileTexture* texture = ExposeZozFileTexture_New(scene, textureName.data());
            std::string file = textureName + ".png";
            ExposeZozFileTexture_SetFileName(texture, file.data());
            c.mSet(material, texture, true, false);
        }
        if (!late)
            ExposeNode_AddMaterial(node, material);
    }
    // The capture must end here, since Export below starts its own.
    testing::internal::GetCapturedStdout();

    // A ZOZ 6 file ties textures to layers, not to material channels: there only the records are looked for.
    const struct
    {
        int mWriter;
        const char* mVersion;
        bool mChannels;
    } kFiles[] = {{1, "ZOZ202000", true}, {4, "ZOZ201000", false}};
    for (const auto& f : kFiles) {
        const std::string path = At(std::string("textures") + std::to_string(f.mWriter) + ".zoz");
        std::string printed;
        ASSERT_TRUE(Export(f.mWriter, path, f.mVersion, &printed)) << printed;
        const std::string text = ReadFile(path);
        // Gathered while the load prints, checked after.
        std::vector<std::pair<std::string, int>> found;
        testing::internal::CaptureStdout();
        ExposeScene* back = ExposeScene_LoadZozFromFile(path.c_str(), false);
        for (const char* name : {"Box", "Crate"}) {
            std::string node = name;
            ExposeNode* read = back ? ExposeScene_FindNodeWithName(back, node.data()) : nullptr;
            ExposeSurfaceMaterial* material = read ? ExposeNode_GetMaterialAt(read, 0) : nullptr;
            for (const Channel& c : kChannels) {
                // A node, material or property that cannot be found ends as -1, so a broken load
                // shows up below as a wrong count under the texture's name.
                ExposeZozProperty* property = material ? ExposeSurfMat_GetPropertyAt(material, c.mChannel) : nullptr;
                found.emplace_back(node + "Texture" + std::to_string(c.mChannel),
                                   property ? ExposeZozProperty_GetTextureSrcObjectCount(property) : -1);
            }
        }
        ExposeScene_Destroy(back);
        testing::internal::GetCapturedStdout();
        // Two nodes with four channels give eight entries, recorded even if the load failed.
        ASSERT_EQ(found.size(), 8u);
        for (const auto& [texture, count] : found) {
            EXPECT_NE(text.find(texture), std::string::npos) << texture << " " << f.mVersion;
            if (f.mChannels)
                EXPECT_EQ(count, 1) << texture << " " << f.mVersion;
        }
    }
}

} // namespace
