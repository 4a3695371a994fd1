// The written content of the two benchmark scenes, small, pinned by a checksum: the writer may be made faster,
// but not one written record or value may change. The creation time is the one thing that differs between two
// writes; the text form leaves its block out and the binary form is compared as its records and values.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include "tests/fileio/zoz7/zoz7_record_walker.h"
#include "tests/support/memory_stream.h"
#include "zudavi/animation/zozanimcurve.h"
#include "zudavi/animation/zozanimlayer.h"
#include "zudavi/animation/zozanimstack.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/geometry/zozcluster.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozskin.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozdatatype.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/objects/zozproperty.h"
#include "zudavi/scenegraph/zozlight.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zoztakeinfo.h"

using namespace zudavi;

namespace {

// Folds the text into 64 bits, one XOR and one multiply per byte, so both the bytes and their
// order count. The pinned values rest on this exact start value and multiplier: a change to either
// means pinning them anew. Empty text gives the bare start value.
uint64_t Zoz6BytesHash(const std::string& text)
{
    uint64_t hash = 1469598103934665603ull;
    // Read as unsigned char, so a byte above 127 goes in as 128 to 255 even where plain char is
    // signed, and the checksum does not depend on the platform's choice.
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The text without the header's creation time block.
std::string Zoz6WithoutTimeStamp(const std::string& text)
{
    // The cut runs from the block's name through the first closing brace after it, so the block
    // must hold no nested braces. The text "a CreationTimeStamp: {x}b" becomes "a b".
    const size_t begin = text.find("CreationTimeStamp:");
    // A missing name makes end npos as well, so the one test below covers a missing block and one
    // without a closing brace; the text then comes back whole.
    const size_t end = begin == std::string::npos ? begin : text.find('}', begin);
    if (end == std::string::npos)
        return text;
    return text.substr(0, begin) + text.substr(end + 1);
}

class ZozWriterZoz6BytesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mScene = ZozScene::Create(mManager, "Bench");
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        mExporter->Destroy();
        mManager->Destroy();
    }

    // Nodes with 20 user properties, every tenth with a keyed rotation.
    void MakeNodes(int nodes)
    {
        ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
        ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
        // A thirtieth of a second in whole ticks, so the key times are exact integers and do not
        // depend on floating point rounding.
        const long long step = ZozTime::sTicksPerSecond / 30;
        for (int n = 0; n < nodes; ++n) {
            ZozNode* node = ZozNode::Create(mScene, ("Node" + std::to_string(n)).c_str());
            mScene->GetRootNode()->AddChild(node);
            for (int p = 0; p < 20; ++p) {
                ZozProperty property = ZozProperty::Create(node, ZozDoubleDT, ("P" + std::to_string(p)).c_str());
                property.ModifyFlag(ZozPropertyFlags::eUserDefined, true);
                property.Set(double(n + p));
            }
            // Of 30 nodes, 0, 10 and 20 get past this line and are keyed.
            if (n % 10 != 0)
                continue;
            ZozAnimCurve* curve = node->LclRotation.GetCurve(layer, "Lcl Rotation", "Y", true);
            curve->KeyModifyBegin();
            for (int k = 0; k < 30; ++k)
                curve->KeySetValue(curve->KeyAdd(ZozTime(k * step)), float(k));
            curve->KeyModifyEnd();
        }
    }
    // Phong materials, file textures and one skin whose clusters share points.
    void MakeShading(int objects, int points, int clusters)
    {
        for (int i = 0; i < objects; ++i) {
            ZozSurfacePhong* material = ZozSurfacePhong::Create(mScene, ("Mat" + std::to_string(i)).c_str());
            // The remainder is taken first, in integers, and then divided as a double: object 8
            // gives 1 / 7.0.
            material->Diffuse.Set(ZozDouble3(i % 7 / 7.0, 0.5, 0.25));
            ZozFileTexture* texture = ZozFileTexture::Create(mScene, ("Tex" + std::to_string(i)).c_str());
            texture->SetFileName(("tex" + std::to_string(i) + ".png").c_str());
        }
        ZozSkin* skin = ZozSkin::Create(mScene, "Skin");
        for (int c = 0; c < clusters; ++c) {
            ZozCluster* cluster = ZozCluster::Create(mScene, ("Cluster" + std::to_string(c)).c_str());
            // The stride is half the cluster count, which makes clusters overlap: with 8 clusters
            // it is 4, so cluster 1 takes points 1, 5, 9 and so on, and cluster 5 takes 5, 9, 13.
            // At least two clusters are needed, since a stride of 0 would not move on.
            for (int p = c; p < points; p += clusters / 2)
                cluster->AddControlPointIndex(p, 0.5);
            skin->AddCluster(cluster);
        }
    }

