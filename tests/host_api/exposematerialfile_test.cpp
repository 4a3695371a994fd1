// A Phong with a file texture on its diffuse colour, written by the ZOZ 7 writer and loaded by path through the
// C interface: the node's material, its colour values, the channel's texture and the texture's file names.

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "host_api/exposescene.h"
#include "host_api/loadsave.h"
#include "host_api/tolvane.h"
#include "tests/support/temp_folder.h"
#include "zudavi/base/zozservices.h"
#include "zudavi/fileio/zoziopluginregistry.h"
#include "zudavi/geometry/zozfiletexture.h"
#include "zudavi/geometry/zozsurfacephong.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

using namespace zudavi;

namespace {

// Runs the call with stdout redirected and returns what it printed. gtest allows a single stdout
// capture at a time, so the call must not use Printed itself, and no capture may still be open
// when this starts.
template <typename Call> std::string Printed(Call&& call)
{
    testing::internal::CaptureStdout();
    call();
    return testing::internal::GetCapturedStdout();
}

class HostMaterialFileTest : public zudavi_test::TempFolderTest
{
protected:
    // Runs after a skip or an early failed assertion too, when mHandle may still be null and is
    // passed on as such. The scene goes first, while the folder its file and image came from is
    // still there.
    void TearDown() override
    {
        Printed([&] { ExposeScene_Destroy(mHandle); });
        zudavi_test::TempFolderTest::TearDown();
    }

    ExposeScene* mHandle = nullptr;
};

TEST_F(HostMaterialFileTest, APhongWithAFileTextureComesBackFromTheFile)
{
    const std::string path = At("shiny.zoz");
    const std::string image = At("maps/wood.png");
    ASSERT_EQ(mkdir(At("maps").c_str(), 0700), 0);
    // The content is just three letters, not a picture: the test follows the texture's names and
    // never looks at pixels.
    WriteFile(image, "png");
    // This capture stays open across writing and loading, so each way out of that stretch has to
    // end it: the skip branch does so before GTEST_SKIP returns, the normal path does so before
    // the first assertion that follows.
    testing::internal::CaptureStdout();
    ZozManager* manager = nullptr;
    ZozScene* scene = nullptr;
    InitializeSdkObjects(manager, scene);
    const ZozIOPluginRegistryServices& services = ZozServices<ZozIOPluginRegistryServices>::Get();
    if (!services.mCreateReaderZoz7 || !services.mCreateWriterZoz7) {
        DestroySdkObjects(manager, true);
        testing::internal::GetCapturedStdout();
        GTEST_SKIP() << "no ZOZ 7 reader and writer";
    }
    ZozNode* box = ZozNode::Create(scene, "Box");
    scene->GetRootNode()->AddChild(box);
    ZozSurfacePhong* phong = ZozSurfacePhong::Create(scene, "Shiny");
    phong->Diffuse.Set(ZozDouble3(0.5, 0.25, 0.125));
    phong->Ambient.Set(ZozDouble3(0.1, 0.2, 0.3));
    phong->Specular.Set(ZozDouble3(0.75, 0.5, 0.25));
    phong->Shininess.Set(12.5);
    box->AddMaterial(phong);
    ZozFileTexture* wood = ZozFileTexture::Create(scene, "Wood");
    wood->SetFileName(image.c_str());
    wood->SetRelativeFileName("maps/wood.png");
    // The texture becomes a source of the Diffuse property itself. That connection, not the
    // material, is what channel 0 is asked for after loading.
    phong->Diffuse.ConnectSrcObject(wood);
    // The result is only stored here and asserted once the capture has ended, so that a failure
    // can show the printed text.
    const bool saved = SaveScene(manager, scene, path.c_str(), nullptr, 0, false);
    // The scene that was built is destroyed before loading, so the values checked below have come
    // through the file.
    DestroySdkObjects(manager, true);
    mHandle = ExposeScene_LoadZozFromFile(path.c_str(), false);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(saved) << printed;
    ASSERT_TRUE(ExposeScene_IsSceneValid(mHandle)) << printed;

    char boxName[] = "Box";
    ExposeNode* node = ExposeScene_FindNodeWithName(mHandle, boxName);
    ASSERT_NE(node, nullptr);
    ExposeSurfaceMaterial* material = ExposeNode_GetMaterialAt(node, 0);
    ASSERT_NE(material, nullptr);
    EXPECT_TRUE(ExposeSurfMat_MaterialClassIdIsZozSurfacePhong(material));
    char name[16] = {};
    // The length leaves out the terminating zero: "Shiny" counts 5, while the copy needs room for
    // 6.
    ASSERT_EQ(ExposeSurfMat_GetMaterialNameLength(material), 5);
    EXPECT_TRUE(ExposeSurfMat_GetMaterialName(material, name, 16));
    EXPECT_STREQ(name, "Shiny");
    struct Colour
    {
        const char* mName;
        void (*mGet)(ExposeSurfaceMaterial*, float*);
        float mExpected[3];
    };
    const Colour colours[] = {
        {"diffuse", &ExposeSurfMat_GetDiffuseColor, {0.5f, 0.25f, 0.125f}},
        {"ambient", &ExposeSurfMat_GetAmbientColor, {0.1f, 0.2f, 0.3f}},
        {"specular", &ExposeSurfMat_GetSpecular, {0.75f, 0.5f, 0.25f}},
    };
    for (const Colour& colour : colours) {
        // No expected component is negative, so a slot the getter failed to fill still holds -1
        // and fails the comparison.
        float out[3] = {-1.0f, -1.0f, -1.0f};
        EXPECT_EQ(Printed([&] { colour.mGet(material, out); }), "") << colour.mName;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(out[i], colour.mExpected[i]) << colour.mName << " " << i;
    }
    EXPECT_FLOAT_EQ(ExposeSurfMat_GetShininess(material), 12.5f);

    // Channel 0 is the diffuse colour: one source, the file texture.
    ExposeZozProperty* channel = ExposeSurfMat_GetPropertyAt(material, 0);
    ASSERT_TRUE(ExposeZozProperty_IsValid(channel));
    ASSERT_EQ(ExposeZozProperty_GetTextureSrcObjectCount(channel), 1);
    void* texture = ExposeZozProperty_GetTextureGetSrcObject(channel, 0);
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(ExposeZozProperty_IsFileTexture(channel, texture));
    void* file = ExposeZozProperty_GetTextureAsTextureFile(channel, texture);
    ASSERT_EQ(file, texture);
    // This getter gives the relative name set before saving, not the absolute path, which is read
    // from the texture directly below.
    EXPECT_STREQ(ExposeZozProperty_GetFileTextureFileName(channel, file), "maps/wood.png");
    // The pointers given out are the engine's texture: its absolute name leads to the image beside the file.
    const ZozFileTexture* read = static_cast<ZozFileTexture*>(file);
    EXPECT_STREQ(read->GetName(), "Wood");
    EXPECT_EQ(std::string(read->GetFileName()), image);
    // The other channels hold no texture.
    ExposeZozProperty* specular = ExposeSurfMat_GetPropertyAt(material, 6);
    EXPECT_EQ(ExposeZozProperty_GetTextureSrcObjectCount(specular), 0);
}

} // namespace
