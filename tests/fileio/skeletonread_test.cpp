// Skeletons read by every reader against skeletons made and typed through the API: the same properties, values,
// flags, overrides and colour savable state, and the same bytes written again.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz5/zozwriterzoz5.h"
#include "zudavi/fileio/zoz6/zozwriterzoz6.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"
#include "zudavi/scenegraph/zozskeleton.h"

using namespace zudavi;

namespace {

struct Bone
{
    const char* mName;
    ZozSkeleton::EType mType;
    // An effector is written under the root's word.
    ZozSkeleton::EType mReadType;
};
// A chain under the scene's root, each bone under the one before it. The last one read is a limb, whose state
// would show on the roots made after the read if it outlived the read.
const Bone kBones[] = {
    {"Hips", ZozSkeleton::eRoot, ZozSkeleton::eRoot},
    {"Hand", ZozSkeleton::eEffector, ZozSkeleton::eRoot},
    {"Spine", ZozSkeleton::eLimbNode, ZozSkeleton::eLimbNode},
    {"Arm", ZozSkeleton::eLimb, ZozSkeleton::eLimb},
};

struct Format
{
    const char* mName;
    int mGeneration;
    bool mBinary;
};
const Format kFormats[] = {
    {"zoz7 binary", 7, true}, {"zoz7 text", 7, false},  {"zoz6 binary", 6, true},
    {"zoz6 text", 6, false},  {"zoz5 binary", 5, true}, {"zoz5 text", 5, false},
};

// Every property below the root, in page order: name, value as text, flags, overridden flags and whether the
// value is overridden.
std::string Describe(const ZozObject& object)
{
    std::string text;
    const ZozPropertyHandle root = object.mRootProperty.GetPropertyHandle();
    for (ZozPropertyHandle handle = root.GetFirstDescendent(); handle.Valid();
         handle = root.GetNextDescendent(handle)) {
        ZozProperty property(handle);
        text += property.GetHierarchicalName().Buffer();
        text += "=" + std::string(property.Get<ZozString>().Buffer());
        text += " flags " + std::to_string(unsigned(property.GetFlags()));
        text += " overridden " + std::to_string(unsigned(property.GetModifiedFlags()));
        text += property.Modified() ? " value here\n" : " value inherited\n";
    }
    return text;
}

std::string DescribeSkeleton(const ZozSkeleton& skeleton)
{
    return std::to_string(int(skeleton.GetSkeletonType())) + (skeleton.GetSkeletonTypeIsSet() ? " set" : " unset") +
           (skeleton.Color.GetFlag(ZozPropertyFlags::eNotSavable) ? " not savable" : " savable") +
           (skeleton.Color.ModifiedFlag(ZozPropertyFlags::eNotSavable) ? " here\n" : " inherited\n") +
           Describe(skeleton);
}

// The records of the bones' nodes and attributes in a text file, each whole: the rest of a file written from a
// scene that was read carries the file's scene settings.
std::string BoneRecords(const std::string& text)
{
    std::string records;
    int depth = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, end - at);
        at = end;
        if (depth == 0) {
            for (const Bone& bone : kBones) {
                const std::string model = std::string("\"Model::") + bone.mName + "\"";
                const std::string attribute = std::string("\"NodeAttribute::") + bone.mName + "Bone\"";
                if (line.find(model) != std::string::npos || line.find(attribute) != std::string::npos)
                    depth = line.find('{') != std::string::npos ? 1 : 0;
            }
            if (depth > 0)
                records += line;
            continue;
        }
        records += line;
        for (char c : line)
            depth += c == '{' ? 1 : (c == '}' ? -1 : 0);
    }
    return records;
}

class SkeletonReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = ZozManager::Create();
        mExporter = ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        mExporter->Destroy();
        mManager->Destroy();
    }

    // A scene holding the chain of bones, each made and typed through the API as written or as read back.
    ZozScene* MakeScene(bool asRead)
    {
        ZozScene* scene = ZozScene::Create(mManager, "Scene");
        ZozNode* parent = scene->GetRootNode();
        for (const Bone& bone : kBones) {
            ZozNode* node = ZozNode::Create(scene, bone.mName);
            parent->AddChild(node);
            ZozSkeleton* skeleton = ZozSkeleton::Create(scene, (std::string(bone.mName) + "Bone").c_str());
            skeleton->SetSkeletonType(asRead ? bone.mReadType : bone.mType);
            node->SetNodeAttribute(skeleton);
            parent = node;
        }
        return scene;
    }

    std::string Write(ZozScene* scene, const Format& format)
    {
        mExporter->GetStatus().Clear();
        zudavi_test::MemoryStream stream;
        if (format.mGeneration == 7) {
            ZozWriterZoz7 writer(*mManager, *mExporter, format.mBinary ? ZozWriterZoz7::eBINARY : ZozWriterZoz7::eASCII,
                                 0, mExporter->GetStatus());
            EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
            writer.GetRecordStream()->SetCreationTime(ZozString("2020-01-02 03:04:05:006"));
            EXPECT_TRUE(writer.Write(scene)) << format.mName;
            writer.FileClose();
        } else if (format.mGeneration == 6) {
            ZozWriterZoz6 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
            writer.SetExportMode(format.mBinary ? ZozWriterZoz6::eBINARY : ZozWriterZoz6::eASCII);
            EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
            EXPECT_TRUE(writer.Write(scene)) << format.mName;
            writer.FileClose();
        } else {
            ZozWriterZoz5 writer(*mManager, *mExporter, 0, mExporter->GetStatus());
            writer.SetExportMode(format.mBinary ? ZozWriterZoz5::eBINARY : ZozWriterZoz5::eASCII);
            EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
            EXPECT_TRUE(writer.Write(scene)) << format.mName;
            writer.FileClose();
        }
        EXPECT_FALSE(mExporter->GetStatus().Error()) << format.mName << mExporter->GetStatus().GetErrorString();
        return stream.mBytes;
    }

    ZozScene* Read(const std::string& bytes, const Format& format)
    {
        ZozScene* scene = ZozScene::Create(mManager, "Scene");
        zudavi_test::MemoryStream stream(bytes);
        ZozImporter* importer = ZozImporter::Create(mManager, "");
        EXPECT_TRUE(importer->Initialize(&stream, nullptr, 0)) << format.mName;
        EXPECT_TRUE(importer->Import(scene)) << format.mName << importer->GetStatus().GetErrorString();
        importer->Destroy();
        return scene;
    }

    static ZozSkeleton* Find(ZozScene* scene, const char* name)
    {
        for (int i = 0, count = scene->GetNodeCount(); i < count; ++i) {
            ZozNode* node = scene->GetNode(i);
            if (std::string(node->GetName()) == name)
                return node->GetSkeleton();
        }
        return nullptr;
    }

    zudavi_test::MemoryStream mInit;
    ZozManager* mManager = nullptr;
    ZozExporter* mExporter = nullptr;
};

} // namespace

TEST_F(SkeletonReadTest, AReadSkeletonIsTheOneTheApiMakes)
{
    ZozScene* untyped = ZozScene::Create(mManager, "Untyped");
    const std::string fresh = DescribeSkeleton(*ZozSkeleton::Create(untyped, "Before"));
    for (const Format& format : kFormats) {
        ZozScene* source = MakeScene(false);
        ZozScene* read = Read(Write(source, format), format);
        source->Destroy();
        // Made after the read, so that nothing the read leaves behind can reach them unseen.
        ZozScene* made = MakeScene(true);
        for (const Bone& bone : kBones) {
            ZozSkeleton* readBone = Find(read, bone.mName);
            ZozSkeleton* madeBone = Find(made, bone.mName);
            ASSERT_TRUE(readBone && madeBone) << format.mName << " " << bone.mName;
            EXPECT_EQ(DescribeSkeleton(*readBone), DescribeSkeleton(*madeBone)) << format.mName << " " << bone.mName;
        }
        // A skeleton no one types is a root, also after a read.
        EXPECT_EQ(DescribeSkeleton(*ZozSkeleton::Create(untyped, "After")), fresh) << format.mName;
        if (!format.mBinary) {
            const std::string written = BoneRecords(Write(read, format));
            EXPECT_NE(written.find("Hips"), std::string::npos) << format.mName;
            EXPECT_EQ(written, BoneRecords(Write(made, format))) << format.mName;
        }
        read->Destroy();
        made->Destroy();
    }
}

TEST_F(SkeletonReadTest, TheTemplatesColourFlagsReachEveryReadSkeleton)
{
    // The template animates the colour; its savable state stays the type's to decide.
    std::string text = Write(MakeScene(false), kFormats[1]);
    const std::string plain = "P: \"Color\", \"ColorRGB\", \"Color\", \"\",";
    const size_t at = text.find(plain);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, plain.size(), "P: \"Color\", \"ColorRGB\", \"Color\", \"A\",");
    ZozScene* read = Read(text, kFormats[1]);
    ZozScene* made = MakeScene(true);
    for (const Bone& bone : kBones) {
        ZozSkeleton* madeBone = Find(made, bone.mName);
        ZozSkeleton* readBone = Find(read, bone.mName);
        ASSERT_TRUE(readBone && madeBone) << bone.mName;
        madeBone->Color.ModifyFlag(ZozPropertyFlags::eAnimatable, true);
        EXPECT_TRUE(readBone->Color.GetFlag(ZozPropertyFlags::eAnimatable)) << bone.mName;
        EXPECT_EQ(DescribeSkeleton(*readBone), DescribeSkeleton(*madeBone)) << bone.mName;
    }
}