    std::string Write(ZozWriterZoz6::EExportMode mode, const char* version)
    {
        mExporter->GetStatus().Clear();
        zudavi_test::MemoryStream stream;
        ZozWriterZoz6 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
        writer.SetExportMode(mode);
        writer.SetFileExportVersion(ZozString(version));
        // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. Write is
        // not tried when FileCreate fails.
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr) && writer.Write(mScene)) << version;
        writer.FileClose();
        return stream.mBytes;
    }

    // Per version: the text form's size and checksum, then the binary records' checksum.
    struct Pinned
    {
        const char* mVersion;
        size_t mTextSize;
        uint64_t mText;
        // Taken over the record outline rather than over the raw bytes, which hold the creation
        // time.
        uint64_t mBinary;
    };
    void ExpectPinned(const Pinned& pinned)
    {
        const std::string text = Zoz6WithoutTimeStamp(Write(ZozWriterZoz6::eASCII, pinned.mVersion));
        EXPECT_EQ(text.size(), pinned.mTextSize) << pinned.mVersion;
        EXPECT_EQ(Zoz6BytesHash(text), pinned.mText) << pinned.mVersion;
        const std::string outline =
            zudavi_test::RecordOutline(Write(ZozWriterZoz6::eBINARY, pinned.mVersion), ZozIO::eBinary32, true);
        // An empty outline would hash to the bare start value and say nothing about the content,
        // so it is ruled out separately.
        EXPECT_FALSE(outline.empty()) << pinned.mVersion;
        EXPECT_EQ(Zoz6BytesHash(outline), pinned.mBinary) << pinned.mVersion;
    }

    // A member, so it lives until after TearDown has destroyed the exporter that was initialised
    // with it.
    zudavi_test::MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozScene* mScene = nullptr;
    ZozExporter* mExporter = nullptr;
};

// Both versions are written from the same scene, text before binary, so a later write sees
// whatever an earlier one left in the scene. Keep this order when adding a row.
TEST_F(ZozWriterZoz6BytesTest, NodeSceneContentIsPinned)
{
    MakeNodes(30);
    for (const Pinned& pinned : {Pinned{"ZOZ201000", 133765, 13654128516921549913ull, 13784828625870643681ull},
                                 Pinned{"ZOZ200900v7", 47979, 4127839248347563197ull, 7594041018541016766ull}})
        ExpectPinned(pinned);
}

TEST_F(ZozWriterZoz6BytesTest, ShadingSceneContentIsPinned)
{
    // The textures' file names are made absolute from the working folder: the same one for every run.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    MakeShading(10, 200, 8);
    for (const Pinned& pinned : {Pinned{"ZOZ201000", 45454, 11076196059108148060ull, 17645791797351885214ull},
                                 Pinned{"ZOZ200900v7", 25086, 18417817517481681076ull, 12133579294665226599ull}})
        ExpectPinned(pinned);
    // Reached after a mismatch too, because the comparisons use EXPECT and do not leave the test;
    // tests run later in this process get their folder back.
    EXPECT_EQ(chdir(saved), 0);
}

// A take without a span gets the one the node tree's animation spans. Only curves on the tree's nodes and on the
// attributes they name count: not a node outside the tree, not a texture.
TEST_F(ZozWriterZoz6BytesTest, TakeSpanIsTheNodeTreeSpan)
{
    ZozAnimStack* stack = ZozAnimStack::Create(mScene, "Take");
    ZozAnimLayer* layer = ZozAnimLayer::Create(stack, "Base");
    auto keys = [](ZozAnimCurve* curve, double from, double to) {
        ASSERT_NE(curve, nullptr) << from;
        ZozTime start, stop;
        start.SetSecondDouble(from);
        stop.SetSecondDouble(to);
        curve->KeyModifyBegin();
        curve->KeySetValue(curve->KeyAdd(start), 1.0f);
        curve->KeySetValue(curve->KeyAdd(stop), 2.0f);
        curve->KeyModifyEnd();
    };
    ZozNode* parent = ZozNode::Create(mScene, "Parent");
    mScene->GetRootNode()->AddChild(parent);
    ZozNode* child = ZozNode::Create(mScene, "Child");
    parent->AddChild(child);
    keys(child->LclTranslation.GetCurve(layer, "Lcl Translation", "X", true), 1.0, 2.0);
    ZozLight* light = ZozLight::Create(mScene, "Lamp");
    parent->SetNodeAttribute(light);
    // The lamp's start at -0.5 is the earliest in the tree and the child's stop at 2.0 the latest,
    // so the expected span needs both the node's curve and the attribute's.
    keys(light->Color.GetCurve(layer, "Color", "X", true), -0.5, 1.5);
    ZozNode* outside = ZozNode::Create(mScene, "Outside");
    // This node is not added to a parent. Its range of -8 to 9 is the widest here and would show
    // in the span if it counted.
    keys(outside->LclRotation.GetCurve(layer, "Lcl Rotation", "Y", true), -8.0, 9.0);
    ZozFileTexture* texture = ZozFileTexture::Create(mScene, "Paint");
    keys(texture->Translation.GetCurve(layer, "Translation", "Y", true), -7.0, 7.0);

    ZozTimeSpan walked;
    ASSERT_TRUE(mScene->GetRootNode()->GetAnimationInterval(walked, stack, 0));
    EXPECT_DOUBLE_EQ(walked.GetStart().GetSecondDouble(), -0.5);
    EXPECT_DOUBLE_EQ(walked.GetStop().GetSecondDouble(), 2.0);
    // The bytes are dropped; what matters is the take info that the scene holds after the write.
    Write(ZozWriterZoz6::eBINARY, "ZOZ201000");
    const ZozTakeInfo* take = mScene->GetTakeInfo(ZozString("Take"));
    ASSERT_NE(take, nullptr);
    // Compared in ticks, so the written span must equal the walked one exactly, not within a
    // rounding margin.
    EXPECT_EQ(take->mLocalTimeSpan.GetStart().Get(), walked.GetStart().Get());
    EXPECT_EQ(take->mLocalTimeSpan.GetStop().Get(), walked.GetStop().Get());
    EXPECT_EQ(take->mReferenceTimeSpan.GetStop().Get(), walked.GetStop().Get());
}

} // namespace
