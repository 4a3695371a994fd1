// A scene written to ZOZ 7 bytes in memory and read back into a fresh scene of the same manager, for the
// record families' round-trip tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/fileio/zoz7/zozwriterzoz7.h"
#include "zudavi/fileio/zozexporter.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

// One form of file a round trip goes through: binary or text, and the version written.
struct Zoz7File
{
    zudavi::ZozWriterZoz7::EExportMode mMode;
    const char* mVersion;
};

class Zoz7RoundTripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "Source");
        mExporter = zudavi::ZozExporter::Create(mManager, "");
        ASSERT_TRUE(mExporter->Initialize(&mInit, nullptr, 0));
    }
    void TearDown() override
    {
        mExporter->Destroy();
        mManager->Destroy();
    }

    // The source scene as the file form writes it; the write must succeed.
    std::string Write(const Zoz7File& file)
    {
        mExporter->GetStatus().Clear();
        MemoryStream stream;
        zudavi::ZozWriterZoz7 writer(*mManager, *mExporter, file.mMode, 0, mExporter->GetStatus());
        writer.SetFileExportVersion(zudavi::ZozString(file.mVersion));
        EXPECT_TRUE(writer.FileCreate(&stream, nullptr));
        EXPECT_TRUE(writer.Write(mScene)) << mExporter->GetStatus().GetErrorString();
        writer.FileClose();
        return stream.mBytes;
    }

    // Read with the default (strict) checks; the status must stay clean.
    zudavi::ZozScene* Read(const std::string& bytes, const std::string& where)
    {
        zudavi::ZozScene* back = zudavi::ZozScene::Create(mManager, "Back");
        MemoryStream stream(bytes);
        zudavi::ZozImporter* importer = zudavi::ZozImporter::Create(mManager, "");
        EXPECT_TRUE(importer->Initialize(&stream, nullptr, 0)) << where;
        EXPECT_TRUE(importer->Import(back)) << where << importer->GetStatus().GetErrorString();
        EXPECT_FALSE(importer->GetStatus().Error()) << where << " " << importer->GetStatus().GetErrorString();
        importer->Destroy();
        return back;
    }

    // A node of the source scene under its root.
    zudavi::ZozNode* Node(const char* name)
    {
        zudavi::ZozNode* node = zudavi::ZozNode::Create(mScene, name);
        mScene->GetRootNode()->AddChild(node);
        return node;
    }

    MemoryStream mInit;
    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozExporter* mExporter = nullptr;
};

} // namespace zudavi_test
