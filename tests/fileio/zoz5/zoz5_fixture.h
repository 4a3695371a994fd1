#pragma once
// ZOZ 5 files for the reader's tests: ASCII text by hand, binary ones written with the record stream under a
// version 5 header, read through a reader or the importer into a scene of a fresh manager.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "tests/support/memory_stream.h"
#include "zudavi/base/zozstatus.h"
#include "zudavi/fileio/zoz5/zozreaderzoz5.h"
#include "zudavi/fileio/zozimporter.h"
#include "zudavi/fileio/zozio.h"
#include "zudavi/fileio/zoziosettings.h"
#include "zudavi/objects/zozmanager.h"
#include "zudavi/scenegraph/zoznode.h"
#include "zudavi/scenegraph/zozscene.h"

namespace zudavi_test {

// An ASCII file: the header line of the version, then the records.
inline std::string Zoz5Ascii(const std::string& records, const char* version = "5.0.0")
{
    return std::string("; ZOZ ") + version + " project file\n; ------------------------------------------------\n\n" +
           records;
}

// A "Model" record with the given body lines.
inline std::string Zoz5Model(const std::string& name, const std::string& body = "")
{
    return "Model: \"Model::" + name + "\" {\n" + body + "}\n";
}

// The default channels of a translation, as the record stream stores legacy curve nodes.
inline std::string Zoz5Translation(double x, double y, double z)
{
    auto axis = [](const char* name, double value) {
        return std::string("\t\t\tChannel: \"") + name + "\" {\n\t\t\t\tDefault: " + std::to_string(value) +
               "\n\t\t\t}\n";
    };
    return "\tChannel: \"Transform\" {\n\t\tChannel: \"T\" {\n" + axis("X", x) + axis("Y", y) + axis("Z", z) +
           "\t\t}\n\t}\n";
}

// A binary file of the version whose main section the body writes, with 32-bit record words.
inline std::string Zoz5Binary(int version, const std::function<void(zudavi::ZozIO&)>& body,
                              const char* password = nullptr)
{
    MemoryStream stream;
    zudavi::ZozStatus status;
    {
        zudavi::ZozIO io(zudavi::ZozIO::eBinary32, status);
        EXPECT_TRUE(io.ProjectCreateEmpty(&stream, nullptr, nullptr, version)) << status.GetErrorString();
        EXPECT_TRUE(io.ProjectWrite_BeginFileHeader());
        EXPECT_TRUE(io.ProjectWrite_EndFileHeader());
        if (password)
            io.WritePassword(password);
        body(io);
        EXPECT_TRUE(io.ProjectClose());
    }
    EXPECT_FALSE(status.Error()) << status.GetErrorString();
    return stream.mBytes;
}

// One "Model" field with a name, its block written by the body.
inline void Zoz5WriteModel(zudavi::ZozIO& io, const char* name, const std::function<void(zudavi::ZozIO&)>& body = {})
{
    io.FieldWriteBegin("Model");
    io.FieldWriteS((std::string("Model::") + name).c_str());
    io.FieldWriteBlockBegin();
    if (body)
        body(io);
    io.FieldWriteBlockEnd();
    io.FieldWriteEnd();
}

class Zoz5ReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mManager = zudavi::ZozManager::Create();
        mScene = zudavi::ZozScene::Create(mManager, "My Scene");
        mImporter = zudavi::ZozImporter::Create(mManager, "");
        mImporter->SetOrCreateIOSettings(nullptr, false);
    }
    void TearDown() override
    {
        mReader.reset();
        mImporter->Destroy();
        mManager->Destroy();
    }

    zudavi::ZozIOSettings& Settings() { return *mImporter->GetIOSettings(); }
    zudavi::ZozStatus& Status() { return mImporter->GetStatus(); }
    std::string Message() { return Status().GetErrorString(); }

    // A fresh reader with the bytes open on a memory stream; false when they do not open.
    bool Open(const std::string& bytes)
    {
        mReader.reset();
        mStream = std::make_unique<MemoryStream>(bytes);
        Status().Clear();
        mReader = std::make_unique<zudavi::ZozReaderZoz5>(*mManager, *mImporter, 0, Status());
        return mReader->FileOpen(mStream.get(), nullptr);
    }
    // Opens, scans the options and reads into the scene.
    bool Read(const std::string& bytes)
    {
        if (!Open(bytes))
            return false;
        mReader->GetReadOptions(true);
        return mReader->Read(mScene);
    }
    zudavi::ZozNode* Node(const char* name) { return mScene->GetRootNode()->FindChild(name, true, false); }
    // The names of the node's children, comma-separated.
    static std::string Children(zudavi::ZozNode* node)
    {
        std::string names;
        for (int i = 0; node && i < node->GetChildCount(); ++i)
            names += std::string(i ? "," : "") + node->GetChild(i)->GetName();
        return names;
    }

    zudavi::ZozManager* mManager = nullptr;
    zudavi::ZozScene* mScene = nullptr;
    zudavi::ZozImporter* mImporter = nullptr;
    std::unique_ptr<MemoryStream> mStream;
    std::unique_ptr<zudavi::ZozReaderZoz5> mReader;
};

} // namespace zudavi_test
